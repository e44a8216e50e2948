#!/usr/bin/python3
"""Balance report: plots and one HTML page from `chomp --matches N --report FILE` runs.

    tools/balance_report.py REPORT.jsonl [REPORT.jsonl ...] OUT_DIR

Each line of a report is one match (see docs/architecture.md, "Matches in series"); lines
of tools/balance.py's --out are the same. Matches are grouped by who steered (the line's
`pilot`: the autopilot, its careless variant, or an idle player) and by stage, numbered as
in the report from 0 (stage 0 is "Level 1"); stages from 20 on play the same rules and are
shown together as "20+". A win is the game's own verdict (tools/balance_match.py).

The page gives, per stage: win rates with 95 % intervals against the baselines, the final
rank, how matches ended (won, outranked, eaten, shot, bomb), the rank over the match and how
often the lead changed hands, the score over the match (medians and quartiles), the coins
and the matches it took to unlock each character, the rivals' speed and eats, and wall time
and memory per match for soaks.
"""
import html
import statistics
import sys
from collections import Counter, defaultdict
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
from balance_match import (OUTCOMES, outcome, pilot, read_report, stage_bin,  # noqa: E402
                           stage_label, wilson, won)

COLOURS = {"won": "#16a34a", "outranked": "#94a3b8", "eaten": "#9333ea", "shot": "#dc2626",
           "bomb": "#f59e0b", "unfinished": "#111827"}
PILOT_STYLE = {"autopilot": ("#2563eb", "o"), "careless": ("#ea580c", "s"),
               "idle": ("#6b7280", "^"), "?": ("#2563eb", "o")}
DPI = 80


def by(matches, key):
    groups = defaultdict(list)
    for m in matches:
        groups[key(m)].append(m)
    return groups


def main_pilot(matches):
    """The pilot the page is about: the autopilot when present, else the most common one."""
    count = Counter(pilot(m) for m in matches)
    for p in ("autopilot", "?"):
        if p in count:
            return p
    return count.most_common(1)[0][0]


def save(fig, out, name):
    fig.tight_layout()
    fig.savefig(out / name, dpi=DPI)
    plt.close(fig)
    return name


def plot_wins(matches, out):
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 4.2))
    for who, ms in sorted(by(matches, pilot).items()):
        colour, marker = PILOT_STYLE.get(who, ("#000", "x"))
        stages = by(ms, lambda m: stage_bin(m["stage"]))
        xs = sorted(stages)
        rates, lo, hi = [], [], []
        for s in xs:
            k, n = sum(won(m) for m in stages[s]), len(stages[s])
            low, high = wilson(k, n)
            rates.append(100 * k / n)
            lo.append(100 * (k / n - low))
            hi.append(100 * (high - k / n))
        a.errorbar(xs, rates, yerr=[lo, hi], color=colour, marker=marker, capsize=3,
                   label=f"{who} ({len(ms)} matches)")
    a.set_ylim(-5, 105)
    a.set_xlabel("stage (0 = Level 1)")
    a.set_ylabel("matches won (%), 95 % interval")
    a.set_title("Win rate by stage")
    a.legend(fontsize=8)
    a.grid(alpha=0.3)

    # Final rank of the main pilot as stacked shares: 1st, 2nd, 3rd, 4th or lower.
    ms = [m for m in matches if pilot(m) == main_pilot(matches)]
    stages = by(ms, lambda m: stage_bin(m["stage"]))
    xs = sorted(stages)
    bottom = [0.0] * len(xs)
    for rank, colour in ((1, "#16a34a"), (2, "#84cc16"), (3, "#facc15"), (4, "#fb923c"),
                         (5, "#dc2626")):
        share = [100 * sum((m["rank"] >= 5 if rank == 5 else m["rank"] == rank)
                           for m in stages[s]) / len(stages[s]) for s in xs]
        b.bar([stage_label(s) for s in xs], share, bottom=bottom, color=colour,
              label="5th or lower" if rank == 5 else f"rank {rank}")
        bottom = [x + y for x, y in zip(bottom, share)]
    b.set_xlabel("stage")
    b.set_ylabel("matches (%)")
    b.set_title(f"Final rank on the board ({main_pilot(matches)})")
    b.legend(fontsize=7, loc="upper left", bbox_to_anchor=(1.0, 1.0))
    return save(fig, out, "wins.png")


