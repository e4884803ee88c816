#!/usr/bin/env python3
"""The campaign as a whole, played by the executable from a recording, then a restart.

    campaign_loop.py <path to ironfield>

The recording (tests/game/menu/recordings/campaign-loop.txt, fresh progress): menu -> level 1 ->
victory -> reward ad -> next level -> menu (through the settings menu) -> one Swordsman level bought
-> level 1 again with a Swordsman placed -> lost -> menu through the end panel, into the shop. It is
played cut at the frames the checks look at, then whole twice (the same input gives the same run);
last the executable starts again on the same progress and opens the menu. Exits 1 with a message
on the first check that fails.
"""

import json
import os
import sqlite3
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
RECORDING = os.path.join(ROOT, "tests", "game", "menu", "recordings", "campaign-loop.txt")
# Frames of the recording: level 2 has been opened; back in the menu from level 2, before the shop;
# level 1 again, the levelled Swordsman placed, before the battle.
LEVEL_TWO_FRAME = 1500
MENU_FRAME = 1690
REPLAY_FRAME = 2105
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
        document = json.load(f)
    document["outcome"] = [line for line in result.stdout.splitlines() if line.startswith("outcome ")]
    return document


# The rate popup keeps the wall-clock time of the first start: not part of what the input decides.
CLOCK_KEYS = {"TimeSinceStart", "TimeSinceOpen"}


def prefs(data_dir):
    with sqlite3.connect(os.path.join(data_dir, "prefs.sqlite")) as db:
        return {key: value for key, _, value in db.execute("select * from prefs")
                if key not in CLOCK_KEYS}


def objects(dump):
    return {o["path"]: o for o in dump["objects"]}


def component(o, kind):
    for c in o["components"]:
        if c["type"] == kind:
            return c
    fail(f"{o['path']} has no {kind}")


def shown(scene, path):
    check(path in scene, f"no object {path} in the scene")
    return scene[path]["active"]


def start_panel_shown(scene):
    # Hidden, the start panel has slid off screen to the left.
    rect = component(scene["Canvas/Start panel"], "RectTransform")
    return rect["anchoredPosition"][0] == 0 and shown(scene, "Canvas/Start panel")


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

        # Back in the menu through the settings menu's home button: the start panel, not the shop.
        document = run(game, os.path.join(work, "menu"), dump, "--replay", RECORDING,
                       "--frames", str(MENU_FRAME))
        check(document["scene"] == "Menu", f"in {document['scene']} instead of the menu")
        scene = objects(document)
        check(not shown(scene, "Canvas/Upgrade shop"), "the shop opened on a return by other means")
        check(start_panel_shown(scene), "the start panel is not shown")

        # Level 1 again with a levelled Swordsman.
        replay = os.path.join(work, "replay")
        scene = objects(run(game, replay, dump, "--replay", RECORDING,
                            "--frames", str(REPLAY_FRAME)))
        bought = prefs(replay)
        check(bought.get("level") == 1, f"progress level {bought.get('level')}, expected 1")
        check(bought.get("unitLevel1") == 1, f"Swordsman level {bought.get('unitLevel1')}")
        # A win pays 25 to 39 gems and its ad twice as much again; the level cost 40.
        gems = bought.get("playerGems")
        check(gems is not None and 3 * 25 - 40 <= gems <= 3 * 39 - 40 and (gems + 40) % 3 == 0,
              f"{gems} gems left after a win, its ad and a 40-gem level")
        check(text_of(scene, "Canvas/Level Info") == "Level 1 - Desert", "not back in level 1")
        lives, damage, speed = prefab_stats("Swordsman")
        swordsman = scene.get("Swordsman(Clone)")
        check(swordsman is not None, "no Swordsman placed in the replayed level")
        unit = component(swordsman, "Unit")
        agent = component(swordsman, "NavMeshAgent")
        for label, value, base in [("lives", unit["lives"], lives), ("damage", unit["damage"], damage),
                                   ("speed", agent["speed"], speed)]:
            check(abs(value - base * LEVEL_SCALE) < 1e-4,
                  f"Swordsman {label} {value}, expected {base} x {LEVEL_SCALE}")

        # The whole recording: after the battle the end panel's menu button lands in the shop.
        whole = run(game, data, dump, "--replay", RECORDING)
        stored = prefs(data)
        check(whole["scene"] == "Menu", f"in {whole['scene']} instead of the menu")
        scene = objects(whole)
        check(shown(scene, "Canvas/Upgrade shop"), "the shop is not open after the end panel's menu")
        check(not start_panel_shown(scene), "the start panel shows over the shop")
        gems = stored.get("playerGems")

        # The same input again gives the same run.
        again_data = os.path.join(work, "again")
        again = run(game, again_data, dump, "--replay", RECORDING)
        check(again["outcome"] == whole["outcome"] and again["outcome"],
              f"replayed twice: {whole['outcome']} then {again['outcome']}")
        check(prefs(again_data) == stored, f"replayed twice: {stored} then {prefs(again_data)}")

        # A restart keeps gems, troop levels and progress.
        scene = objects(run(game, data, dump, "--scene", "Menu", "--frames", "120"))
        after = prefs(data)
        for key in ["level", "playerGems"] + [f"unitLevel{i}" for i in range(12)]:
            check(after.get(key) == stored.get(key),
                  f"the restart changed {key}: {stored.get(key)} -> {after.get(key)}")
        check(text_of(scene, "Canvas/Header/Gems/Count") == str(gems), "gem counter after restart")
        check(not shown(scene, "Canvas/Upgrade shop"), "a fresh start opened the shop")
        check(text_of(scene, "Canvas/Upgrade shop/Troops/1/LevelBadge/Level") == "L.1",
              "Swordsman's shop button after restart")
        pages = "Canvas/Level select/Pages/MenuLevelPage(Clone)/"
        for index, unlocked in [(0, True), (1, True), (2, False)]:
            button = component(scene[pages + str(index)], "Button")
            check(button["interactable"] == unlocked, f"level {index + 1} unlocked: {not unlocked}")
    print(f"campaign loop: won level 1, {gems} gems and a level-1 Swordsman kept across a restart, "
          f"the same run twice")


if __name__ == "__main__":
    main()
