#!/usr/bin/python3
"""The balance tools on a small report made here: the win is the game's verdict, stages keep
their own numbers, intervals are right, and the page links every plot."""
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[2] / "tools"
sys.path.insert(0, str(TOOLS))
from balance_match import outcome, stage_label, wilson, won  # noqa: E402


def line(match, stage, **kw):
    m = {"seed": 1, "match": match, "stage": stage, "length": 45.0, "reason": "ENDTIME",
         "rank": 2, "complete": False, "score": 100, "coins": 50, "death": None,
         "wall": 0.5, "rssKB": 30000 + match, "pilot": "autopilot",
         "scoreOverTime": [[0, 0], [1, 10], [2, 30]], "rankOverTime": [[0, 3], [1, 2], [2, 1]],
         "leadChanges": 1, "unlocked": [0, 1], "price": 299, "rivalSpeed": 9.5,
         "rivalBaseSpeed": 10.0, "rivalAteRival": 2}
    m.update(kw)
    return m


class Verdicts(unittest.TestCase):
    def test_outcomes_follow_the_game(self):
        cases = [
            (line(1, 0, complete=True, rank=1), "won"),
            # First on points but the game said "Level Failed": not a win.
            (line(1, 0, rank=1, score=999), "outranked"),
            (line(1, 0, reason="DIE", death="rival"), "eaten"),
            (line(1, 0, reason="DIE", death="gunfire"), "shot"),
            (line(1, 0, reason="DIE", death="bomb"), "bomb"),
            (line(1, 0, reason="NONE"), "unfinished"),
        ]
        for m, want in cases:
            self.assertEqual(outcome(m), want, m)
        self.assertFalse(won(line(1, 0, rank=1)))

    def test_wilson_interval(self):
        lo, hi = wilson(0, 40)
        self.assertEqual(lo, 0.0)
        self.assertAlmostEqual(hi, 0.0876, places=3)
        lo, hi = wilson(20, 40)
        self.assertAlmostEqual(lo, 0.352, places=3)
        self.assertAlmostEqual(hi, 0.648, places=3)
        self.assertEqual(wilson(40, 40)[1], 1.0)
        self.assertEqual(stage_label(0), "0")
        self.assertEqual(stage_label(20), "20+")


class Report(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp())
        ms = [line(1, 0, complete=True, rank=1), line(2, 9), line(3, 10, reason="DIE",
              death="rival"), line(4, 11, unlocked=[0, 1, 2]), line(5, 25)]
        ms.append(dict(line(1, 0), pilot="idle"))
        self.report = self.dir / "r.jsonl"
        self.report.write_text("\n".join(json.dumps(m) for m in ms) + "\nnot json\n")

    def run_tool(self, *args):
        return subprocess.run([sys.executable, *map(str, args)], capture_output=True, text=True)

    def test_page_shows_each_stage_and_links_every_plot(self):
        out = self.dir / "out"
        r = self.run_tool(TOOLS / "balance_report.py", self.report, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("not a match line", r.stderr)
        page = (out / "index.html").read_text()
        for png in ("wins.png", "endings.png", "rank_time.png", "scores.png", "coins.png",
                    "soak.png", "rivals.png"):
            self.assertTrue((out / png).stat().st_size > 0, png)
            self.assertIn(f'src="{png}"', page)
        # Stages 9, 10 and 11 each have a row; 25 shows as 20+.
        for stage in ("9", "10", "11", "20+"):
            self.assertIn(f"<td>autopilot</td><td>{stage}</td>", page)
        self.assertIn("<td>idle</td><td>0</td>", page)
        self.assertIn("<tr><td>#2</td><td>4</td></tr>", page)  # unlocked in match 4

    def test_bad_input_is_an_error(self):
        r = self.run_tool(TOOLS / "balance_report.py", self.dir / "missing.jsonl", self.dir / "o")
        self.assertEqual(r.returncode, 1)
        self.assertIn("cannot read", r.stderr)
        empty = self.dir / "empty.jsonl"
        empty.write_text("\n")
        r = self.run_tool(TOOLS / "balance_report.py", empty, self.dir / "o")
        self.assertEqual(r.returncode, 1)

    def test_table_gives_intervals_per_pilot_and_stage(self):
        r = self.run_tool(TOOLS / "balance.py", "--table", self.report)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("| autopilot | 0 | 1/1 (100 %, 21-100) |", r.stdout)
        self.assertIn("| idle | 0 | 0/1 (0 %, 0-79) |", r.stdout)


if __name__ == "__main__":
    unittest.main()