def plot_endings(matches, out):
    pilots = sorted(by(matches, pilot).items())
    fig, axes = plt.subplots(1, len(pilots), figsize=(4.2 * len(pilots) + 1, 4), squeeze=False)
    for ax, (who, ms) in zip(axes[0], pilots):
        stages = by(ms, lambda m: stage_bin(m["stage"]))
        xs = sorted(stages)
        bottom = [0.0] * len(xs)
        for o in OUTCOMES:
            share = [100 * sum(outcome(m) == o for m in stages[s]) / len(stages[s]) for s in xs]
            if any(share):
                ax.bar([stage_label(s) for s in xs], share, bottom=bottom, color=COLOURS[o],
                       label=o)
                bottom = [x + y for x, y in zip(bottom, share)]
        ax.set_title(f"How matches ended: {who}")
        ax.set_xlabel("stage")
        ax.set_ylabel("matches (%)")
        ax.set_ylim(0, 100)
    handles = [plt.Rectangle((0, 0), 1, 1, color=COLOURS[o]) for o in OUTCOMES]
    fig.legend(handles, OUTCOMES, loc="upper center", ncol=len(OUTCOMES), fontsize=8)
    fig.tight_layout(rect=(0, 0, 1, 0.92))
    fig.savefig(out / "endings.png", dpi=DPI)
    plt.close(fig)
    return "endings.png"


def seconds_grid(ms, key):
    """Per whole second of the match, the values of key's samples across matches."""
    at = defaultdict(list)
    for m in ms:
        for t, v in m.get(key) or []:
            at[int(t)].append(v)
    return sorted(at), at


def plot_rank_time(matches, out):
    ms = [m for m in matches if pilot(m) == main_pilot(matches)]
    if not any(m.get("rankOverTime") for m in ms):
        return None
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 4))
    stages = by(ms, lambda m: stage_bin(m["stage"]))
    cmap = plt.get_cmap("viridis")
    for i, s in enumerate(sorted(stages)):
        ts, at = seconds_grid(stages[s], "rankOverTime")
        if not ts:
            continue
        first = [100 * sum(r == 1 for r in at[t]) / len(at[t]) for t in ts]
        a.plot(ts, first, color=cmap(i / max(len(stages) - 1, 1)), label=f"stage {stage_label(s)}")
    a.set_xlabel("seconds into the match")
    a.set_ylabel("matches with the player first (%)")
    a.set_ylim(-5, 105)
    a.set_title("Rank over the match: how often the player leads")
    a.legend(fontsize=6, ncol=2)
    xs = sorted(stages)
    means = [statistics.fmean(m.get("leadChanges", 0) for m in stages[s]) for s in xs]
    b.bar([stage_label(s) for s in xs], means, color="#0ea5e9")
    b.set_xlabel("stage")
    b.set_ylabel("lead changes per match (mean)")
    b.set_title("How often first place changed hands")
    return save(fig, out, "rank_time.png")


