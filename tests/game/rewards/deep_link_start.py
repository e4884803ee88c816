#!/usr/bin/env python3
"""Deep links through the executable: a link that starts the game opens the Halloween castle, a
second start hands its link to the game already running (through the socket named by
IRONFIELD_LINK_SOCKET) and ends, and a link that is not the game's is refused. The link comes
with --open-url or as the positional argument the desktop entry passes (Exec=ironfield %u), which
also takes a saved replay as a path or a file:// URL.

    deep_link_start.py <path to ironfield>

Exits 1 with a message on the first check that fails.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

CASTLE = "ironfield://open?CastleHallowen"
REPLAY = "assets/recordings/Desert-level-1.txt"  # a recording of the Desert scene


def fail(message):
    print("deep link start: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def scene_of(dump):
    with open(dump) as f:
        return json.load(f)["scene"]


def main():
    game = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy",
                   IRONFIELD_LINK_SOCKET=os.path.join(work, "ironfield.sock"))
        env.pop("IRONFIELD_PREFS", None)

        def start(name, *args, frames=60):
            dump = os.path.join(work, name + ".json")
            command = [game, "--headless", "--frames", str(frames), "--data-dir",
                       os.path.join(work, name), "--dump-scene", dump, *args]
            return command, dump

        # A link that starts the game, in exact and in other letter case, in both forms.
        for args, expected in [(["--open-url", CASTLE], "CastleHallowen"),
                               ([CASTLE], "CastleHallowen"),
                               (["--open-url", CASTLE.lower()], "Menu")]:
            command, dump = start("launch", *args)
            result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300)
            check(result.returncode == 0, f"{args} at launch exited with {result.returncode}: "
                  + result.stderr[-1500:])
            check(scene_of(dump) == expected, f"{args} at launch ends in {scene_of(dump)}")

        # Not a link of the game, not a replay here, two links, or a link steering a replay: refused
        # before anything starts.
        for args in [["--open-url", "https://example.org/?CastleHallowen"],
                     ["--open-url", "ironfield://" + "a" * 600],
                     ["https://example.org/?CastleHallowen"],
                     ["ironfield://open?Castle\x7fHallowen"],
                     ["file://elsewhere/replay.ironfield-replay"],
                     ["file:///no/such/replay.ironfield-replay"],
                     ["file:///tmp/bad%2"],
                     ["--open-url", CASTLE, CASTLE],
                     ["--replay", REPLAY, "--open-url", CASTLE]]:
            command, dump = start("refused", *args)
            result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
            check(result.returncode == 2, f"{[a[:40] for a in args]} was not refused "
                  f"({result.returncode}): " + result.stderr[-500:])
            check(not os.path.exists(dump), f"{[a[:40] for a in args]} ran a game")

        # A saved replay is still watched, given as a path or as the desktop's file:// URL.
        replay = os.path.join(work, "my replay.ironfield-replay")
        shutil.copy(REPLAY, replay)
        for target in [replay, "file://" + urllib.parse.quote(replay)]:
            command, dump = start("watched", "--offscreen", target, frames=5)
            command.remove("--headless")
            result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300)
            check(result.returncode == 0, f"{target} exited with {result.returncode}: "
                  + result.stderr[-1500:])
            check(scene_of(dump) == "Desert", f"{target} plays {scene_of(dump)}, not its scene")

        # A running game takes the link of a second start.
        command, dump = start("running", frames=3000)
        running = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        try:
            deadline = time.time() + 60
            while not os.path.exists(env["IRONFIELD_LINK_SOCKET"]):
                check(running.poll() is None, "the running game ended before it listened")
                check(time.time() < deadline, "the running game never listened for links")
                time.sleep(0.05)
            second, second_dump = start("second", CASTLE)
            result = subprocess.run(second, env=env, capture_output=True, text=True, timeout=60)
            check(result.returncode == 0 and "The running game opens" in result.stdout,
                  f"the second start did not hand its link over ({result.returncode}): "
                  + result.stdout[-500:] + result.stderr[-500:])
            check(not os.path.exists(second_dump), "the second start ran a game of its own")
            out, err = running.communicate(timeout=600)
        finally:
            if running.poll() is None:
                running.kill()
                running.wait()
        check(running.returncode == 0, f"the running game exited with {running.returncode}: "
              + err[-1500:])
        check(scene_of(dump) == "CastleHallowen",
              f"the running game ends in {scene_of(dump)}, not the castle")
        check(not os.path.exists(env["IRONFIELD_LINK_SOCKET"]), "the socket outlived the game")
    print("deep link start: ok")


if __name__ == "__main__":
    main()
