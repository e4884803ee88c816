"""The small battlefield drawn behind the menu: a meadow at dusk under the moon, a castle, and
a few figures of both sides trading blows and loosing arrows in a loop, seen by a camera that drifts
slowly from side to side.

The figures are the troop models without their soldier logic (no unit, agent or collider): each
plays one strike or bow-draw loop at a speed of its own, so the blows never fall in step. Used by
make_menu.py; never edit the written scenes by hand.
"""
import copy
import json
import pathlib

from make_levels import glow, ground, look, prop, rocks, trees

HERE = pathlib.Path(__file__).resolve().parent
ASSETS = HERE.parent.parent / "assets"

# The figures: troop, position (x, z), facing (yaw), animation speed. Knights face +x, enemies -x;
# pairs stand a sword's length apart, archers a few steps behind their line.
FIGHTERS = [
    ("Swordsman", (9.8, 18.0), 90, 1.0), ("EnemySwordsman", (11.2, 18.0), -90, 0.93),
    ("Spearman", (9.4, 20.0), 80, 1.08), ("EnemyAxeman", (10.9, 20.2), -100, 0.97),
    ("Knight", (10.5, 16.1), 95, 0.9), ("EnemySpearman", (12.0, 15.9), -85, 1.05),
    ("ShieldBearer", (9.1, 22.2), 85, 0.95), ("EnemySwordsman", (10.6, 22.4), -95, 1.1),
    ("Axeman", (12.7, 24.0), 100, 1.02), ("EnemyKnight", (14.2, 24.1), -80, 0.88),
]
ARCHERS = [
    ("Bowman", (5.8, 19.2), 80, 1.0), ("Bowman", (5.2, 22.0), 75, 0.9),
    ("EnemyBowman", (15.8, 18.6), -100, 0.95), ("EnemyCrossbowman", (16.6, 21.4), -95, 1.06),
]
# The camera's path: half a minute from one side to the other, half a minute back.
DRIFT_SECONDS = 60.0


def strip_hit(clip):
    """A unit clip without the curves that drive the unit's hit capsule (a figure has none)."""
    clip = copy.deepcopy(clip)
    clip["curves"] = [c for c in clip["curves"] if c["path"].startswith("Model")]
    return clip


def animations(write):
    """The figures' loops and the camera's drift, written through `write(path, document)`."""
    for name, source in (("DioramaStrike", "UnitStrike"), ("DioramaBowDraw", "BowDraw")):
        clip = json.loads((ASSETS / "anim" / f"{source}.clip.json").read_text())
        write(f"ui/menu/anim/{name}.clip.json", strip_hit(clip))
        write(f"ui/menu/anim/{name}.controller.json",
              {"parameters": [], "entry": "Loop", "states": [{"name": "Loop", "clip": name, "loop": True}],
               "transitions": []})
    half = DRIFT_SECONDS / 2
    write("ui/menu/anim/DioramaDrift.clip.json", {"length": DRIFT_SECONDS, "loop": True, "curves": [
        {"path": "Main Camera", "property": "localPosition.x", "keys": [[0, -1.2], [half, 1.2], [DRIFT_SECONDS, -1.2]]},
        {"path": "Main Camera", "property": "localEulerAngles.y", "keys": [[0, -2], [half, 1], [DRIFT_SECONDS, -2]]},
    ]})
    write("ui/menu/anim/DioramaDrift.controller.json",
          {"parameters": [], "entry": "Drift",
           "states": [{"name": "Drift", "clip": "DioramaDrift", "loop": True}], "transitions": []})


def figure(troop, name, position, yaw, speed, controller):
    """The model of `troop` in its side's colours, playing `controller` at `speed`."""
    unit = json.loads((ASSETS / "prefabs" / "units" / f"{troop}.prefab.json").read_text())
    components = [{"type": "Animator", "controller": controller, "speed": speed}]
    components += [c for c in unit["components"] if c["type"] in ("TeamPaint", "ContactShadow")]
    model = [c for c in unit["children"] if c["name"] == "Model"]
    return {"name": name, "tag": unit["tag"], "position": [position[0], 0, position[1]],
            "rotation": [0, yaw, 0], "components": components, "children": model}


def castle():
    stone = [0.5, 0.49, 0.47, 1]
    dark = [0.34, 0.32, 0.33, 1]
    parts = [prop("Keep", "cube", [0, 6, 0], [10, 12, 8], stone),
             prop("Keep Roof", "cube", [0, 12.4, 0], [11, 0.8, 9], dark),
             prop("Wall", "cube", [0, 3, -5], [26, 6, 2], stone),
             prop("Gate", "cube", [0, 2.2, -6.05], [4, 4.4, 0.2], [0.28, 0.18, 0.1, 1])]
    for i, x in enumerate((-13, 13)):
        parts += [prop(f"Tower {i}", "cylinder", [x, 5, -5], [4, 5, 4], stone),
                  prop(f"Tower Roof {i}", "cylinder", [x, 10.4, -5], [4.6, 0.4, 4.6], dark)]
    for i in range(9):
        parts.append(prop(f"Merlon {i}", "cube", [-9 + i * 2.25, 6.7, -5], [1, 1.4, 2], stone))
    for i, x in enumerate((-4, 0, 4)):
        parts.append(prop(f"Keep Merlon {i}", "cube", [x, 13.3, -3.6], [1.2, 1.2, 1], dark))
    return {"name": "Castle", "position": [38, 0, 66], "rotation": [0, -18, 0], "children": parts}


def objects(culling_mask=-1):
    """The diorama's objects: its camera rig (the scene's main camera, seeing `culling_mask`),
    light, look and world."""
    figures = [figure(t, f"Fighter {i}", p, yaw, s, "DioramaStrike") for i, (t, p, yaw, s) in enumerate(FIGHTERS)]
    figures += [figure(t, f"Archer {i}", p, yaw, s, "DioramaBowDraw") for i, (t, p, yaw, s) in enumerate(ARCHERS)]
    return [
        {"name": "Camera Rig", "position": [0, 0, -6],
         "components": [{"type": "Animator", "controller": "DioramaDrift"}],
         "children": [{"name": "Main Camera", "tag": "MainCamera", "position": [0, 3.6, 0],
                       "rotation": [9, 0, 0], "components": [{"type": "Camera", "fieldOfView": 50,
                                                       "cullingMask": culling_mask}]}]},
        {"name": "Sun", "rotation": [28, -55, 0], "components": [{"type": "Light", "color": [1.0, 0.82, 0.62, 1]}]},
        look([0.42, 0.42, 0.5, 1], [0.05, 0.08, 0.18, 1], [0.55, 0.44, 0.46, 1], 80, 400),
        {"name": "Diorama", "children": [
            ground([0.36, 0.46, 0.27, 1], 0.25, 61, "meadow"),
            castle(),
            glow("Moon", "sphere", [-88, 28, 144], [13, 13, 13], [0.95, 0.92, 0.8, 1]),
            {"name": "Scenery", "children": trees(16, 63, [0.2, 0.38, 0.2, 1])
                                            + rocks(8, 67, [0.5, 0.48, 0.45, 1])},
            {"name": "Skirmish", "children": figures},
        ]},
    ]