def plot_scores(matches, out):
    ms = [m for m in matches if pilot(m) == main_pilot(matches)]
    groups = by(ms, lambda m: stage_bin(m["stage"]))
    # A few stages a figure, so the bands stay apart: up to four groups of stages.
    picked = sorted(groups)
    if len(picked) > 4:
        step = (len(picked) - 1) / 3
        picked = sorted({picked[round(i * step)] for i in range(4)})
    fig, ax = plt.subplots(figsize=(11, 4))
    cmap = plt.get_cmap("plasma")
    for i, s in enumerate(picked):
        ts, at = seconds_grid(groups[s], "scoreOverTime")
        ts = [t for t in ts if len(at[t]) >= max(2, len(groups[s]) // 4)]
        if not ts:
            continue
        q = [statistics.quantiles(at[t], n=4) if len(at[t]) > 1 else [at[t][0]] * 3 for t in ts]
        colour = cmap(i / max(len(picked) - 1, 1) * 0.85)
        ax.plot(ts, [x[1] for x in q], color=colour,
                label=f"stage {stage_label(s)} ({len(groups[s])} matches)")
        ax.fill_between(ts, [x[0] for x in q], [x[2] for x in q], color=colour, alpha=0.2)
    ax.set_xlabel("seconds into the match")
    ax.set_ylabel("player's score (median, quartiles)")
    ax.set_title("Score over the match")
    ax.legend(fontsize=8)
    ax.grid(alpha=0.3)
    return save(fig, out, "scores.png")


def series_of(matches):
    """The main pilot's matches in the order played, when they are one series."""
    ms = [m for m in matches if pilot(m) == main_pilot(matches)]
    return sorted(ms, key=lambda m: m.get("match", 0))


def unlocks(ms):
    """Per character bought or unlocked in the series: the match that first had it."""
    seen, first = None, {}
    for m in ms:
        now = set(m.get("unlocked") or [])
        if seen is None:
            seen = set(now)  # owned before the series began
        for c in sorted(now - seen):
            first.setdefault(c, m.get("match"))
        seen |= now
    return first


def plot_coins(matches, out):
    ms = series_of(matches)
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 4))
    total, running = 0, []
    for m in ms:
        total += int(m.get("coins", 0))
        running.append(total)
    a.plot(range(1, len(ms) + 1), running, color="#ca8a04", label="coins earned, in all")
    for c, at in unlocks(ms).items():
        a.axvline(at, color="#a16207", linewidth=0.8, linestyle=":")
        a.text(at, total * 0.02, f" #{c}", rotation=90, fontsize=7, color="#a16207")
    prices = [m.get("price") for m in ms if m.get("price")]
    if prices:
        a.axhline(prices[0], color="#92400e", linestyle="--", linewidth=1,
                  label=f"a character's price ({prices[0]})")
    a.set_xlabel("match")
    a.set_ylabel("coins")
    a.set_title("Coins over the series (dotted: a character unlocked)")
    a.legend(fontsize=8)
    stages = by(ms, lambda m: stage_bin(m["stage"]))
    xs = sorted(stages)
    b.bar([stage_label(s) for s in xs],
          [statistics.fmean(int(m.get("coins", 0)) for m in stages[s]) for s in xs],
          color="#eab308")
    b.set_xlabel("stage")
    b.set_ylabel("coins per match (mean)")
    b.set_title("Coins a match brings in")
    return save(fig, out, "coins.png")


def plot_rivals(matches, out):
    if not any("rivalSpeed" in m for m in matches):
        return None
    ms = [m for m in matches if pilot(m) == main_pilot(matches)]
    stages = by(ms, lambda m: stage_bin(m["stage"]))
    xs = sorted(stages)
    labels = [stage_label(s) for s in xs]
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 4))

    def mean(s, key):
        vals = [m[key] for m in stages[s] if isinstance(m.get(key), (int, float))]
        return statistics.fmean(vals) if vals else 0

    a.plot(labels, [mean(s, "rivalBaseSpeed") for s in xs], marker="o", label="base speed")
    a.plot(labels, [mean(s, "rivalSpeed") for s in xs], marker="s", label="running speed")
    a.set_xlabel("stage")
    a.set_ylabel("units a second (mean over the match)")
    a.set_title("Rivals' speed")
    a.legend(fontsize=8)
    a.grid(alpha=0.3)
    w = 0.4
    idx = range(len(xs))
    b.bar([i - w / 2 for i in idx], [mean(s, "rivalAteRival") for s in xs], w,
          label="rivals eaten by rivals", color="#9333ea")
    b.bar([i + w / 2 for i in idx],
          [100 * sum(outcome(m) == "eaten" for m in stages[s]) / len(stages[s]) for s in xs], w,
          label="player eaten (% of matches)", color="#dc2626")
    b.set_xticks(list(idx), labels)
    b.set_xlabel("stage")
    b.set_title("Rivals' eats per match")
    b.legend(fontsize=8)
    return save(fig, out, "rivals.png")


def plot_soak(matches, out):
    ms = series_of(matches)
    if not any(m.get("rssKB") for m in ms):
        return None
    fig, (a, b) = plt.subplots(1, 2, figsize=(12, 3.6))
    xs = range(1, len(ms) + 1)
    a.plot(xs, [float(m.get("wall", 0)) for m in ms], ".", markersize=3, color="#0f766e")
    a.set_xlabel("match")
    a.set_ylabel("wall time (s)")
    a.set_title("Wall time per match")
    b.plot(xs, [int(m.get("rssKB", 0)) / 1024 for m in ms], color="#7c3aed")
    b.set_xlabel("match")
    b.set_ylabel("resident memory (MiB)")
    b.set_ylim(bottom=0)
    b.set_title("Memory at each match's end")
    return save(fig, out, "soak.png")


