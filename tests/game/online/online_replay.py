#!/usr/bin/env python3
"""The guest sign-in recording played by the executable, then a restart on the same data folder.

    online_replay.py <path to ironfield>

The recording (assets/recordings/OnlineMenu-guest.txt) signs a guest in on the online menu and
reaches the armies screen. The run must end with the stored account as its last line; a second
run on the same data folder starts signed in (the kept session) with the same account, and the
stored account id and army name match the session. Exits 1 on the first check that fails.
"""

import os
import re
import sqlite3
import stat
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
RECORDING = os.path.join(ROOT, "assets", "recordings", "OnlineMenu-guest.txt")
LINE = re.compile(r"^online UserId ([A-Za-z0-9]{20}), userName (\S+)$")


def fail(message):
    print("online replay: " + message)
    sys.exit(1)


def run(game, data_dir, *args):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("IRONFIELD_PREFS", None)
    command = [game, "--headless", "--data-dir", data_dir, *args]
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        fail(f"{' '.join(command)} exited with {result.returncode}:\n{result.stderr[-2000:]}")
    lines = result.stdout.strip().splitlines()
    match = LINE.match(lines[-1]) if lines else None
    if not match:
        fail(f"the last line is not the stored account: {lines[-1:] or 'nothing printed'}")
    return match.group(1), match.group(2)


def main():
    if len(sys.argv) != 2:
        fail("usage: online_replay.py <path to ironfield>")
    game = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="ironfield-online-replay-") as data_dir:
        user_id, name = run(game, data_dir, "--replay", RECORDING)
        with sqlite3.connect(os.path.join(data_dir, "prefs.sqlite")) as db:
            stored = dict(db.execute("select key, value from prefs where key in ('UserId', 'userName')"))
        if stored != {"UserId": user_id, "userName": name}:
            fail(f"stored {stored}, printed {user_id} {name}")
        session = os.path.join(data_dir, "session.json")
        if stat.S_IMODE(os.stat(session).st_mode) != 0o600:
            fail("the kept session is readable by others")
        again = run(game, data_dir, "--scene", "OnlineMenu", "--frames", "30")
        if again != (user_id, name):
            fail(f"after a restart {again}, before {(user_id, name)}")
    print("online replay: ok")


if __name__ == "__main__":
    main()
