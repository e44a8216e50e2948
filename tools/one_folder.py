#!/usr/bin/python3
"""Several games started on one data folder: the later ones must be refused at once, and the
store must end with every coin the running one acknowledged.

    tools/one_folder.py [--instances 4] [--seconds 60] [--chomp PATH] [--dir DIR]

The first instance plays matches in a row with the autopilot and the shopper (coins
collected, characters bought), its store writes announced in a journal (`--store-journal`).
The others start half a second later on the same folder; each must exit with status 2 and
one line within a few seconds. Meanwhile `chomp prefs` writes a key of its own every second
(the store's own locking lets it in beside the game). At the end the first is killed with
SIGKILL, and the store must hold for every key the value of its last acknowledged write (or
of one under way at the kill), and the keys the prefs wrote. Exit status 0 when all holds.
"""
import argparse
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from kill_campaign import allowed_values, read_store  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent


def main():
    ap = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    ap.add_argument("--instances", type=int, default=4)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--chomp", default=str(ROOT / "build" / "chomp"))
    ap.add_argument("--dir", help="work folder (default: a fresh temporary one)")
    a = ap.parse_args()
    work = Path(a.dir) if a.dir else Path(tempfile.mkdtemp(prefix="chomp-one-folder-"))
    data = work / "data"
    data.mkdir(parents=True, exist_ok=True)
    problems = []

    def game(n):
        cmd = [a.chomp, "--headless", "--autopilot", "--matches", "1000000", "--shopper",
               "--seed", str(n + 1), "--data-dir", str(data),
               "--store-journal", str(work / f"journal-{n}.txt")]
        return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL)

    first = game(0)
    time.sleep(0.5)
    later = [(n, game(n), time.time()) for n in range(1, a.instances)]
    for n, p, started in later:
        try:
            out, _ = p.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            problems.append(f"instance {n + 1} was not refused within 10 s")
            continue
        lines = out.decode(errors="replace").strip().splitlines()
        took = time.time() - started
        if p.returncode != 2 or len(lines) != 1 or "another game is running" not in lines[0]:
            problems.append(f"instance {n + 1}: status {p.returncode}, said {lines!r}")
        else:
            print(f"instance {n + 1}: refused in {took:.2f} s: {lines[0]}")
    prefs_written = {}
    end = time.time() + a.seconds
    i = 0
    while time.time() < end and first.poll() is None:
        key = f"PrefsBeside{i % 5}"
        r = subprocess.run([a.chomp, "prefs", "--data-dir", str(data), "set-int", key, str(i)],
                           capture_output=True, text=True)
        if r.returncode == 0:
            prefs_written[("int", key)] = i
        else:
            problems.append(f"prefs set-int {key} failed: {r.stderr.strip()}")
        i += 1
        time.sleep(1)
    if first.poll() is not None:
        problems.append(f"the first instance ended early with status {first.returncode}")
    first.send_signal(signal.SIGKILL)
    first.wait()
    journal = (work / "journal-0.txt").read_text(errors="replace").splitlines()
    allowed, groups = allowed_values(journal, {})
    integrity, now = read_store(data / "prefs.db")
    if integrity != "ok":
        problems.append(f"integrity check: {integrity}")
    for key, ok in allowed.items():
        if now.get(key) not in ok:
            problems.append(f"{key[1]!r} holds {now.get(key)!r}, acknowledged {sorted(map(repr, ok))}")
    for key, v in prefs_written.items():
        if now.get(key) != v:
            problems.append(f"prefs wrote {key[1]!r} = {v}, the store holds {now.get(key)!r}")
    adds = sum(1 for line in journal if line.startswith("begin add"))
    acked = sum(1 for line in journal if line.startswith("done int 436f696e47616d65"))
    bought = sum(1 for line in journal if line.startswith("done ints 436f696e47616d65"))
    print(f"{a.seconds:.0f} s: {adds} coins counted, {acked} acknowledged, {bought} purchases, "
          f"{len(prefs_written)} keys and {i} writes by prefs beside the game; the store holds "
          f"CoinGame {now.get(('int', 'CoinGame'))}")
    for p in problems:
        print("problem:", p)
    print(f"one folder: {0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
