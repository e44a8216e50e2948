#!/usr/bin/python3
"""Kill campaign: SIGKILL the game at random moments and check that the store lost nothing.

    tools/kill_campaign.py [--kills N] [--chomp PATH] [--seed S] [--dir DIR] [--keep]

Each round starts the game headless on the same data folder, playing matches in a row
with the autopilot (which collects coins, buys characters in the shop when it can afford
one, and climbs the stages), and kills it with SIGKILL after a random delay. The game
announces each store write in a journal (`--store-journal`): a "begin" line before the
write and a "done" line once it is durable. After each kill the store must open, pass
SQLite's integrity check, and hold for every key the value of its last "done" line, or of
a "begin" after it (the write the kill interrupted); the keys of a write of several at once
(a purchase: coins, the character, the choice) hold all its values or none. So no
acknowledged coin is lost, none is counted twice, and no purchase takes coins for nothing. Exit status 0 when every round passes.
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


def parse(line):
    """(phase, [(key, value), ...]) of a journal line, or None for a line cut short."""
    parts = line.split()
    if len(parts) < 3 or parts[0] not in ("begin", "done", "kept"):
        return None
    phase, kind, rest = parts[0], parts[1], parts[2:]
    try:
        if kind == "delete" and len(rest) == 1:
            return phase, [(("int", unhex(rest[0])), None), (("string", unhex(rest[0])), None)]
        if kind in ("int", "string") and len(rest) == 2:
            value = int(rest[1]) if kind == "int" else unhex(rest[1])
            return phase, [((kind, unhex(rest[0])), value)]
        if kind == "add" and len(rest) == 2:  # begin add KEY DELTA; its done line says the sum
            return phase, [(("int", unhex(rest[0])), ("add", int(rest[1])))]
        if kind == "ints" and rest and len(rest) % 2 == 0:
            return phase, [(("int", unhex(rest[i])), int(rest[i + 1])) for i in range(0, len(rest), 2)]
    except ValueError:
        pass
    return None


def allowed_values(journal_lines, before):
    """For each key the journal touched, the values the store may hold after the kill, and
    the writes of several keys that were under way (all or none of each must be there):
    ({key: set of values}, [[(key, old, new), ...], ...])."""
    state = {}  # key -> (last done value or `before` value, set of values begun since)
    open_groups = []
    for line in journal_lines:
        entry = parse(line)
        if entry is None:
            continue  # the kill may cut the last line short
        phase, writes = entry
        if phase == "kept":
            # Not in the file (a spend the purse could not pay, a write kept for later): as if
            # it had not begun.
            open_groups = [g for g in open_groups if [(k, n) for k, _, n in g] != writes]
            for k, v in writes:
                last, pending = state.get(k, (before.get(k), set()))
                state[k] = (last, pending - {v})
            continue
        if phase == "begin":
            if len(writes) > 1:
                open_groups.append([(k, state.get(k, (before.get(k), set()))[0], v) for k, v in writes])
            for k, v in writes:
                last, pending = state.get(k, (before.get(k), set()))
                if isinstance(v, tuple):  # an add: on whatever the key holds by then
                    v = max([last or 0] + [p for p in pending if isinstance(p, int)]) + v[1]
                state[k] = (last, pending | {v})
        else:
            if len(writes) > 1:
                open_groups = [g for g in open_groups if [(k, n) for k, _, n in g] != writes]
            for k, v in writes:
                state[k] = (v, set())
    return {k: {last} | pending for k, (last, pending) in state.items()}, open_groups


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
    failures, values, interrupted, writes = 0, {}, 0, 0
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
        allowed, groups = allowed_values(lines, values)
        writes += sum(1 for line in lines if line.startswith("done "))
        if lines and lines[-1].startswith("begin "):
            interrupted += 1  # killed while a write was under way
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
        for group in groups:
            new = [now.get(k) == n for k, _, n in group]
            old = [now.get(k) == o for k, o, _ in group]
            if not all(new) and not all(old):
                problems.append("a write of several keys was torn: " + ", ".join(
                    f"{k[1]!r} holds {now.get(k)!r} (was {o!r}, written {n!r})" for k, o, n in group))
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
        journal.unlink(missing_ok=True)  # a kill before the game opened it
        if n % 50 == 0 or n == a.kills:
            coins = values.get(("int", "CoinGame"), 0)
            stage = values.get(("int", "CurrentLevel"), 0)
            unlocked = sum(1 for (kind, k), v in values.items() if k.startswith("UnlockedPlayer") and v)
            print(f"{n} kills: store intact; coins {coins}, stage {stage}, {unlocked} characters "
                  f"unlocked; {writes} writes, {interrupted} kills during one "
                  f"({time.time() - started:.0f} s)")
    if not a.keep and not failures:
        shutil.rmtree(work, ignore_errors=True)
    elif failures:
        print(f"kept {work} for inspection")
    print(f"kill campaign: {a.kills if not failures else n - 1} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
