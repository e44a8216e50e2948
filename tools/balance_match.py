"""One match of a `chomp --matches N --report FILE` report, as the balance tools read it.

A match is won when the game says so: the report's `complete` is the results screen's own
"Level Complete" (the clock ran out with the player first on the board of every live
rival). No tool decides it again from scores.
"""
import json
import math
import sys

# How a match ended for the player, in a designer's words, in the order plots stack them.
OUTCOMES = ["won", "outranked", "eaten", "shot", "bomb", "unfinished"]

# Stages from here on play the stage table's last row and the rivals' last rule: a report
# that reaches them shows them together.
SAME_FROM = 20


def won(m):
    return bool(m.get("complete"))


def outcome(m):
    if won(m):
        return "won"
    death = m.get("death")
    if death:
        return {"rival": "eaten", "gunfire": "shot"}.get(death, death)
    if m.get("reason") == "ENDTIME":
        return "outranked"
    return "unfinished"


def pilot(m):
    """Who steered: "autopilot", "careless", "idle" (nobody), or "?" for older reports."""
    return m.get("pilot") or "?"


def stage_bin(stage):
    return min(int(stage), SAME_FROM)


def stage_label(b):
    return f"{b}+" if b == SAME_FROM else str(b)


def wilson(k, n, z=1.96):
    """The 95 % Wilson interval of a share of k in n, as (low, high) in 0..1."""
    if n == 0:
        return (0.0, 1.0)
    p = k / n
    d = 1 + z * z / n
    mid = (p + z * z / (2 * n)) / d
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
    return (max(0.0, mid - half), min(1.0, mid + half))


def share_text(k, n):
    lo, hi = wilson(k, n)
    return f"{k}/{n} ({100 * k / n:.0f} %, {100 * lo:.0f}-{100 * hi:.0f})" if n else "-"


def read_report(path, quiet=False):
    """The match lines of a report; lines that are not one are counted and skipped."""
    matches, bad = [], 0
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            try:
                m = json.loads(line)
                int(m["stage"]), int(m["rank"]), int(m["score"])
                matches.append(m)
            except (ValueError, KeyError, TypeError):
                bad += 1
                if not quiet:
                    print(f"{path}:{n}: not a match line, skipped", file=sys.stderr)
    return matches, bad
