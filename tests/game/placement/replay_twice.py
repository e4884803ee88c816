#!/usr/bin/env python3
"""A recorded playthrough replayed twice on fresh progress gives the same run.

    replay_twice.py <path to ironfield> <recording>

Both runs must print the same outcome line and end in the same scene, object for object and field
for field (the --dump-scene files are compared whole). Exits 1 naming the first difference.
"""

import json
import os
import subprocess
import sys
import tempfile


def fail(message):
    print("replay twice: " + message)
    sys.exit(1)


def replay(game, recording, work, name):
    data = os.path.join(work, name)
    dump = os.path.join(work, name + ".json")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("IRONFIELD_PREFS", None)
    command = [game, "--replay", recording, "--data-dir", data, "--dump-scene", dump]
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        fail(f"{' '.join(command)} exited with {result.returncode}:\n" + result.stdout[-2000:]
             + result.stderr[-2000:])
    outcome = [line for line in result.stdout.splitlines() if line.startswith("outcome ")]
    if not outcome:
        fail(f"{' '.join(command)} printed no outcome line")
    with open(dump) as f:
        return outcome[-1], json.load(f)


def first_difference(a, b, path=""):
    if type(a) is not type(b):
        return path or "/"
    if isinstance(a, dict):
        for key in sorted(set(a) | set(b)):
            if key not in a or key not in b:
                return f"{path}/{key}"
            found = first_difference(a[key], b[key], f"{path}/{key}")
            if found:
                return found
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return f"{path} (length {len(a)} then {len(b)})"
        for i, (x, y) in enumerate(zip(a, b)):
            label = x.get("path", i) if isinstance(x, dict) else i
            found = first_difference(x, y, f"{path}[{label}]")
            if found:
                return found
        return None
    return None if a == b else f"{path}: {a} then {b}"


def main():
    if len(sys.argv) != 3:
        fail("usage: replay_twice.py <path to ironfield> <recording>")
    game, recording = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        first, first_scene = replay(game, recording, work, "first")
        second, second_scene = replay(game, recording, work, "second")
    if first != second:
        fail(f"'{first}' then '{second}'")
    difference = first_difference(first_scene, second_scene)
    if difference:
        fail("the scenes differ at " + difference)
    print(f"replay twice: {first}, the same scene both times")


if __name__ == "__main__":
    main()
