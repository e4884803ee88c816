#!/usr/bin/env python3
"""Writes the online attack scene (assets/scenes/OnlineBattle.scene.json).

The attack is the level interface of level_interface.json turned into the online one: the
CharacterPlacementOnline controller (12 x 12 grid, 2500 coins, placing through the grid view),
the EnemyArmyOnline spawner that rebuilds the opponent's army, the attack and health potion buttons
in the battle panel (not usable until the battle has run a while), the template of the level
label shown above each opponent unit, a line on the end panel that says whether the result reached
the server, and the next-level button leading back to "OnlineMenu". Its world is an open field of
its own. Edit this file or level_interface.json, then run it; never edit the scene by hand.

    python3 tools/content/make_online_battle.py
"""
import copy
import json

from make_levels import look, rocks, trees, world
from make_menu import obj, rect, stretch, text
from make_sandbox import ENEMY_GRID, write_two_grid_scene

# The opponent's army centre; the player's grid is its mirror through x = 0 (12 x 12 cells each,
# as the sandbox's two grids).
ENEMY_ARMY = ENEMY_GRID
CONTROLLER = "CharacterPlacementOnline"

RED = [0.78, 0.2, 0.16, 1]
BLUE = [0.2, 0.4, 0.85, 1]


def label(value, size=18):
    return obj("Label", [stretch(), text(value, size)])


def potion_button(name, text, call, x, color):
    """A potion button at the right end of the battle panel; usable only once enabled."""
    return {"name": name, "components": [
        rect([1, 0], pivot=[1, 0], pos=[x, 0], size=[140, 40]),
        {"type": "Image", "color": color},
        {"type": "Button", "interactable": False,
         "onClick": [{"target": "Placement", "call": f"{CONTROLLER}.{call}"}]}],
        "children": [label(text)]}


# The label above an opponent unit: a text outside every canvas, drawn at its point in the world.
LEVEL_LABEL = {"name": "Level Label", "active": False, "components": [
    {"type": "RectTransform", "sizeDelta": [90, 22]},
    {"type": "Text", "text": "LvL. 0", "fontSize": 15, "fontStyle": "Bold",
     "color": [1, 0.92, 0.45, 1], "alignment": "MiddleCenter", "raycastTarget": False}]}


def online_interface(objects):
    text = json.dumps(objects)
    text = text.replace('"type": "CharacterPlacement"', f'"type": "{CONTROLLER}"')
    text = text.replace('"CharacterPlacement.', f'"{CONTROLLER}.')
    text = text.replace('"type": "EnemyArmy"', '"type": "EnemyArmyOnline"')
    objects = json.loads(text)
    by_name = {o["name"]: o for o in objects}
    by_name["Enemy Army"]["position"] = ENEMY_ARMY
    controller = by_name["Placement"]["components"][0]
    # No demo character follows the pointer here.
    controller.pop("currentDemoCharacter", None)
    controller["LevelTextEnemys"] = "Level Label"
    controller["atkPotionButton"] = "Canvas/Game Panel/Attack Potion"
    controller["defPotionButton"] = "Canvas/Game Panel/Health Potion"
    controller["writeStatus"] = "Canvas/End Panel/Result Status"

    canvas = {c["name"]: c for c in by_name["Canvas"]["children"]}
    game_panel = canvas["Game Panel"]
    game_panel["children"] += [
        potion_button("Health Potion", "Health potion", "defPotionButtonClicked", 0, BLUE),
        potion_button("Attack Potion", "Attack potion", "atkPotionButtonClicked", -150, RED)]
    end_panel = canvas["End Panel"]
    for child in end_panel["children"]:
        if child["name"] == "Next Level":
            child["children"][0]["components"][1]["text"] = "Opponents"
    end_panel["children"].append({"name": "Result Status", "components": [
        rect([0.5, 1], pivot=[0.5, 1], pos=[0, -128], size=[420, 40]),
        {"type": "Text", "text": "", "fontSize": 14, "color": [0.85, 0.85, 0.85, 1],
         "alignment": "MiddleCenter", "raycastTarget": False}]})
    return objects + [copy.deepcopy(LEVEL_LABEL)]


ONLINE_WORLD = world([0.42, 0.5, 0.3, 1], 0.4, 61, "grass", [48, -35, 0], [1.0, 0.95, 0.86, 1],
                     look([0.5, 0.48, 0.46, 1], [0.36, 0.5, 0.8, 1], [0.86, 0.82, 0.74, 1]),
                     trees(16, 63, [0.26, 0.42, 0.18, 1]) + rocks(12, 67, [0.55, 0.52, 0.47, 1]))


def main():
    # Both armies are 12 x 12 cells, framed as the sandbox frames its two grids.
    write_two_grid_scene("OnlineBattle", ONLINE_WORLD, online_interface)
    print("wrote OnlineBattle.scene.json")


if __name__ == "__main__":
    main()
