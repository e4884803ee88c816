#!/usr/bin/env python3
"""Writes the defense army editor scene (assets/scenes/CreateArmy.scene.json).

The editor is the sandbox's interface (make_sandbox.py) for the CreateArmyPlacer controller: the
two grids, the switch between the player's army and the test enemy army, the test battle, plus the
coin budget of the player's army, the campaign's troop buttons (cost labels, troops locked by the
progress), a publish button in place of the sandbox's fill button and a line that tells how
publishing went. Its world is a walled training ground of its own. Edit this file, then run it;
never edit the scene by hand.

    python3 tools/content/make_create_army.py
"""
from make_levels import look, rocks, trees, world
from make_menu import obj, rect, text
from make_sandbox import sandbox_interface, write_two_grid_scene

CONTROLLER = "CreateArmyPlacer"
GOLD = [1, 0.85, 0.2, 1]


def label(name, value, anchor, pos, size, font, color, alignment):
    return obj(name, [rect(anchor, pivot=anchor, pos=pos, size=size),
                      text(value, font, color, alignment)])


def editor_interface(objects):
    objects = sandbox_interface(objects, CONTROLLER, kept={"Coins"})
    by_name = {o["name"]: o for o in objects}
    controller = by_name["Placement"]["components"][0]
    # The campaign's troop button: cost label, lock by progress, CharacterSelector.
    controller["button"] = "prefab:TroopButton"
    controller["coinsText"] = "Canvas/Coins"
    controller["publishStatusText"] = "Canvas/Publish Status"
    canvas = by_name["Canvas"]
    children = {c["name"]: c for c in canvas["children"]}
    children["Level Info"]["components"][1]["text"] = "Your defense army"
    buttons = {b["name"]: b for b in children["Placement Buttons"]["children"]}
    publish = buttons["Fill"]
    publish["name"] = "Publish"
    publish["children"][0]["components"][1]["text"] = "Publish"
    for component in publish["components"]:
        if component["type"] == "Image":
            component["color"] = [0.55, 0.33, 0.07, 1]
        if component["type"] == "Button":
            component["onClick"] = [{"target": "Placement", "call": CONTROLLER + ".CreateArmyOnline"}]
    canvas["children"].insert(canvas["children"].index(children["Coins"]) + 1,
                              label("Publish Status", "", [0.5, 1], [0, -44], [900, 30], 20, GOLD,
                                    "MiddleCenter"))
    return objects


EDITOR_WORLD = world([0.46, 0.5, 0.34, 1], 0.25, 61, "grass", [45, 35, 0], [1.0, 0.95, 0.88, 1],
                     look([0.52, 0.5, 0.48, 1], [0.4, 0.55, 0.8, 1], [0.85, 0.85, 0.9, 1]),
                     trees(10, 64, [0.25, 0.4, 0.22, 1]) + rocks(16, 67, [0.55, 0.52, 0.48, 1]))


def main():
    write_two_grid_scene("CreateArmy", EDITOR_WORLD, editor_interface)
    print("wrote CreateArmy.scene.json")


if __name__ == "__main__":
    main()
