#!/usr/bin/env python3
"""Writes the sandbox scene (assets/scenes/Sandbox.scene.json) and its troop button
(assets/ui/TroopButtonSand.prefab.json).

The sandbox is the level interface of level_interface.json turned into the sandbox's: the
SandBoxPlacement controller, two markers in the grid view (blue while the player's army is edited,
red while the enemy army is), a switch button between the two armies, a fill button that fills the
edited grid with the selected troop, and no coins, erase button, gems or next level. Its world is a
meadow of its own. Edit this file or level_interface.json, then run it; never edit the scene by hand.

    python3 tools/content/make_sandbox.py
"""
import copy
import json

from make_levels import HERE, SCENES, UNIT_HEIGHT, framed_rig, look, rocks, trees, with_click_sound, world

ASSETS = HERE.parent.parent / "assets"

# The enemy army's grid centre; the player's is its mirror through x = 0. Even integers, so the
# cell centres fall on odd coordinates; 16 apart from x = 0 leaves 8 units between the grids.
ENEMY_GRID = [-16, 0, -2]

# Fields of the campaign controller that the sandbox has no counterpart for.
CAMPAIGN_ONLY = {"cameraAnimator", "indicator", "eraseButton", "coinsText", "gridArrow",
                 "gemsReward", "gemsTextReward", "rewardButton", "currentDemoCharacter",
                 "eraseStartColor", "coins", "erasingUsingKey", "border"}
# Interface objects the sandbox leaves out.
LEFT_OUT = {"Erase", "Coins", "Coins Plate", "Next Level", "Reward Button", "Gems Reward",
            "Grid Arrow"}
# Objects that stay in with another one kept: the plate under the coins.
KEPT_WITH = {"Coins": {"Coins Plate"}}

BLUE = [0.45, 0.65, 1.0, 1]
RED = [1.0, 0.3, 0.25, 1]
SWITCH_RED = [0.7, 0.2, 0.16, 1]  # dark enough under its white text


def troop_button():
    """The campaign's troop button with the sandbox's selector."""
    prefab = json.loads((ASSETS / "ui" / "TroopButton.prefab.json").read_text())
    prefab["name"] = "TroopButtonSand"
    for component in prefab["components"]:
        if component["type"] == "CharacterSelector":
            component["type"] = "CharacterSelectorSand"
    return prefab


def marker(name, label, color, active):
    """A label on top of the grid view naming the army being edited, in its colour. It is a child
    of the grid panel that the panel's layout passes by, so it takes no cell."""
    return {"name": name, "active": active, "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 0],
         "anchoredPosition": [0, 6], "sizeDelta": [240, 36]},
        {"type": "LayoutElement", "ignoreLayout": True},
        {"type": "Image", "color": [0.08, 0.09, 0.12, 0.85], "raycastTarget": False}],
        "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": label, "fontSize": 24, "color": color,
             "alignment": "MiddleCenter", "raycastTarget": False}]}]}


def button_like(template, name, label, call, x, color=None):
    """A copy of a placement button at `x`, labelled `label`, calling `call`."""
    made = copy.deepcopy(template)
    made["name"] = name
    for component in made["components"]:
        if component["type"] == "RectTransform":
            component["anchoredPosition"] = [x, 0]
        if component["type"] == "Image" and color:
            component["color"] = color
        if component["type"] == "Button":
            component["onClick"] = [{"target": "Placement", "call": call}]
    made["children"][0]["components"][1]["text"] = label
    return made


