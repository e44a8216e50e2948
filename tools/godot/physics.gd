# The physics benchmark's scene (bench/physics.cpp) in Godot 3, for tools/godot_compare.py:
# 2,000 static boxes on a grid, 300 trigger balls walking in circles by setting their
# positions, 20 trigger balls growing by their scale. Prints one JSON line: the mean time of a
# step (less what the script itself spends working out positions), enters and exits a step,
# and the time of two rays.
#   godot3 --path DIR -s physics.gd --disable-render-loop --fixed-fps 50 -- LAYOUT.json STEPS
extends SceneTree

const WARM_UP = 100
var steps_timed = 1000
var balls = []
var centres = []
var eaters = []
var steps = 0
var counter = Counter.new()
var start_usec = 0
var script_usec = 0

func _init():
	var args = OS.get_cmdline_args()
	var layout_path = ""
	for i in range(args.size()):
		if args[i].ends_with(".json"):
			layout_path = args[i]
		elif args[i].is_valid_integer():
			steps_timed = int(args[i])
	var f = File.new()
	if f.open(layout_path, File.READ) != OK:
		printerr("no layout file: ", layout_path)
		quit()
		return
	var layout = parse_json(f.get_as_text())
	f.close()
	var box = BoxShape.new()
	box.extents = Vector3(1, 1, 1)
	var columns = int(layout["columns"])
	var spacing = float(layout["spacing"])
	for i in range(int(layout["boxes"])):
		var b = StaticBody.new()
		var cs = CollisionShape.new()
		cs.shape = box
		b.add_child(cs)
		b.translation = Vector3((i % columns) * spacing, 0, (i / columns) * spacing)
		root.add_child(b)
	var small = SphereShape.new()
	small.radius = 0.5
	for c in layout["balls"]:
		var a = _area(small)
		balls.append(a)
		centres.append(Vector3(c[0], 0, c[1]))
	var big = SphereShape.new()
	big.radius = 3
	for c in layout["eaters"]:
		var a = _area(big)
		a.translation = Vector3(c[0], 0, c[1])
		eaters.append(a)

func _area(shape):
	var a = Area.new()
	var cs = CollisionShape.new()
	cs.shape = shape
	a.add_child(cs)
	a.connect("body_entered", counter, "_on_body", [1])
	a.connect("body_exited", counter, "_on_body", [-1])
	a.connect("area_entered", counter, "_on_area", [1])
	a.connect("area_exited", counter, "_on_area", [-1])
	root.add_child(a)
	return a

# Hears the areas' signals (a SceneTree run by -s takes none itself).
class Counter:
	extends Reference
	var counting = false
	var enters = 0
	var exits = 0
	func _count(way, n):
		if counting:
			if way > 0:
				enters += n
			else:
				exits += n
	func _on_body(_body, way):
		_count(way, 2)
	func _on_area(_area, way):
		_count(way, 1)  # both areas of the pair hear it

# What the benchmark's game code does between two steps.
func _positions(t):
	var out = []
	for i in range(balls.size()):
		var a = t * 2 + i
		out.append(centres[i] + Vector3(cos(a) * 3, 0, sin(a) * 3))
	return out

func _iteration(_delta):
	steps += 1
	if steps == WARM_UP + 1:
		start_usec = OS.get_ticks_usec()
		counter.counting = true
	if steps == WARM_UP + steps_timed + 1:
		_finish(OS.get_ticks_usec() - start_usec)
		return true
	var t0 = OS.get_ticks_usec()
	var t = steps * 0.02
	var at = _positions(t)
	var t1 = OS.get_ticks_usec()
	if steps > WARM_UP:
		script_usec += t1 - t0
	for i in range(balls.size()):
		balls[i].translation = at[i]
	var grow = 1 + fmod(t, 2.0)
	for e in eaters:
		e.scale = Vector3(grow, grow, grow)
	return false

func _ray_usec(from, dir, n):
	var space = root.get_world().direct_space_state
	var to = from + dir * 1000
	var hit = space.intersect_ray(from, to)
	var t0 = OS.get_ticks_usec()
	for i in range(n):
		space.intersect_ray(from, to)
	var t1 = OS.get_ticks_usec()
	for i in range(n):
		pass
	var t2 = OS.get_ticks_usec()
	return [float((t1 - t0) - (t2 - t1)) / n, not hit.empty()]

func _finish(total_usec):
	var hit = _ray_usec(Vector3(75, 30, -30), Vector3(0, -30, 90).normalized(), 20000)
	var graze = _ray_usec(Vector3(-10, 0, 1.5), Vector3(1, 0, 0), 20000)
	var result = {
		"engine": ProjectSettings.get_setting("physics/3d/physics_engine"),
		"step_us": float(total_usec - script_usec) / steps_timed,
		"script_us": float(script_usec) / steps_timed,
		"enters": float(counter.enters) / 2 / steps_timed,
		"exits": float(counter.exits) / 2 / steps_timed,
		"ray_hit_us": hit[0], "ray_hit": hit[1],
		"ray_graze_us": graze[0], "ray_graze_hit": graze[1],
	}
	print("RESULT " + to_json(result))
	quit()
