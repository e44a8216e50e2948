#!/usr/bin/env python3
"""Seeds for the fuzz targets, made from the real files.

    fuzz/corpus.py TARGET OUT_DIR [CHOMP_BINARY]

scene:    the scene files, every template (a template is a one-object scene), the test
          fixtures, and the game scene cut into pieces of a few kilobytes: each piece keeps
          the camera, manager, player and interface and one slice of the arena, so that a
          mutation costs little and still reaches a whole match.
template: every template file and the test templates.
store:    stores written by the program itself (`chomp prefs`), plus an empty file.
input:    the input scripts of the tests.
replay:   two short matches recorded by the program.
settings: settings and services files as the game writes and documents them.
services: message files, remote values and stored reminders as the local services write them.
picture:  the small pictures of the assets.
dict:     OUT_DIR is a file: a libFuzzer dictionary of every key and type name in the real
          files, with numbers at the edges of what the loader takes.
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
PIECE = 8000  # bytes of arena per piece of the game scene


def templates():
    for p in sorted((ASSETS / "resources").rglob("*.json")):
        if not p.name.endswith(".material.json"):
            yield p
    yield from sorted((ROOT / "tests" / "data").rglob("resources/**/*.json"))


def scene_fixtures():
    for p in sorted((ROOT / "tests" / "data").rglob("*.json")):
        try:
            doc = json.loads(p.read_text())
        except ValueError:
            continue
        if isinstance(doc, dict) and "objects" in doc:
            yield p


def game_pieces():
    doc = json.loads((ASSETS / "scenes" / "game.json").read_text())
    rest = [o for o in doc["objects"] if o["name"] != "Arena"]
    arena = next(o for o in doc["objects"] if o["name"] == "Arena")
    for group in arena["children"]:
        kids, size, batch = group.get("children", []), 0, []
        slices = []
        for k in kids:
            batch.append(k)
            size += len(json.dumps(k))
            if size >= PIECE:
                slices.append(batch)
                batch, size = [], 0
        if batch or not slices:
            slices.append(batch)
        for part in slices:
            g = dict(group, children=part) if "children" in group else group
            yield {"objects": rest + [dict(arena, children=[g])]}


# Written as libFuzzer dictionary entries (\\ for a backslash, \xNN for a byte).
EDGES = [r'"0"', r'"-0"', r'"1e38"', r'"3.5e38"', r'"1e39"', r'"1e308"', r'"1e309"',
         r'"-1e309"', r'"1e-45"', r'"1e-320"', r'"2147483647"', r'"2147483648"',
         r'"-2147483649"', r'"4294967295"', r'"18446744073709551615"', r'"1e15"', r'"1e19"',
         r'"-1"', r'"null"', r'"true"', r'"\\u0000"', r'"\\ud800"', r'"\xff"', r'"\xc3\x28"',
         r'"\"children\": [{\"name\": \"a\"}]"']


def write_dict(out):
    words = set()

    def walk(v):
        if isinstance(v, dict):
            for k, x in v.items():
                words.add(k)
                if k == "type" and isinstance(x, str):
                    words.add(x)
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    for p in list((ASSETS / "scenes").glob("*.json")) + list(templates()):
        walk(json.loads(p.read_text()))
    lines = ['"\\"%s\\""' % w for w in sorted(words) if w.isprintable() and '"' not in w]
    lines += EDGES
    out.write_text("\n".join(lines) + "\n")


def main():
    target, out = sys.argv[1], pathlib.Path(sys.argv[2])
    if target == "dict":
        return write_dict(out)
    out.mkdir(parents=True, exist_ok=True)
    n = 0

    def put(name, data):
        nonlocal n
        (out / f"seed-{n:04d}-{name}").write_bytes(data)
        n += 1

    if target == "scene":
        for p in sorted((ASSETS / "scenes").glob("*.json")):
            if p.name != "game.json":
                put(p.name, p.read_bytes())
        for p in list(templates()) + list(scene_fixtures()):
            put(p.name, p.read_bytes())
        for i, piece in enumerate(game_pieces()):
            put(f"game-{i}.json", json.dumps(piece, indent=1).encode())
    elif target == "template":
        for p in templates():
            put(p.name, p.read_bytes())
    elif target == "store":
        chomp = sys.argv[3]
        put("empty.db", b"")
        edits = [
            [],
            [["set-int", "bestScore", "1200"], ["set-int", "CurrentLevel", "3"]],
            [["set-string", "yourName", "Shark"], ["set-int", "CoinGame", "-7"],
             ["set-string", "bestScore", "same key, other kind"]],
        ]
        for i, batch in enumerate(edits):
            with tempfile.TemporaryDirectory() as d:
                for e in batch or [["list"]]:
                    subprocess.run([chomp, "prefs", "--data-dir", d] + e, check=True,
                                   stdout=subprocess.DEVNULL)
                put(f"prefs-{i}.db", (pathlib.Path(d) / "prefs.db").read_bytes())
    elif target == "input":
        for p in sorted((ROOT / "tests").rglob("*.json")):
            if p.read_bytes().lstrip().startswith(b"[") and b'"at"' in p.read_bytes():
                put(p.name, p.read_bytes())
        put("steps.json", b'[{"at": 0.5, "tap": "Canvas/Start"}, {"at": 1, "touch": "begin", '
            b'"x": 540, "y": 960}, {"at": 1.2, "touch": "end", "x": 600, "y": 900}, '
            b'{"at": 2, "key": "Escape"}, {"at": 3, "text": "Zo\u00eb"}]')
    elif target == "replay":
        chomp = sys.argv[3]
        for args in (["--autopilot", "--seconds", "4"], ["--seconds", "1"]):
            with tempfile.TemporaryDirectory() as d:
                f = pathlib.Path(d) / "m.chrp"
                subprocess.run([chomp, "--headless", "--scene", "game", "--data-dir", d,
                                "--record", str(f)] + args, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                put(f"match-{args[-1]}.chrp", f.read_bytes())
    elif target == "settings":
        put("settings.json", b'{"sound": false, "msaa": "2x"}\n')
        put("services.json", b'{"desktopNotifications": false, "remoteConfigFile": "r.json", '
            b'"fetchesPerHour": 5}\n')
    elif target == "services":
        put("message.json", b'{"from": "/topics/all", "messageId": "m1", "data": {"k": "v"}, '
            b'"notification": {"title": "Hi", "body": "There"}}')
        put("remote.json", b'{"speed": 1.5, "name": "shark", "on": true, "n": 3}')
        put("reminder.json", b'{"channel": "channel_id", "title": "ZZZZZZ!", "text": "hungry", '
            b'"fireTimeMs": 1767225600000, "smallIcon": "s", "largeIcon": "l"}')
        put("channel.json", b'{"name": "Default", "importance": "high", "description": "d"}')
    elif target == "picture":
        for p in sorted(ASSETS.rglob("*.png")):
            if p.stat().st_size <= 16384:
                put(p.name, p.read_bytes())
    else:
        sys.exit(f"unknown target {target}")


main()
