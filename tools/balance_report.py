#!/usr/bin/python3
"""Balance report: plots and a short HTML page from a `chomp --matches N --report FILE` run.

    tools/balance_report.py REPORT.jsonl OUT_DIR

Each line of the report is one match (see docs/architecture.md, "Matches in series").
The page shows, per stage, how often the player wins and where it ranks (stages past the
tenth, which all play the stage table's last row, together); the player's score over a
match; how each match ended (won, outranked when the clock ran out, eaten, shot, bomb);
and the coins each match brought in.
"""
import html
import json
import sys
from collections import Counter, defaultdict
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read_report(path):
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
                print(f"{path}:{n}: not a match line, skipped", file=sys.stderr)
    return matches, bad


def won(m):
    return m.get("reason") == "ENDTIME" and m.get("rank") == 1


# Stages past the tenth play the tenth row of the stage table: they are shown together.
LAST_ROW = 9


def row_of(m):
    return min(int(m["stage"]), LAST_ROW)


def row_label(r):
    return f"{r + 1}+" if r == LAST_ROW else str(r + 1)


def outcome(m):
    """How the match ended for the player, in a designer's words."""
    if won(m):
        return "won"
    death = m.get("death")
    if death:
        return {"rival": "eaten by a rival", "gunfire": "shot", "bomb": "bomb"}.get(death, death)
    return "outranked"


def plot_stages(matches, out):
    by_stage = defaultdict(list)
    for m in matches:
        by_stage[row_of(m)].append(m)
    stages = sorted(by_stage)
    labels = [row_label(s) for s in stages]
    rates = [100.0 * sum(won(m) for m in by_stage[s]) / len(by_stage[s]) for s in stages]
    fig, (a, b) = plt.subplots(1, 2, figsize=(11, 4))
    a.bar(labels, rates, color="#3b82f6")
    a.set_xlabel("stage")
    a.set_ylabel("matches won (%)")
    a.set_ylim(0, 115)
    a.set_title("Win rate by stage")
    for x, s, r in zip(labels, stages, rates):
        a.text(x, r + 2, f"{r:.0f}%\nof {len(by_stage[s])}", ha="center", fontsize=7)
    b.boxplot([[m["rank"] for m in by_stage[s]] for s in stages], labels=labels)
    b.invert_yaxis()
    b.set_xlabel("stage")
    b.set_ylabel("final rank (1 = first)")
    b.set_title("Rank by stage")
    fig.tight_layout()
    fig.savefig(out / "stages.png", dpi=100)
    plt.close(fig)
    return {row_label(s): (len(by_stage[s]), r) for s, r in zip(stages, rates)}


def plot_scores(matches, out):
    fig, ax = plt.subplots(figsize=(11, 4))
    shown = 0
    for m in matches:
        curve = m.get("scoreOverTime") or []
        if len(curve) < 2:
            continue
        t = [p[0] for p in curve]
        s = [p[1] for p in curve]
        ax.plot(t, s, color="#16a34a" if won(m) else "#dc2626", alpha=0.35, linewidth=1)
        shown += 1
    ax.set_xlabel("seconds into the match")
    ax.set_ylabel("player's score")
    ax.set_title(f"Score over the match ({shown} matches; green won, red lost)")
    fig.tight_layout()
    fig.savefig(out / "scores.png", dpi=100)
    plt.close(fig)


def plot_deaths_and_coins(matches, out):
    causes = Counter(outcome(m) for m in matches)
    fig, (a, b) = plt.subplots(1, 2, figsize=(11, 4))
    names = sorted(causes, key=lambda c: -causes[c])
    a.bar(names, [causes[c] for c in names], color="#f59e0b")
    a.set_title("How matches ended for the player")
    a.set_ylabel("matches")
    coins = [int(m.get("coins", 0)) for m in matches]
    b.plot(range(1, len(coins) + 1), coins, marker=".", color="#eab308")
    mean = sum(coins) / len(coins)
    b.axhline(mean, color="#92400e", linestyle="--", linewidth=1)
    b.text(1, mean, f" mean {mean:.0f}", va="bottom", fontsize=8, color="#92400e")
    b.set_xlabel("match")
    b.set_ylabel("coins collected")
    b.set_title("Coins per match")
    fig.tight_layout()
    fig.savefig(out / "deaths_coins.png", dpi=100)
    plt.close(fig)
    return causes


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    report, out = Path(argv[1]), Path(argv[2])
    try:
        matches, bad = read_report(report)
    except OSError as e:
        print(f"balance_report: cannot read {report}: {e.strerror}", file=sys.stderr)
        return 1
    if not matches:
        print(f"balance_report: {report} holds no matches", file=sys.stderr)
        return 1
    out.mkdir(parents=True, exist_ok=True)
    stages = plot_stages(matches, out)
    plot_scores(matches, out)
    causes = plot_deaths_and_coins(matches, out)
    wall = sum(float(m.get("wall", 0)) for m in matches)
    rows = "".join(
        f"<tr><td>{s}</td><td>{n}</td><td>{r:.0f}%</td></tr>" for s, (n, r) in stages.items()
    )
    deaths = ", ".join(f"{html.escape(str(c))}: {n}" for c, n in causes.most_common())
    page = f"""<!doctype html>
<meta charset="utf-8"><title>Chomp balance report</title>
<style>body{{font-family:sans-serif;max-width:1100px;margin:2em auto}}
table{{border-collapse:collapse}}td,th{{border:1px solid #ccc;padding:2px 10px}}</style>
<h1>Balance report</h1>
<p>{len(matches)} matches from <code>{html.escape(report.name)}</code>
({bad} unreadable lines skipped), {wall:.1f} s of wall time in all.</p>
<table><tr><th>stage</th><th>matches</th><th>won</th></tr>{rows}</table>
<p>How matches ended: {deaths}.</p>
<h2>Win rate and rank by stage</h2><img src="stages.png">
<h2>Score over the match</h2><img src="scores.png">
<h2>Deaths by cause and coins per match</h2><img src="deaths_coins.png">
"""
    (out / "index.html").write_text(page, encoding="utf-8")
    print(f"balance_report: {out / 'index.html'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
