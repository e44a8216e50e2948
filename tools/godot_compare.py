#!/usr/bin/env python3
"""Runs the game's physics, ray and render benchmarks side by side with Godot 3 peers of the
same scenes, alternating in one run, and prints medians of the rounds and their ratios.

  tools/godot_compare.py [--build build-rel] [--rounds 3] [--steps 1000] [--frames 60]
                         [--skip-render] [--markdown]

Needs a Release build with the benchmarks (cmake -DCMAKE_BUILD_TYPE=Release) and Debian's
godot3 (installed here with apt-get when missing, as xvfb is: Godot 3 on Linux opens an X
window even for a script). The peers are tools/godot/physics.gd (bench/physics.cpp's scene,
built from the layout the benchmark writes, once with GodotPhysics and once with Godot's
Bullet) and tools/godot/render.gd (bench/frame.cpp's 2,000 objects, MSAA off and 4x). The
physics step of either side includes what it costs to move the shapes and hand out the
contact events; Godot's leaves out its script's own arithmetic for the new positions. Rays:
each side's mean over many casts of one ray (Godot's through intersect_ray, its loop's own
cost taken off). The game's frame in the plain and the four-times arena comes from
bench/match.cpp (no Godot peer: the ratio of the two is the figure).
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def need_package(binary, package):
    if shutil.which(binary):
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print(f"installing {package} ...", file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "install", "-y", package], check=True,
                   stdout=subprocess.DEVNULL)


def project(dir_, settings):
    os.makedirs(dir_, exist_ok=True)
    lines = ["config_version=4", "", "[application]", 'config/name="peer"', ""]
    for section, values in settings.items():
        lines.append(f"[{section}]")
        lines += [f"{k}={v}" for k, v in values.items()]
        lines.append("")
    with open(os.path.join(dir_, "project.godot"), "w") as f:
        f.write("\n".join(lines))
    for script in ("physics.gd", "render.gd"):
        shutil.copy(os.path.join(HERE, "godot", script), dir_)
    return dir_


def godot(dir_, script, args, timeout=900):
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "godot3", "--path", dir_,
           "-s", script] + args
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout).stdout
    for line in out.splitlines():
        if line.startswith("RESULT "):
            return json.loads(line[len("RESULT "):])
    raise RuntimeError(f"no result from {script} in {dir_}:\n{out[-2000:]}")


def bench(build, name, filter_, env=None):
    exe = os.path.join(build, f"chomp_bench_{name}")
    out = subprocess.run([exe, f"--benchmark_filter={filter_}", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True,
                         env=dict(os.environ, **(env or {}))).stdout
    # By the case's name, without the arguments that Google Benchmark adds.
    return {b["name"].split("/iterations:")[0].replace("/real_time", ""): b
            for b in json.loads(out)["benchmarks"]}


def per_unit(b, unit):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}
    return b["real_time"] * scale[b["time_unit"]] / scale[unit]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--steps", type=int, default=1000, help="Godot physics steps timed")
    ap.add_argument("--frames", type=int, default=60, help="Godot frames timed")
    ap.add_argument("--skip-render", action="store_true")
    ap.add_argument("--markdown", action="store_true", help="print the table as markdown")
    a = ap.parse_args()
    for exe in ("physics", "frame", "match"):
        if not os.access(os.path.join(a.build, f"chomp_bench_{exe}"), os.X_OK):
            sys.exit(f"no {a.build}/chomp_bench_{exe}: build the benchmarks (Release) first")
    need_package("godot3", "godot3")
    need_package("xvfb-run", "xvfb")

    tmp = tempfile.mkdtemp(prefix="chomp-godot-")
    layout = os.path.join(tmp, "layout.json")
    bench(a.build, "physics", "BM_RaycastAlongAGap", {"CHOMP_BENCH_PHYSICS_SCENE": layout})
    window = {"window/size/width": 540, "window/size/height": 960,
              "window/vsync/use_vsync": "false"}
    peers = {
        "GodotPhysics": project(os.path.join(tmp, "gp"), {"physics": {
            "common/physics_fps": 50, "3d/physics_engine": '"GodotPhysics"'}}),
        "Bullet": project(os.path.join(tmp, "bt"), {"physics": {
            "common/physics_fps": 50, "3d/physics_engine": '"Bullet"'}}),
        "msaa0": project(os.path.join(tmp, "r0"), {"display": window,
                                                   "rendering": {"quality/filters/msaa": 0}}),
        "msaa4": project(os.path.join(tmp, "r4"), {"display": window,
                                                   "rendering": {"quality/filters/msaa": 2}}),
    }
    physics_args = ["--disable-render-loop", "--fixed-fps", "50", "--", layout, str(a.steps)]

    samples = {}

    def add(key, value):
        samples.setdefault(key, []).append(value)

    def ours_physics():
        r = bench(a.build, "physics", "BM_PhysicsStep|BM_Raycast")
        step = r["BM_PhysicsStep"]
        add(("step", "chomp"), per_unit(step, "us"))
        add(("enters", "chomp"), step["begins"])
        add(("exits", "chomp"), step["ends"])
        add(("ray_hit", "chomp"), per_unit(r["BM_RaycastFromCamera"], "us"))
        add(("ray_graze", "chomp"), per_unit(r["BM_RaycastAlongAGap"], "us"))

    def godot_physics(engine):
        r = godot(peers[engine], "physics.gd", physics_args)
        if not r["ray_hit"] or r["ray_graze_hit"]:
            print(f"warning: {engine}'s rays did not hit as the benchmark's do", file=sys.stderr)
        for k, v in (("step", r["step_us"]), ("enters", r["enters"]), ("exits", r["exits"]),
                     ("ray_hit", r["ray_hit_us"]), ("ray_graze", r["ray_graze_us"])):
            add((k, engine), v)

    def ours_render():
        r = bench(a.build, "frame", "FrameOffscreen")
        add(("frame0", "chomp"), per_unit(r["FrameOffscreen/0"], "ms"))
        add(("frame4", "chomp"), per_unit(r["FrameOffscreen/4"], "ms"))

    def godot_render(msaa):
        r = godot(peers[f"msaa{msaa}"], "render.gd", ["--", str(a.frames)])
        add((f"frame{msaa}", "Godot"), r["frame_ms"])

    def arenas():
        r = bench(a.build, "match", "GameFrameHeaviestStage|GameFrameFourTimesArena")
        plain = per_unit(r["GameFrameHeaviestStage"], "us")
        four = per_unit(r["GameFrameFourTimesArena"], "us")
        add(("arena_plain", "chomp"), plain)
        add(("arena_four", "chomp"), four)
        add(("arena_ratio", "chomp"), four / plain)

    jobs = [ours_physics, lambda: godot_physics("GodotPhysics"),
            lambda: godot_physics("Bullet"), arenas]
    if not a.skip_render:
        jobs += [ours_render, lambda: godot_render(0), lambda: godot_render(4)]
    for r in range(a.rounds):
        print(f"round {r + 1} of {a.rounds}", file=sys.stderr)
        for job in (jobs if r % 2 == 0 else list(reversed(jobs))):
            job()
    shutil.rmtree(tmp, ignore_errors=True)

    med = {k: statistics.median(v) for k, v in samples.items()}
    rows = []

    def num(v, unit):
        return f"{v:.0f} {unit}" if v >= 100 else f"{v:.1f} {unit}" if v >= 10 else \
            f"{v:.2f} {unit}"

    # Each Godot cell: its time, and how many times faster Chomp is.
    def row(what, key, unit, peers_, goal):
        ours = med[(key, "chomp")]
        cells = [num(ours, unit)]
        for p in peers_:
            theirs = med[(key, p)]
            cells.append(f"{num(theirs, unit)} ({theirs / ours:.2f}x)")
        rows.append([what] + cells + [""] * (2 - len(peers_)) + [goal])

    row("physics step", "step", "µs", ["GodotPhysics", "Bullet"], "3x both")
    row("ray hitting a box", "ray_hit", "µs", ["GodotPhysics", "Bullet"], "")
    row("ray grazing a row of boxes", "ray_graze", "µs", ["GodotPhysics", "Bullet"],
        "1.5x the faster")
    if not a.skip_render:
        row("2,000 objects, no MSAA, a frame", "frame0", "ms", ["Godot"], "")
        row("2,000 objects, 4x MSAA, a frame", "frame4", "ms", ["Godot"], "")
    ratio = med[("arena_ratio", "chomp")]
    rows.append(["game frame, plain / four-times arena",
                 f"{med[('arena_plain', 'chomp')]:.0f} / {med[('arena_four', 'chomp')]:.0f} µs "
                 f"({ratio:.2f}x)", "", "", "< 1.1x"])
    head = ["", "Chomp", "Godot: GodotPhysics (render: GLES3)", "Godot: Bullet", "goal"]
    if a.markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
        for r in rows:
            print("| " + " | ".join(r) + " |")
    else:
        widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
        for r in [head] + rows:
            print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
    e = {p: med[("enters", p)] for p in ("chomp", "GodotPhysics", "Bullet")}
    x = {p: med[("exits", p)] for p in ("chomp", "GodotPhysics", "Bullet")}
    print(f"\ncontacts begun a step: Chomp {e['chomp']:.2f}, GodotPhysics {e['GodotPhysics']:.2f}"
          f", Bullet {e['Bullet']:.2f}; ended: {x['chomp']:.2f}, {x['GodotPhysics']:.2f}, "
          f"{x['Bullet']:.2f}")
    worst = max(abs(c[p] / c["chomp"] - 1) for c in (e, x) for p in ("GodotPhysics", "Bullet"))
    print(f"largest difference in contacts begun or ended: {worst * 100:.2f} % (within 1 %: "
          f"{'yes' if worst <= 0.01 else 'NO'})")
    print(f"{a.rounds} rounds, medians; load average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    main()
