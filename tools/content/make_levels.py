#!/usr/bin/env python3
"""Writes the campaign's level scenes into assets/scenes.

A level scene is three parts put together:
  - the world of this file (ground, walk area, sun, look, props), one entry per scene below;
  - the placement interface (enemy army marker, placement controller, canvas), kept in
    level_interface.json beside this script;
  - the camera rig, kept in level_camera.json beside this script.
Edit those two files or the worlds here, then run this script; never edit the scenes by hand.
"""
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
SCENES = HERE.parent.parent / "assets" / "scenes"


def ground(color, amplitude, seed):
    return {
        "name": "Ground",
        "tag": "Battle ground",
        "components": [
            {"type": "Terrain", "size": [120, 120], "resolution": 61, "reliefAmplitude": amplitude,
             "reliefScale": 30, "seed": seed, "flatRadius": 0},
            {"type": "TerrainCollider"},
            {"type": "MeshRenderer", "mesh": "terrain", "castShadows": False,
             "materials": [{"shader": "Standard", "color": color}]},
        ],
    }


def world(color, amplitude, seed, sun_rotation):
    return [
        ground(color, amplitude, seed),
        {"name": "Walk Area", "components": [{"type": "WalkArea", "center": [0, 0, -2], "area": [80, 40, 60]}]},
        {"name": "Sun", "rotation": sun_rotation, "components": [{"type": "Light"}]},
        {"name": "Look", "components": [{"type": "RenderSettings"}]},
    ]


WORLDS = {
    "Desert": world([0.82, 0.72, 0.48, 1], 0.6, 7, [50, -30, 0]),
    "Forest": world([0.3, 0.48, 0.22, 1], 0.9, 11, [50, -30, 0]),
}


def main():
    interface = json.loads((HERE / "level_interface.json").read_text())["objects"]
    camera = json.loads((HERE / "level_camera.json").read_text())["objects"]
    for name, objects in WORLDS.items():
        scene = {"objects": objects + camera + interface}
        (SCENES / f"{name}.scene.json").write_text(json.dumps(scene, indent=1) + "\n")
        print(f"wrote {name}.scene.json")


if __name__ == "__main__":
    main()
