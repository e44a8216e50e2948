#!/usr/bin/env python3
"""Records the replays whose sizes docs/architecture.md gives, and prints where their bytes go.

    tools/replay_sizes.py [--build DIR] [--work DIR] [--runs N] [--keep]

Three matches: the autopilot's (stage 1, 45 s, headless), and a 90-second match (stage 5)
steered by touch, dragging on 94 % of its frames: once headless and once in an offscreen
window (SDL's offscreen driver, so its frame times are the machine's). The touch is a finger
that wanders smoothly about a point of the lower screen, lifted for a moment every few
seconds, from a fixed seed. Each is printed with its size and its bytes by stream
(tools/replay_info). A window's frame times vary from run to run: --runs N
records it N times.
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def dragging(seconds, width, height, seed=27):
    """An input script: drags with short lifts between, about 94 % of the time held."""
    rnd = random.Random(seed)
    steps, t = [], 0.5
    while t < seconds:
        hold = rnd.uniform(3, 8)
        x0, y0 = width * rnd.uniform(0.3, 0.7), height * rnd.uniform(0.62, 0.8)
        waves = [(rnd.uniform(0.15, 0.9), rnd.uniform(0, 2 * math.pi), rnd.uniform(0.02, 0.12),
                  rnd.uniform(0, 2 * math.pi), rnd.uniform(0.02, 0.1)) for _ in range(3)]
        tremor_x = tremor_y = 0.0

        def at(s):
            x = x0 + sum(width * ax * math.sin(2 * math.pi * f * s + px) -
                         width * ax * math.sin(px) for f, px, ax, _, _ in waves)
            y = y0 + sum(height * ay * 0.5 * math.sin(2 * math.pi * f * s + py) -
                         height * ay * 0.5 * math.sin(py) for f, _, _, py, ay in waves)
            return x, y

        steps.append({"at": round(t, 4), "touch": "begin", "x": x0, "y": y0})
        n = int(hold * 60)
        for i in range(1, n):
            s = i / 60
            x, y = at(s)
            # A finger is never quite still: a pixel or so of tremor.
            tremor_x = 0.8 * tremor_x + rnd.gauss(0, 0.4)
            tremor_y = 0.8 * tremor_y + rnd.gauss(0, 0.4)
            steps.append({"at": round(t + s, 4), "touch": "move", "x": round(x + tremor_x, 2),
                          "y": round(y + tremor_y, 2)})
        x, y = at(n / 60)
        steps.append({"at": round(t + n / 60, 4), "touch": "end", "x": round(x, 2),
                      "y": round(y, 2)})
        t += n / 60 + rnd.uniform(0.2, 0.45)
    return steps


def set_stage(chomp, data, stage, env):
    run([chomp, "--data-dir", data, "prefs", "set-int", "CurrentLevel", str(stage)], env)


def run(cmd, env=None):
    r = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        sys.stderr.write(" ".join(cmd) + "\n" + r.stdout + r.stderr)
        sys.exit(2)
    return r.stdout


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--work", default=None)
    ap.add_argument("--runs", type=int, default=1)
    a = ap.parse_args()
    work = a.work or tempfile.mkdtemp(prefix="chomp-replay-sizes-")
    os.makedirs(work, exist_ok=True)
    chomp = os.path.join(a.build, "chomp")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    cases = [("autopilot 45 s, headless", ["--headless", "--autopilot", "--seed", "3",
                                            "--seconds", "50"], 0, None)]
    for name, size, extra in (("headless", (540, 960), ["--headless"]),
                              ("offscreen window", (540, 960), ["--window", "540x960"])):
        script = os.path.join(work, f"drag-{size[0]}x{size[1]}.json")
        with open(script, "w") as f:
            json.dump(dragging(90, *size), f)
        for i in range(a.runs if "window" in name else 1):
            cases.append((f"90 s dragging, {name}", extra + ["--seed", "5", "--seconds", "92",
                                                              "--input", script], 4, i))
    for name, args, stage, i in cases:
        tag = "-".join(name.replace(",", "").split()) + ("-" + str(i) if i else "")
        data = os.path.join(work, tag, "data")
        os.makedirs(data, exist_ok=True)
        if stage:
            set_stage(chomp, data, stage, env)
        rec = os.path.join(work, tag + ".chrp")
        run([chomp, "--scene", "game", *args, "--data-dir", data, "--record", rec], env)
        print(f"{name}: {os.path.getsize(rec)} bytes")
        print(run([os.path.join(a.build, "replay_info"), rec], env), end="")


if __name__ == "__main__":
    sys.exit(main())
