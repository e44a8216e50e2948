#!/usr/bin/python3
"""Kill campaign: SIGKILL the game at random moments and check that the store lost nothing.

    tools/kill_campaign.py [--kills N] [--chomp PATH] [--seed S] [--dir DIR] [--keep]

Each round starts the game headless on the same data folder, playing matches in a row
with the autopilot (which collects coins, buys characters in the shop when it can afford
one, and climbs the stages), and kills it with SIGKILL after a random delay. The game
announces each store write in a journal (`--store-journal`): a "begin" line before the
write and a "done" line once it is durable. After each kill the store must open, pass
SQLite's integrity check, and hold for every key the value of its last "done" line, or of
a "begin" after it (the write the kill interrupted). So no acknowledged coin is lost and
none is counted twice. Exit status 0 when every round passes.
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def unhex(s):
    return bytes.fromhex(s).decode("utf-8", errors="surrogateescape")


def read_store(db):
    """Returns (integrity, {("int"|"string", key): value})."""
    con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)
    try:
        integrity = con.execute("PRAGMA integrity_check").fetchone()[0]
        values = {}
        tables = {r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type='table'")}
        for table, kind in (("ints", "int"), ("strings", "string")):
            if table in tables:
                for k, v in con.execute(f"SELECT key, value FROM {table}"):
                    if isinstance(k, bytes):
                        k = k.decode("utf-8", errors="surrogateescape")
                    if isinstance(v, bytes):
                        v = v.decode("utf-8", errors="surrogateescape")
                    values[(kind, k)] = v if kind == "string" else int(v)
        return integrity, values
    finally:
        con.close()


def allowed_values(journal_lines, before):
    """For each key the journal touched, the values the store may hold after the kill."""
    state = {}  # key -> (last done value or `before` value, set of values begun since)
    for line in journal_lines:
        parts = line.split()
        if len(parts) < 3:
            continue  # the kill may cut the last line short
        phase, kind = parts[0], parts[1]
        if kind == "delete":
            key, value = ("int", unhex(parts[2])), None
            keys = [("int", unhex(parts[2])), ("string", unhex(parts[2]))]
        elif len(parts) == 4:
            key = (kind, unhex(parts[2]))
            value = int(parts[3]) if kind == "int" else unhex(parts[3])
            keys = [key]
        else:
            continue
        for k in keys:
            last, pending = state.get(k, (before.get(k), set()))
            if phase == "begin":
                pending = pending | {value}
            elif phase == "done":
                last, pending = value, set()
            state[k] = (last, pending)
    return {k: {last} | pending for k, (last, pending) in state.items()}


def run_round(chomp, data, journal, seed, delay, log):
    cmd = [str(chomp), "--headless", "--autopilot", "--matches", "1000000", "--shopper",
           "--seed", str(seed), "--data-dir", str(data), "--store-journal", str(journal)]
    with open(log, "ab") as out:
        p = subprocess.Popen(cmd, stdout=out, stderr=out, stdin=subprocess.DEVNULL)
        time.sleep(delay)
        early = p.poll()
        if early is None:
            p.send_signal(signal.SIGKILL)
        p.wait()
    return early


def main():
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--kills", type=int, default=500)
    ap.add_argument("--chomp", default=str(ROOT / "build" / "chomp"))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--dir", help="work folder (default: a fresh temporary one)")
    ap.add_argument("--max-delay", type=float, default=2.0)
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    work = Path(a.dir) if a.dir else Path(tempfile.mkdtemp(prefix="chomp-kill-"))
    data = work / "data"
    data.mkdir(parents=True, exist_ok=True)
    db, log = data / "prefs.db", work / "game.log"
    failures, values = 0, {}
    started = time.time()
    for n in range(1, a.kills + 1):
        journal = work / f"journal-{n}.txt"
        delay = rnd.uniform(0.05, a.max_delay)
        early = run_round(a.chomp, data, journal, rnd.randrange(1 << 30), delay, log)
        if early is not None and early != 0:
            print(f"round {n}: the game exited with status {early} before the kill (see {log})")
            failures += 1
            break
        lines = journal.read_text(errors="replace").splitlines() if journal.exists() else []
        allowed = allowed_values(lines, values)
        try:
            integrity, now = read_store(db)
        except sqlite3.Error as e:
            print(f"round {n}: the store does not open: {e}")
            failures += 1
            break
        problems = [] if integrity == "ok" else [f"integrity check: {integrity}"]
        for key, ok in allowed.items():
            if now.get(key) not in ok:
                problems.append(f"{key[1]!r} holds {now.get(key)!r}, expected one of {sorted(map(repr, ok))}")
        for key, v in values.items():
            if key not in allowed and now.get(key) != v:
                problems.append(f"{key[1]!r} changed from {v!r} to {now.get(key)!r} without a write")
        for key, v in now.items():
            if key not in allowed and key not in values:
                problems.append(f"{key[1]!r} appeared as {v!r} without a write")
        if problems:
            print(f"round {n} (killed after {delay:.2f} s): " + "; ".join(problems))
            failures += 1
            break
        values = now
        journal.unlink()
        if n % 50 == 0 or n == a.kills:
            coins = values.get(("int", "CoinGame"), 0)
            stage = values.get(("int", "CurrentLevel"), 0)
            unlocked = sum(1 for (kind, k), v in values.items() if k.startswith("UnlockedPlayer") and v)
            print(f"{n} kills: store intact; coins {coins}, stage {stage}, {unlocked} characters "
                  f"unlocked ({time.time() - started:.0f} s)")
    if not a.keep and not failures:
        shutil.rmtree(work, ignore_errors=True)
    elif failures:
        print(f"kept {work} for inspection")
    print(f"kill campaign: {a.kills if not failures else n - 1} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
