#!/usr/bin/env python3
"""Plays headless autopilot matches over several stages and seeds, and sums up how they went:
wins, deaths by cause, time with a rival on screen, gunmen placed, hits taken, coins.

    tools/balance.py [--chomp build/chomp] [--stages 0,3,6,9] [--seeds 10] [--jobs 4]

A match is won when the clock ran out with the player ranked first. A death is "gunfire"
when health ran out, "eaten" when a rival ate the player, "bomb" when a bomb ended it.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import tempfile

MATCH_SECONDS = [45, 45, 45, 60, 90, 90, 90, 90, 90, 90]  # the stage table


def comp(obj, kind):
    for c in obj["components"]:
        if c["type"] == kind:
            return c
    return None


def play(chomp, stage, seed, idle=False, careless=False):
    with tempfile.TemporaryDirectory() as d:
        subprocess.run([chomp, "prefs", "set-int", "CurrentLevel", str(stage), "--data-dir", d],
                       check=True, capture_output=True)
        dump = os.path.join(d, "dump.json")
        seconds = MATCH_SECONDS[min(max(stage, 0), 9)] + 1
        pilot = [] if idle else ["--autopilot"] + (["--careless"] if careless else [])
        subprocess.run([chomp, "--headless", "--scene", "game"] + pilot + ["--seed", str(seed), "--seconds",
                        str(seconds), "--data-dir", d, "--dump", dump], check=True,
                       capture_output=True)
        doc = json.load(open(dump))
    objs = {o["path"]: o for o in doc["objects"]}
    pc = comp(objs["Player"], "playerControl")
    cues = comp(objs["Player"], "PlayerCues")
    gm = comp(objs["GameManager"], "gameManage")
    rivals = [comp(o, "enemy") for o in doc["objects"] if o.get("tag") == "enemy" and
              o["activeInHierarchy"] and comp(o, "enemy")]
    best_rival = max([r["score"] for r in rivals], default=0)
    kind = gm["currentTYPEGAMEOVER"]
    if kind == 2:
        result = "win" if pc["score"] > best_rival else "lost on points"
    elif kind == 1:
        result = "gunfire" if pc["currentHP"] <= 0 else "eaten"
    elif pc["gameOverDO"]:
        result = "bomb"
    else:
        result = "unfinished"
    gunmen = sum(1 for o in doc["objects"] if "stickmanGunEnemy" in o["name"] and
                 o["path"].startswith("Arena/GunPoints/"))
    return {"stage": stage, "seed": seed, "result": result, "score": pc["score"],
            "level": pc["scoreLevel"], "hp": pc["currentHP"], "maxHP": pc["MaxHP"],
            "inView": cues["secondsRivalInView"] / max(cues["secondsPlayed"], 1e-6),
            "played": cues["secondsPlayed"], "gunmen": gunmen,
            "sightings": cues["rivalSightings"],
            "coins": doc["store"].get("CoinGame", {}).get("int", 0), "bestRival": best_rival,
            "rivalLevels": sorted((r["scoreLevel"] for r in rivals), reverse=True)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--chomp", default="build/chomp")
    ap.add_argument("--stages", default="0,3,6,9")
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--idle", action="store_true", help="a player who never steers")
    ap.add_argument("--careless", action="store_true", help="an autopilot heeding no threat")
    a = ap.parse_args()
    stages = [int(s) for s in a.stages.split(",")]
    runs = [(s, seed) for s in stages for seed in range(1, a.seeds + 1)]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        results = list(ex.map(lambda r: play(a.chomp, *r, idle=a.idle, careless=a.careless), runs))
    print("| stage | wins | lost on points | gunfire | eaten | bomb | rival in view | "
          "sightings | final level | hit at least once | gunmen |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for s in stages:
        rs = [r for r in results if r["stage"] == s]
        n = len(rs)
        count = lambda k: sum(1 for r in rs if r["result"] == k)
        view = sum(r["inView"] for r in rs) / n
        level = sum(r["level"] for r in rs) / n
        hit = sum(1 for r in rs if r["hp"] < r["maxHP"])
        sightings = sum(r["sightings"] for r in rs) / n
        print(f"| {s} | {count('win')}/{n} | {count('lost on points')} | {count('gunfire')} | "
              f"{count('eaten')} | {count('bomb')} | {100 * view:.0f}% | {sightings:.1f} | {level:.1f} | "
              f"{hit}/{n} | {rs[0]['gunmen']} |")
    if a.verbose:
        for r in results:
            print(r)


if __name__ == "__main__":
    main()
