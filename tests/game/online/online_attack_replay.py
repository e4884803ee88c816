#!/usr/bin/env python3
"""The recorded online attack played by the executable against a published army.

    online_attack_replay.py <path to ironfield> [<screenshot.png> <frames>]

A data folder gets one other player's published army in its embedded online store and one attack
potion for the player; then the recording (assets/recordings/OnlineBattle-attack.txt) signs a
guest in, attacks that army, uses the potion and wins. The run must end with a victory paying the
army's gem value, the army's "DefeseLost" one higher and nothing else of it changed, the player's
own document holding the potion count left (0), and nothing kept unsent. With a screenshot path,
the recording instead runs offscreen for that many frames and saves the picture. Exits 1 on the
first check that fails.
"""

import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
RECORDING = os.path.join(ROOT, "assets", "recordings", "OnlineBattle-attack.txt")
OUTCOME = re.compile(r"^outcome victory, gems paid (\d+), level 0, playerGems (\d+)$")

OPPONENT = "IronWolvesOpponent01"
# Two rows of peasants at level 0 across the front of the defense and shield bearers at level 3
# behind them.
ARMY = [-1] * 144
for cell in list(range(2, 10)) + list(range(14, 22)):
    ARMY[cell] = 0
for cell in range(26, 30):
    ARMY[cell] = 4
LEVELS = [0, 0, 0, 0, 3] + [0] * 7
DOCUMENT = {"uid": OPPONENT, "ArmyName": "Iron Wolves", "ArmyLevel": 12, "DefeseWin": 2,
            "DefeseLost": 0, "ArmyAtkCell": 40, "ArmyDefCell": 400, "TroopsLevels": LEVELS,
            "ArmyArray": ARMY, "userLevels": 3, "userGems": 10, "atkPotions": 0, "defPotions": 0}


def fail(message):
    print("online attack replay: " + message)
    sys.exit(1)


def run(game, data_dir, *args):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("IRONFIELD_PREFS", None)
    command = [game, "--data-dir", data_dir, *args]
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        fail(f"{' '.join(command)} exited with {result.returncode}:\n{result.stderr[-3000:]}")
    return result.stdout.strip().splitlines()


def document(data_dir, doc_id):
    with sqlite3.connect(os.path.join(data_dir, "online.sqlite")) as db:
        row = db.execute("select fields from documents where collection = 'armys' and id = ?",
                         (doc_id,)).fetchone()
    return json.loads(row[0]) if row else None


def prefs(data_dir):
    with sqlite3.connect(os.path.join(data_dir, "prefs.sqlite")) as db:
        return dict(db.execute("select key, value from prefs"))


def prepare(game, data_dir):
    # A first short run makes the data folder's stores; then the other player's army and the
    # player's potion go in.
    run(game, data_dir, "--headless", "--scene", "OnlineMenu", "--frames", "2")
    with sqlite3.connect(os.path.join(data_dir, "online.sqlite")) as db:
        db.execute("insert into documents(collection, id, owner, fields) values('armys', ?, ?, ?)",
                   (OPPONENT, OPPONENT, json.dumps(DOCUMENT)))
    with sqlite3.connect(os.path.join(data_dir, "prefs.sqlite")) as db:
        db.execute("insert or replace into prefs(key, type, value) values('atkPotions', 0, 1)")


def main():
    if len(sys.argv) not in (2, 4):
        fail("usage: online_attack_replay.py <path to ironfield> [<screenshot.png> <frames>]")
    game = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ironfield-online-attack-") as data_dir:
        prepare(game, data_dir)
        if len(sys.argv) == 4:
            run(game, data_dir, "--offscreen", "--replay", RECORDING, "--frames", sys.argv[3],
                "--screenshot", os.path.abspath(sys.argv[2]))
            print("online attack replay: wrote " + sys.argv[2])
            return
        lines = run(game, data_dir, "--headless", "--replay", RECORDING)
        match = next((m for m in map(OUTCOME.match, lines) if m), None)
        if not match:
            fail(f"no victory line: {lines[-3:]}")
        gems = int(match.group(1))
        if gems <= 0 or int(match.group(2)) != gems:
            fail(f"gems paid {gems}, held {match.group(2)}")
        after = document(data_dir, OPPONENT)
        if after != dict(DOCUMENT, DefeseLost=1):
            changed = {k: (DOCUMENT.get(k), after.get(k)) for k in set(DOCUMENT) | set(after or {})
                       if DOCUMENT.get(k) != (after or {}).get(k)}
            fail(f"the opponent's document changed otherwise: {changed}")
        stored = prefs(data_dir)
        own = document(data_dir, stored.get("UserId", ""))
        if not own or own.get("atkPotions") != 0 or stored.get("atkPotions") != 0:
            fail(f"the potion: stored {stored.get('atkPotions')}, own document {own}")
        if stored.get("pendingWrites"):
            fail(f"writes kept unsent: {stored['pendingWrites']}")
    print(f"online attack replay: ok, {gems} gems")


if __name__ == "__main__":
    main()
