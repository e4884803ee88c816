#!/usr/bin/env python3
"""Retakes the armies screen shots in docs/screenshots with the game executable, offscreen, against
the embedded online services of a fresh data folder:

    python3 tools/content/online_screenshots.py build/test/app/ironfield

online-armies.png: a guest signs in and nobody else has published an army (the empty list).
online-opponents.png: eight other players' armies are in the store first, so the list shows its
first five and "1-5 of 8". Their names are fixed and the run fails if the guest was given one of
them: the player must never read a row as his own army.
"""
import json
import os
import pathlib
import sqlite3
import subprocess
import sys
import tempfile

from take_screenshots import OUT, clicks

OPPONENTS = ["Iron Wolves", "Red Ravens", "Stone Bears", "Gold Lions", "Ash Foxes", "Frost Hawks",
             "Oak Stags", "Black Boars"]


def army(index, name):
    level = 6 + 5 * index
    cells = [-1] * 144
    for cell in range(2, 10):
        cells[cell] = index % 4
    return {"uid": f"opponent{index:02d}", "ArmyName": name, "ArmyLevel": level,
            "DefeseWin": (index * 3) % 5, "DefeseLost": index % 3, "ArmyAtkCell": 350 + 55 * index,
            "ArmyDefCell": 3500 + 570 * index, "TroopsLevels": [index % 4] * 12, "ArmyArray": cells,
            "userLevels": index, "userGems": 10, "atkPotions": 0, "defPotions": 0}


def game(exe, data, *args):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")  # the GL driver's own leaks in a sanitized build
    env.pop("IRONFIELD_PREFS", None)
    subprocess.run([exe, "--data-dir", str(data), *args], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def shot(exe, name, opponents):
    with tempfile.TemporaryDirectory() as tmp:
        data = pathlib.Path(tmp) / "data"
        # A first short run makes the data folder's stores; the other players' armies go in next.
        game(exe, data, "--headless", "--scene", "OnlineMenu", "--frames", "2")
        with sqlite3.connect(data / "online.sqlite") as db:
            for index, opponent in enumerate(opponents):
                doc = army(index, opponent)
                db.execute("insert into documents(collection, id, owner, fields) values('armys', ?, ?, ?)",
                           (doc["uid"], doc["uid"], json.dumps(doc)))
        script, frames = clicks("OnlineMenu", ["Canvas/Login screen/Guest"], 240)
        rec = pathlib.Path(tmp) / "input.txt"
        rec.write_text(script)
        game(exe, data, "--offscreen", "--replay", str(rec), "--frames", str(frames), "--width", "1280",
             "--height", "720", "--screenshot", str(OUT / name))
        with sqlite3.connect(data / "prefs.sqlite") as db:
            player = dict(db.execute("select key, value from prefs")).get("userName", "")
        if not player or player in opponents:
            sys.exit(f"{name}: the guest is called {player!r}, next to the opponents {opponents}")
    print("wrote", name, "for", player)


def main():
    exe = os.path.abspath(sys.argv[1])
    shot(exe, "online-armies.png", [])
    shot(exe, "online-opponents.png", OPPONENTS)


if __name__ == "__main__":
    main()
