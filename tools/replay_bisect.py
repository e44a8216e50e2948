#!/usr/bin/env python3
"""Finds the first commit on which a replay plays differently.

    tools/replay_bisect.py REPLAY GOOD BAD [--work DIR] [--jobs N]

Builds the game at GOOD (where the replay plays as it should, usually the commit that
recorded it) and plays the replay headless there (--any-build, --dump); then halves the
commits from GOOD to BAD (first parents only), building and playing each it visits, until it
finds the first whose dump differs from GOOD's. One worktree in DIR (default
/tmp/chomp-bisect) is checked out at each commit and built incrementally.

Prints the commit, and the first lines where the dumps part. Exit status 0 when one is
found, 1 when none differs, 2 on a build or usage problem.
"""
import argparse
import difflib
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def git(*args, cwd=ROOT):
    return subprocess.run(["git", *args], cwd=cwd, check=True, capture_output=True,
                          text=True).stdout.strip()


def play(work, commit, replay, jobs):
    """The dump of the replay on the build of that commit (None when it does not build)."""
    src = os.path.join(work, "src")
    if not os.path.isdir(src):
        git("worktree", "add", "--detach", src, commit)
    git("checkout", "--quiet", "--detach", commit, cwd=src)
    build = os.path.join(work, "build")
    try:
        subprocess.run(["cmake", "-S", src, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                        "-DCHOMP_TESTS=OFF"], check=True, capture_output=True)
        subprocess.run(["cmake", "--build", build, "--target", "chomp", "-j", str(jobs)],
                       check=True, capture_output=True)
    except subprocess.CalledProcessError as e:
        sys.stderr.write(f"{commit[:12]}: does not build\n{e.stderr.decode()[-2000:]}\n")
        return None
    dump = os.path.join(work, "dump.json")
    if os.path.exists(dump):
        os.remove(dump)
    run = subprocess.run([os.path.join(build, "chomp"), "--headless", "--any-build",
                          "--replay", os.path.abspath(replay), "--data-dir",
                          os.path.join(work, "data"), "--assets", os.path.join(src, "assets"),
                          "--dump", dump], capture_output=True, text=True)
    # A playback that ends differently still dumps; a refused one has nothing to compare.
    if not os.path.exists(dump):
        return "(no dump: " + (run.stderr.strip().splitlines() or ["?"])[-1] + ")\n"
    with open(dump) as f:
        return f.read()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("replay")
    ap.add_argument("good")
    ap.add_argument("bad")
    ap.add_argument("--work", default="/tmp/chomp-bisect")
    ap.add_argument("--jobs", type=int, default=6)
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)
    good = git("rev-parse", a.good)
    commits = git("rev-list", "--first-parent", "--reverse", f"{good}..{a.bad}").split()
    if not commits:
        sys.stderr.write("no commits between the two\n")
        return 2
    reference = play(a.work, good, a.replay, a.jobs)
    if reference is None:
        return 2
    lo, hi = 0, len(commits) - 1  # the first differing one is in [lo, hi], if any
    last = play(a.work, commits[hi], a.replay, a.jobs)
    if last == reference:
        print(f"the replay plays the same on all {len(commits)} commits after {good[:12]}")
        return 1
    found = last
    while lo < hi:
        mid = (lo + hi) // 2
        got = play(a.work, commits[mid], a.replay, a.jobs)
        print(f"{commits[mid][:12]}: {'same' if got == reference else 'differs'}", flush=True)
        if got is None or got != reference:
            hi, found = mid, got
        else:
            lo = mid + 1
    print(f"first commit that plays it differently: {commits[hi]}")
    print(git("log", "--oneline", "-1", commits[hi]))
    diff = difflib.unified_diff(reference.splitlines(), (found or "").splitlines(), "before",
                                "after", n=0, lineterm="")
    for line in list(diff)[:20]:
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
