#!/usr/bin/python3
"""Plays one headless match per stage, seed and pilot, each from a fresh store, and sums up
how they went by stage: wins with their 95 % intervals, how the other matches ended, and the
rivals' speed and eats where the report gives them.

    tools/balance.py [--chomp build/chomp] [--stages 0-9,12,20] [--seeds 40] [--jobs 6]
                     [--pilots autopilot,careless,idle] [--out GRID.jsonl] [--assets DIR]
    tools/balance.py --table GRID.jsonl [GRID.jsonl ...]

Each match is `chomp --headless --matches 1 --report ... --seed N` at the saved stage, so a
line of --out is a line of the game's report (with its `pilot`). A win is the game's own
verdict (tools/balance_match.py). --table prints the table again from saved grids.
"""
import argparse
import concurrent.futures
import json
import os
import statistics
import subprocess
import sys
import tempfile
from collections import defaultdict

from balance_match import outcome, pilot, read_report, share_text, won

PILOT_FLAGS = {"autopilot": ["--autopilot"], "careless": ["--autopilot", "--careless"],
               "idle": []}


def parse_stages(text):
    stages = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            stages += range(int(a), int(b) + 1)
        elif part:
            stages.append(int(part))
    return stages


def play(chomp, stage, seed, who, assets=None):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([chomp, "prefs", "set-int", "CurrentLevel", str(stage), "--data-dir", d],
                       check=True, capture_output=True)
        report = os.path.join(d, "report.jsonl")
        cmd = [chomp, "--headless", "--matches", "1", "--report", report, "--seed", str(seed),
               "--data-dir", d] + PILOT_FLAGS[who] + (["--assets", assets] if assets else [])
        run = subprocess.run(cmd, capture_output=True, text=True,
                             env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        lines, _ = read_report(report, quiet=True) if os.path.exists(report) else ([], 0)
        if run.returncode != 0 or len(lines) != 1:
            tail = (run.stderr or "").strip().splitlines()[-3:]
            raise RuntimeError(f"stage {stage} seed {seed} {who}: exit {run.returncode}, "
                               f"{len(lines)} match lines; {' / '.join(tail)}")
        m = lines[0]
        m.setdefault("pilot", who)
        return m


def mean_of(rows, key):
    vals = [r[key] for r in rows if isinstance(r.get(key), (int, float))]
    return statistics.fmean(vals) if vals else None


def table(matches):
    """The table by stage and pilot, in Markdown."""
    groups = defaultdict(list)
    for m in matches:
        groups[(pilot(m), int(m["stage"]))].append(m)
    has_rivals = any("rivalSpeed" in m for m in matches)
    head = ["pilot", "stage", "won (95 % interval)", "outranked", "eaten", "shot", "bomb",
            "score"]
    if has_rivals:
        head += ["rival speed", "rival base speed", "rivals eaten by rivals"]
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    order = {"autopilot": 0, "careless": 1, "idle": 2}
    for who, stage in sorted(groups, key=lambda g: (order.get(g[0], 9), g[0], g[1])):
        rs = groups[(who, stage)]
        n = len(rs)
        ends = defaultdict(int)
        for r in rs:
            ends[outcome(r)] += 1
        row = [who, str(stage), share_text(sum(won(r) for r in rs), n), str(ends["outranked"]),
               str(ends["eaten"]), str(ends["shot"]), str(ends["bomb"]),
               f"{statistics.fmean(r['score'] for r in rs):.0f}"]
        if has_rivals:
            for key in ("rivalSpeed", "rivalBaseSpeed", "rivalAteRival"):
                v = mean_of(rs, key)
                row.append("-" if v is None else f"{v:.1f}")
        out.append("| " + " | ".join(row) + " |")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--chomp", default="build/chomp")
    ap.add_argument("--stages", default="0-9,12,20")
    ap.add_argument("--seeds", type=int, default=40)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--pilots", default="autopilot,careless,idle")
    ap.add_argument("--out", help="write every match line here (JSON lines)")
    ap.add_argument("--assets", help="an assets folder other than the program's")
    ap.add_argument("--table", nargs="+", metavar="GRID", help="only print the table of these")
    a = ap.parse_args()
    if a.table:
        matches = []
        for path in a.table:
            matches += read_report(path)[0]
        print(table(matches))
        return 0
    pilots = a.pilots.split(",")
    for who in pilots:
        if who not in PILOT_FLAGS:
            ap.error(f"unknown pilot {who!r} (one of {', '.join(PILOT_FLAGS)})")
    runs = [(s, seed, who) for who in pilots for s in parse_stages(a.stages)
            for seed in range(a.first_seed, a.first_seed + a.seeds)]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        results = list(ex.map(lambda r: play(a.chomp, *r, assets=a.assets), runs))
    if a.out:
        with open(a.out, "w", encoding="utf-8") as f:
            for m in results:
                f.write(json.dumps(m, separators=(",", ":")) + "\n")
    print(table(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
