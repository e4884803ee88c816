#!/usr/bin/env python3
"""The campaign as a whole, played by the executable from a recording, then a restart.

    campaign_loop.py <path to ironfield>

Run 1 (tests/game/menu/recordings/campaign-loop.txt, fresh progress): menu -> level 1 -> victory ->
reward ad -> next level -> menu -> one Swordsman level bought -> level 1 again with a Swordsman
placed. Run 2 starts the executable again on the same progress and opens the menu. Exits 1 with a
message on the first check that fails.
"""

import json
import os
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
RECORDING = os.path.join(ROOT, "tests", "game", "menu", "recordings", "campaign-loop.txt")
# Frames of the recording by which level 2 has been opened.
LEVEL_TWO_FRAME = 1500
LEVEL_SCALE = 1 + 1 / 25  # a troop at level 1


def fail(message):
    print("campaign loop: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def run(game, data_dir, dump, *args):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("IRONFIELD_PREFS", None)
    command = [game, "--headless", "--data-dir", data_dir, "--dump-scene", dump, *args]
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600)
    check(result.returncode == 0, f"{' '.join(command)} exited with {result.returncode}:\n"
          + result.stdout[-2000:] + result.stderr[-2000:])
    with open(dump) as f:
        return json.load(f)


def prefs(data_dir):
    with sqlite3.connect(os.path.join(data_dir, "prefs.sqlite")) as db:
        return {key: value for key, _, value in db.execute("select * from prefs")}


def objects(dump):
    return {o["path"]: o for o in dump["objects"]}


def component(o, kind):
    for c in o["components"]:
        if c["type"] == kind:
            return c
    fail(f"{o['path']} has no {kind}")


def text_of(scene, path):
    check(path in scene, f"no object {path} in the scene")
    return component(scene[path], "Text")["text"]


def prefab_stats(name):
    with open(os.path.join(ROOT, "assets", "prefabs", "units", name + ".prefab.json")) as f:
        prefab = json.load(f)
    unit = next(c for c in prefab["components"] if c["type"] == "Unit")
    agent = next(c for c in prefab["components"] if c["type"] == "NavMeshAgent")
    return unit["lives"], unit["damage"], agent["speed"]


def main():
    if len(sys.argv) != 2:
        fail("usage: campaign_loop.py <path to ironfield>")
    game = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "progress")
        dump = os.path.join(work, "scene.json")

        # Level 2, opened from the end panel of level 1.
        scene = objects(run(game, os.path.join(work, "first"), dump, "--replay", RECORDING,
                            "--frames", str(LEVEL_TWO_FRAME)))
        check(text_of(scene, "Canvas/Level Info") == "Level 2 - Desert",
              "the next level is not level 2: " + text_of(scene, "Canvas/Level Info"))

        # The whole recording: level 1 again with a levelled Swordsman.
        scene = objects(run(game, data, dump, "--replay", RECORDING))
        stored = prefs(data)
        check(stored.get("level") == 1, f"progress level {stored.get('level')}, expected 1")
        check(stored.get("unitLevel1") == 1, f"Swordsman level {stored.get('unitLevel1')}")
        # A win pays 25 to 39 gems and its ad twice as much again; the level cost 40.
        gems = stored.get("playerGems")
        check(gems is not None and 3 * 25 - 40 <= gems <= 3 * 39 - 40 and (gems + 40) % 3 == 0,
              f"{gems} gems left after a win, its ad and a 40-gem level")
        check(text_of(scene, "Canvas/Level Info") == "Level 1 - Desert", "not back in level 1")
        lives, damage, speed = prefab_stats("Swordsman")
        swordsman = scene.get("Swordsman(Clone)")
        check(swordsman is not None, "no Swordsman placed in the replayed level")
        unit = component(swordsman, "Unit")
        agent = component(swordsman, "NavMeshAgent")
        for label, shown, base in [("lives", unit["lives"], lives), ("damage", unit["damage"], damage),
                                   ("speed", agent["speed"], speed)]:
            check(abs(shown - base * LEVEL_SCALE) < 1e-4,
                  f"Swordsman {label} {shown}, expected {base} x {LEVEL_SCALE}")

        # A restart keeps gems, troop levels and progress.
        scene = objects(run(game, data, dump, "--scene", "Menu", "--frames", "120"))
        after = prefs(data)
        for key in ["level", "playerGems"] + [f"unitLevel{i}" for i in range(12)]:
            check(after.get(key) == stored.get(key),
                  f"the restart changed {key}: {stored.get(key)} -> {after.get(key)}")
        check(text_of(scene, "Canvas/Header/Gems/Count") == str(gems), "gem counter after restart")
        check(text_of(scene, "Canvas/Upgrade shop/Troops/1/LevelBadge/Level") == "L.1",
              "Swordsman's shop button after restart")
        pages = "Canvas/Level select/Pages/MenuLevelPage(Clone)/"
        for index, unlocked in [(0, True), (1, True), (2, False)]:
            button = component(scene[pages + str(index)], "Button")
            check(button["interactable"] == unlocked, f"level {index + 1} unlocked: {not unlocked}")
    print(f"campaign loop: won level 1, {gems} gems and a level-1 Swordsman kept across a restart")


if __name__ == "__main__":
    main()