def stage_table(matches):
    rows = []
    for (who, s), ms in sorted(by(matches, lambda m: (pilot(m), stage_bin(m["stage"]))).items(),
                               key=lambda kv: (kv[0][0] != main_pilot(matches), kv[0])):
        n = len(ms)
        k = sum(won(m) for m in ms)
        lo, hi = wilson(k, n)
        ends = Counter(outcome(m) for m in ms)
        cells = [who, stage_label(s), n, f"{100 * k / n:.0f} %", f"{100 * lo:.0f}-{100 * hi:.0f} %"]
        cells += [ends[o] for o in OUTCOMES[1:5]]
        cells.append(f"{statistics.fmean(m.get('leadChanges', 0) for m in ms):.1f}")
        rows.append("<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in cells) + "</tr>")
    head = ["pilot", "stage", "matches", "won", "95 % interval"] + OUTCOMES[1:5] + ["lead changes"]
    return ("<table><tr>" + "".join(f"<th>{h}</th>" for h in head) + "</tr>" + "".join(rows) +
            "</table>")


def soak_text(ms):
    walls = [float(m.get("wall", 0)) for m in ms]
    rss = [int(m.get("rssKB", 0)) for m in ms if m.get("rssKB")]
    if not walls or not rss:
        return ""
    at = lambda i: rss[min(i, len(rss)) - 1]  # noqa: E731
    return (f"<p>Wall time per match: mean {statistics.fmean(walls):.2f} s, median "
            f"{statistics.median(walls):.2f} s, longest {max(walls):.2f} s; "
            f"{sum(walls):.0f} s in all. Resident memory after match 10: {at(10)} KiB, after "
            f"match {len(rss)}: {rss[-1]} KiB, most {max(rss)} KiB.</p>")


def unlock_text(ms):
    first = unlocks(ms)
    if not first:
        return "<p>No character was unlocked in the series (play it with --shopper).</p>"
    cells = "".join(f"<tr><td>#{c}</td><td>{at}</td></tr>" for c, at in sorted(first.items()))
    return ("<table><tr><th>character</th><th>unlocked in match</th></tr>" + cells +
            "</table>")


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    out, reports = Path(argv[-1]), [Path(p) for p in argv[1:-1]]
    matches, bad = [], 0
    for report in reports:
        try:
            ms, b = read_report(report)
        except OSError as e:
            print(f"balance_report: cannot read {report}: {e.strerror}", file=sys.stderr)
            return 1
        matches += ms
        bad += b
    if not matches:
        print(f"balance_report: {', '.join(map(str, reports))} hold no matches", file=sys.stderr)
        return 1
    out.mkdir(parents=True, exist_ok=True)
    plots = [("Win rate and rank by stage", plot_wins(matches, out)),
             ("How matches ended, by stage", plot_endings(matches, out)),
             ("Rank over the match and lead changes", plot_rank_time(matches, out)),
             ("Score over the match", plot_scores(matches, out)),
             ("Coins and characters", plot_coins(matches, out)),
             ("Rivals", plot_rivals(matches, out)),
             ("Soak: wall time and memory", plot_soak(matches, out))]
    ms = series_of(matches)
    counts = Counter(pilot(m) for m in matches)
    sources = ", ".join(f"<code>{html.escape(r.name)}</code>" for r in reports)
    links = " · ".join(f'<a href="#{p}">{html.escape(t)}</a>' for t, p in plots if p)
    sections = "".join(f'<h2 id="{p}">{html.escape(t)}</h2><a href="{p}"><img src="{p}"></a>'
                       for t, p in plots if p)
    page = f"""<!doctype html>
<meta charset="utf-8"><title>Chomp balance report</title>
<style>body{{font-family:sans-serif;max-width:1000px;margin:2em auto}}img{{max-width:100%}}
table{{border-collapse:collapse;font-size:90%}}td,th{{border:1px solid #ccc;padding:2px 8px}}</style>
<h1>Balance report</h1>
<p>{len(matches)} matches from {sources} ({bad} unreadable lines skipped):
{", ".join(f"{n} {html.escape(p)}" for p, n in counts.most_common())}. Stages count from 0
(stage 0 is "Level 1"); stages from 20 on play the same rules and show as "20+". A match is
won when the game says "Level Complete".</p>
<p>{links}</p>
<h2>By stage</h2>{stage_table(matches)}
<h2>Matches to unlock each character ({html.escape(main_pilot(matches))})</h2>{unlock_text(ms)}
<h2>Soak</h2>{soak_text(ms)}
{sections}
"""
    (out / "index.html").write_text(page, encoding="utf-8")
    print(f"balance_report: {out / 'index.html'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