def sandbox_interface(objects, controller_type="SandBoxPlacement", kept=()):
    """The level interface as the sandbox's, for `controller_type` (the sandbox controller or one
    built on it); the interface objects named in `kept` stay in."""
    text = json.dumps(objects)
    text = text.replace('"type": "CharacterPlacement"', '"type": "%s"' % controller_type)
    text = text.replace('"CharacterPlacement.', '"%s.' % controller_type)
    objects = json.loads(text)
    left_out = LEFT_OUT - set(kept)
    for name in kept:
        left_out -= KEPT_WITH.get(name, set())

    def prune(obj):
        obj["children"] = [prune(c) for c in obj.get("children", []) if c["name"] not in left_out]
        if not obj["children"]:
            del obj["children"]
        return obj

    objects = [prune(o) for o in objects]
    by_name = {o["name"]: o for o in objects}
    by_name["Enemy Army"]["position"] = ENEMY_GRID
    controller = by_name["Placement"]["components"][0]
    for field in CAMPAIGN_ONLY:
        controller.pop(field, None)
    controller["button"] = "prefab:TroopButtonSand"
    controller["gridArrowAliates"] = "Canvas/Grid View/Grid Panel/Player Marker"
    controller["gridArrowEnemys"] = "Canvas/Grid View/Grid Panel/Enemy Marker"
    controller["gridSwitchButton"] = "Canvas/Placement Buttons/Switch"

    canvas = {c["name"]: c for c in by_name["Canvas"]["children"]}
    grid_panel = canvas["Grid View"]["children"][0]
    grid_panel["children"] = [marker("Player Marker", "Your army", BLUE, True),
                              marker("Enemy Marker", "Enemy army", RED, False)]
    # The level text names the mode: the sandbox has no level.
    level_info = canvas["Level Info"]
    next(c for c in level_info["components"] if c["type"] == "Text")["text"] = "Sandbox"
    buttons = canvas["Placement Buttons"]
    buttons["components"][0]["sizeDelta"] = [660, 60]
    row = {b["name"]: b for b in buttons["children"]}
    clear = row["Clear"]
    start = row["Start"]
    for component in start["components"]:
        if component["type"] == "RectTransform":
            component["anchoredPosition"] = [560, 0]
    # The switch shows the colour of the army it switches to: red while the player's is edited.
    switch = button_like(clear, "Switch", "Switch", controller_type + ".toggleArmy", 260, SWITCH_RED)
    fill = button_like(clear, "Fill", "Fill", controller_type + ".fillGrid", 460)
    buttons["children"] = [row["Panel Button"], row["Grid Button"], switch, clear, fill, start]
    return objects


# The start view looks down more steeply than a campaign level's: two grids side by side are wide
# and shallow, and a steeper view gives them the screen's height too.
TWO_GRID_PITCH = 45


def grid_corners():
    """Feet and head corners of both 12 x 12 grids (24 x 24 units around their centres)."""
    centres = (ENEMY_GRID, [-ENEMY_GRID[0], 0, ENEMY_GRID[2]])
    return [(c[0] + dx, y, c[2] + dz) for c in centres for dx in (-12, 12) for dz in (-12, 12)
            for y in (0, UNIT_HEIGHT)]


SANDBOX_WORLD = world([0.38, 0.55, 0.3, 1], 0.3, 53, "grass", [50, 40, 0], [1.0, 0.97, 0.9, 1],
                      look([0.5, 0.5, 0.5, 1], [0.32, 0.56, 0.9, 1], [0.8, 0.88, 0.95, 1]),
                      trees(18, 57, [0.22, 0.45, 0.2, 1]) + rocks(10, 59, [0.52, 0.5, 0.46, 1]))


def write_two_grid_scene(name, world_objects, make_interface):
    """Writes scene `name`: its world, the camera rig framing both grids, and the level interface
    turned into the scene's by `make_interface`."""
    interface = json.loads((HERE / "level_interface.json").read_text())["objects"]
    camera = json.loads((HERE / "level_camera.json").read_text())["objects"]
    rig = framed_rig(camera, grid_corners(), TWO_GRID_PITCH)
    objects = world_objects + rig + with_click_sound(make_interface(interface))
    (SCENES / (name + ".scene.json")).write_text(json.dumps({"objects": objects}, indent=1) + "\n")


def main():
    (ASSETS / "ui" / "TroopButtonSand.prefab.json").write_text(json.dumps(troop_button(), indent=1) + "\n")
    write_two_grid_scene("Sandbox", SANDBOX_WORLD, sandbox_interface)
    print("wrote Sandbox.scene.json and TroopButtonSand.prefab.json")


if __name__ == "__main__":
    main()
