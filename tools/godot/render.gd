# The frame benchmark's scene (bench/frame.cpp, FrameOffscreen) in Godot 3, for
# tools/godot_compare.py: 2,000 mesh objects (a ground, roads, buildings, trees, props,
# stickmen of five parts, a see-through box, unlit signs) under a camera looking down on them,
# and a HUD of 30 widgets, in a 540 x 960 window. Godot 3 has no 3D text, so the 200 name
# labels are left out. Godot's world is right-handed: z is mirrored. Prints one JSON line: the
# mean frame time over the timed frames.
#   godot3 --path DIR -s render.gd -- FRAMES [SHOT.png]
extends SceneTree

const WARM_UP = 30
var frames_timed = 120
var shot = ""  # a .png argument keeps the last frame for a look
var frames = 0
var start_usec = 0
var meshes = 0
var rng = RandomNumberGenerator.new()
var shapes = {}

func _init():
	for a in OS.get_cmdline_args():
		if a.is_valid_integer():
			frames_timed = int(a)
		elif a.ends_with(".png"):
			shot = a
	rng.seed = 7
	_shapes()
	var cam = Camera.new()
	cam.fov = 60
	cam.translation = Vector3(0, 40, 40)
	cam.rotation_degrees = Vector3(-45, 0, 0)
	root.add_child(cam)
	cam.current = true
	var sun = DirectionalLight.new()
	sun.rotation_degrees = Vector3(-50, -30, 0)
	root.add_child(sun)

	_add("plane", Vector3(0, 0, 0), Vector3(120, 1, 120), Color(0.45, 0.7, 0.35))
	for i in range(40):
		_add("box", Vector3((i % 8) * 14 - 49, 0.02, (i / 8) * 20 - 40), Vector3(12, 0.04, 3),
			Color(0.35, 0.35, 0.38))
	for i in range(300):
		var h = rng.randf_range(2, 8)
		_add("box", _spot(h / 2), Vector3(rng.randf_range(2, 5), h, rng.randf_range(2, 5)), _colour())
	for i in range(200):
		var tree = _add("cylinder", _spot(0.5), Vector3(0.3, 1, 0.3), Color(0.5, 0.35, 0.2))
		_add("cone", Vector3(0, 1.5, 0), Vector3(6, 2, 6), Color(0.2, 0.6, 0.25), tree)
	for i in range(250):
		_add("sphere" if i % 2 else "wedge", _spot(0.5), Vector3(1, 1, 1), _colour())
	while meshes < 1990:
		var body = _add("capsule", _spot(1), Vector3(1, 1, 1), _colour())
		_add("sphere", Vector3(0, 0.7, 0), Vector3(0.4, 0.4, 0.4), Color(1, 0.85, 0.7), body)
		_add("capsule", Vector3(-0.2, -0.7, 0), Vector3(0.3, 0.6, 0.3), Color(0.2, 0.2, 0.3), body)
		_add("capsule", Vector3(0.2, -0.7, 0), Vector3(0.3, 0.6, 0.3), Color(0.2, 0.2, 0.3), body)
		_add("capsule", Vector3(-0.35, 0, 0), Vector3(0.2, 0.5, 0.2), Color(1, 0.85, 0.7), body)
	var glass = _add("box", Vector3(0, 2, 0), Vector3(4, 4, 4), Color(1, 1, 1, 0.35))
	glass.material_override.flags_transparent = true
	while meshes < 2000:
		var signboard = _add("plane", Vector3((meshes % 10) * 4 - 20, 0.05, 10), Vector3(2, 1, 2),
			Color(1, 1, 0))
		signboard.material_override.flags_unshaded = true
	_hud()

# A unit cylinder (or, with a top of radius 0, a cone).
func _round(top):
	var m = CylinderMesh.new()
	m.top_radius = top
	m.bottom_radius = 0.5
	m.height = 1
	m.radial_segments = 24
	m.rings = 1
	return m

# The game's unit shapes: box, sphere, cylinder and cone of size 1, a capsule 0.5 wide and
# 1 tall, a wedge, a plane of 1 x 1.
func _shapes():
	var box = CubeMesh.new()
	box.size = Vector3(1, 1, 1)
	var sphere = SphereMesh.new()
	sphere.radius = 0.5
	sphere.height = 1
	sphere.radial_segments = 24
	sphere.rings = 16
	var cylinder = _round(0.5)
	var cone = _round(0)
	var capsule = CapsuleMesh.new()
	capsule.radius = 0.25
	capsule.mid_height = 0.5
	capsule.radial_segments = 20
	capsule.rings = 6
	var wedge = PrismMesh.new()
	wedge.left_to_right = 0
	wedge.size = Vector3(1, 1, 1)
	var plane = PlaneMesh.new()
	plane.size = Vector2(1, 1)
	shapes = {"box": box, "sphere": sphere, "cylinder": cylinder, "cone": cone,
		"capsule": capsule, "wedge": wedge, "plane": plane}

func _spot(y):
	return Vector3(rng.randf_range(-22, 22), y, rng.randf_range(-20, 40))

func _colour():
	return Color(rng.randf_range(0.3, 1), rng.randf_range(0.3, 1), rng.randf_range(0.3, 1))

func _add(shape, pos, scale, colour, parent = null):
	var m = MeshInstance.new()
	m.mesh = shapes[shape]
	var mat = SpatialMaterial.new()
	mat.albedo_color = colour
	m.material_override = mat
	m.translation = Vector3(pos.x, pos.y, -pos.z)
	m.scale = scale
	if shape == "capsule":  # Godot's capsule lies along z
		m.rotation_degrees = Vector3(90, 0, 0)
		m.scale = Vector3(scale.x, scale.z, scale.y)
	if parent:
		parent.add_child(m)
	else:
		root.add_child(m)
	meshes += 1
	return m

func _hud():
	var layer = CanvasLayer.new()
	root.add_child(layer)
	for i in range(30):
		var w
		if i % 3 == 0:
			w = ColorRect.new()
			w.color = Color(0.1, 0.2, 0.4, 0.8)
		elif i % 3 == 1:
			w = Label.new()
			w.text = "Score: " + str(i * 37)
		else:
			w = Button.new()
		w.rect_position = Vector2(270 + (i % 5) * 200 - 400 - 90, 100 + (i / 5) * 120 - 50)
		w.rect_size = Vector2(180, 100)
		layer.add_child(w)

func _idle(_delta):
	frames += 1
	if frames == WARM_UP:
		start_usec = OS.get_ticks_usec()
	elif frames == WARM_UP + frames_timed:
		var ms = float(OS.get_ticks_usec() - start_usec) / frames_timed / 1000
		var result = {"frame_ms": ms, "msaa": ProjectSettings.get_setting("rendering/quality/filters/msaa"),
			"objects": meshes}
		print("RESULT " + to_json(result))
		if shot != "":
			var img = root.get_texture().get_data()
			img.flip_y()
			img.save_png(shot)
		quit()
	return false
