#!/usr/bin/env python3
"""Writes the campaign's level scenes into assets/scenes.

A level scene is three parts put together:
  - the world of this file (ground, walk area, sun, look, props), one entry per scene below;
  - the placement interface (enemy army marker, placement controller, canvas), kept in
    level_interface.json beside this script;
  - the camera rig, kept in level_camera.json beside this script; its start view is framed here
    on both armies (see frame_camera).
Edit those two files or the worlds here, then run this script; never edit the scenes by hand.
"""
import copy
import json
import math
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
SCENES = HERE.parent.parent / "assets" / "scenes"


def ground(color, amplitude, seed, pattern):
    return {
        "name": "Ground",
        "tag": "Battle ground",
        "components": [
            {"type": "Terrain", "size": [120, 120], "resolution": 61, "reliefAmplitude": amplitude,
             "reliefScale": 30, "seed": seed, "flatRadius": 0},
            {"type": "TerrainCollider"},
            {"type": "MeshRenderer", "mesh": "terrain", "castShadows": False,
             "materials": [{"shader": "Standard", "color": color, "pattern": pattern}]},
        ],
    }


def prop(name, mesh, position, scale, color, rotation=None):
    """A piece of scenery: drawn, but without a collider, so it never blocks a placement ray nor
    the walking units."""
    obj = {"name": name, "position": position, "scale": scale,
           "components": [{"type": "MeshRenderer", "mesh": mesh,
                           "materials": [{"shader": "Standard", "color": color}]}]}
    if rotation:
        obj["rotation"] = rotation
    return obj


def rng(seed):
    # A small linear congruential generator, so the scenes are the same on every run.
    state = [seed * 2654435761 % 4294967296 or 1]

    def next_float():
        state[0] = (1103515245 * state[0] + 12345) % 2147483648
        return state[0] / 2147483648

    return next_float


def scatter(count, seed, keep_out):
    """Points on the ground away from the battle: outside the rectangle keep_out (x0, z0, x1, z1)."""
    rand = rng(seed)
    points = []
    while len(points) < count:
        x, z = rand() * 110 - 55, rand() * 110 - 55
        if keep_out[0] < x < keep_out[2] and keep_out[1] < z < keep_out[3]:
            continue
        points.append((round(x, 2), round(z, 2), rand()))
    return points


BATTLE = (-34, -24, 34, 22)  # where the armies stand and fight, kept clear


def rocks(count, seed, color):
    objects = []
    for i, (x, z, r) in enumerate(scatter(count, seed, BATTLE)):
        size = 0.8 + 2.2 * r
        objects.append(prop(f"Rock {i}", "sphere", [x, size * 0.2, z], [size * 1.3, size * 0.8, size],
                            color, rotation=[0, r * 360, 0]))
    return objects


def trees(count, seed, leaves, trunk=(0.36, 0.24, 0.14, 1)):
    objects = []
    for i, (x, z, r) in enumerate(scatter(count, seed, BATTLE)):
        height = 4 + 4 * r
        objects.append({"name": f"Tree {i}", "position": [x, 0, z], "children": [
            prop("Trunk", "cylinder", [0, height * 0.25, 0], [0.5, height * 0.25, 0.5], list(trunk)),
            prop("Crown", "sphere", [0, height * 0.65, 0], [height * 0.55, height * 0.6, height * 0.55], leaves),
        ]})
    return objects


def cacti(count, seed):
    green = [0.33, 0.5, 0.28, 1]
    objects = []
    for i, (x, z, r) in enumerate(scatter(count, seed, BATTLE)):
        h = 1.5 + 2 * r
        objects.append({"name": f"Cactus {i}", "position": [x, 0, z], "children": [
            prop("Stem", "capsule", [0, h * 0.5, 0], [0.5, h * 0.5, 0.5], green),
            prop("Arm", "capsule", [0.45, h * 0.6, 0], [0.3, h * 0.25, 0.3], green),
        ]})
    return objects


def castle_walls():
    stone = [0.56, 0.55, 0.52, 1]
    dark = [0.42, 0.41, 0.4, 1]
    objects = [prop("Back Wall", "cube", [0, 3, 40], [90, 6, 3], stone)]
    for side, x in (("West", -48), ("East", 48)):
        objects.append(prop(f"{side} Wall", "cube", [x, 3, 0], [3, 6, 80], stone))
    for i, (x, z) in enumerate(((-45, 40), (45, 40), (-45, -38), (45, -38), (-15, 40), (15, 40))):
        objects.append({"name": f"Tower {i}", "position": [x, 0, z], "children": [
            prop("Keep", "cylinder", [0, 5, 0], [6, 5, 6], stone),
            prop("Roof", "cylinder", [0, 10.5, 0], [7, 0.5, 7], dark)]})
    for i in range(14):
        objects.append(prop(f"Merlon {i}", "cube", [-39 + i * 6, 6.8, 40], [2, 1.6, 3], stone))
    objects.append(prop("Gate", "cube", [0, 2.5, 38.4], [8, 5, 0.4], [0.3, 0.2, 0.12, 1]))
    return objects


def glow(name, mesh, position, scale, color, rotation=None):
    """A piece of scenery that shines by itself at night: drawn unlit."""
    obj = prop(name, mesh, position, scale, color, rotation)
    obj["components"][0]["materials"][0]["shader"] = "Unlit/UnlitAlphaWithFade"
    obj["components"][0]["castShadows"] = False
    return obj


def night_castle():
    """The Halloween event's own castle: a dark keep with slender spired towers and lit windows
    behind the enemy side, under a full moon."""
    stone = [0.27, 0.25, 0.31, 1]
    dark = [0.13, 0.11, 0.17, 1]
    window = [1.0, 0.72, 0.25, 1]
    objects = [prop("Keep", "cube", [0, 8, 50], [22, 16, 10], stone),
               prop("Keep Roof", "cube", [0, 16.6, 50], [16, 1.2, 8], dark)]
    for i, x in enumerate((-7, -2.5, 2.5, 7)):
        for j, y in enumerate((6, 11)):
            objects.append(glow(f"Window {i}-{j}", "cube", [x, y, 44.9], [1.2, 2.0, 0.2], window))
    objects.append(glow("Gate Light", "cube", [0, 2.2, 44.9], [4, 4.4, 0.2], [0.9, 0.45, 0.12, 1]))
    for i, (x, z, h) in enumerate(((-20, 48, 22), (20, 48, 22), (-40, 30, 15), (40, 30, 15),
                                   (-12, 58, 26), (12, 58, 26))):
        tower = {"name": f"Spire Tower {i}", "position": [x, 0, z], "children": [
            prop("Shaft", "cylinder", [0, h * 0.5, 0], [4, h * 0.5, 4], stone)]}
        # A pointed roof of shrinking rings.
        for k in range(5):
            width = 5.0 - k * 1.0
            tower["children"].append(prop(f"Roof {k}", "cylinder", [0, h + 0.7 + k * 1.4, 0],
                                          [width, 0.7, width], dark))
        tower["children"].append(glow("Window", "cube", [0, h * 0.75, -2.05], [0.8, 1.4, 0.2], window))
        objects.append(tower)
    for side, x in (("West", -52), ("East", 52)):
        objects.append(prop(f"{side} Rampart", "cube", [x, 2.5, 10], [2.5, 5, 70], stone))
    return objects


def pumpkins(count, seed):
    orange = [0.95, 0.45, 0.08, 1]
    objects = []
    for i, (x, z, r) in enumerate(scatter(count, seed, BATTLE)):
        size = 0.8 + 0.9 * r
        objects.append({"name": f"Pumpkin {i}", "position": [x, size * 0.4, z], "children": [
            glow("Lantern", "sphere", [0, 0, 0], [size * 1.3, size * 0.9, size * 1.3], orange),
            prop("Stem", "cylinder", [0, size * 0.5, 0], [0.15, 0.25, 0.15], [0.2, 0.35, 0.1, 1]),
        ]})
    return objects


def graves(count, seed):
    stone = [0.46, 0.46, 0.5, 1]
    objects = []
    for i, (x, z, r) in enumerate(scatter(count, seed, BATTLE)):
        objects.append({"name": f"Grave {i}", "position": [x, 0, z], "rotation": [0, r * 40 - 20, r * 14 - 7],
                        "children": [prop("Stone", "cube", [0, 0.7, 0], [1.2, 1.4, 0.3], stone),
                                     prop("Top", "cylinder", [0, 1.4, 0], [1.2, 0.15, 1.2], stone,
                                          rotation=[90, 0, 0])]})
    return objects


def dead_trees(count, seed):
    bark = [0.12, 0.1, 0.1, 1]
    objects = []
    for i, (x, z, r) in enumerate(scatter(count, seed, BATTLE)):
        h = 4 + 3 * r
        objects.append({"name": f"Dead Tree {i}", "position": [x, 0, z], "rotation": [0, r * 360, 0],
                        "children": [
                            prop("Trunk", "cylinder", [0, h * 0.5, 0], [0.35, h * 0.5, 0.35], bark),
                            prop("Branch A", "cylinder", [0.7, h * 0.75, 0], [0.12, h * 0.22, 0.12], bark,
                                 rotation=[0, 0, -50]),
                            prop("Branch B", "cylinder", [-0.6, h * 0.6, 0.2], [0.1, h * 0.18, 0.1], bark,
                                 rotation=[20, 0, 45])]})
    return objects


def look(ambient, sky_top, sky_horizon, fog_start=80, fog_end=400):
    return {"name": "Look", "components": [{"type": "RenderSettings", "ambient": ambient, "skyTop": sky_top,
                                            "skyHorizon": sky_horizon, "fogColor": sky_horizon,
                                            "fogStart": fog_start, "fogEnd": fog_end}]}


def world(color, amplitude, seed, pattern, sun_rotation, sun_color, sky, props):
    return [
        ground(color, amplitude, seed, pattern),
        {"name": "Walk Area", "components": [{"type": "WalkArea", "center": [0, 0, -2], "area": [80, 40, 60]}]},
        {"name": "Sun", "rotation": sun_rotation, "components": [{"type": "Light", "color": sun_color}]},
        sky,
        {"name": "Scenery", "children": props},
        # Troop pictures rendered from the unit templates, before the troop panel is built.
        {"name": "Troop Pictures", "components": [{"type": "TroopPictures"}]},
    ]


WORLDS = {
    "Desert": world([0.82, 0.72, 0.48, 1], 0.6, 7, "sand", [50, -30, 0], [1.0, 0.95, 0.82, 1],
                    look([0.55, 0.5, 0.45, 1], [0.3, 0.55, 0.9, 1], [0.95, 0.88, 0.72, 1]),
                    rocks(18, 3, [0.72, 0.55, 0.38, 1]) + cacti(14, 5)),
    "Forest": world([0.3, 0.48, 0.22, 1], 0.9, 11, "grass", [55, 20, 0], [0.98, 1.0, 0.9, 1],
                    look([0.42, 0.48, 0.42, 1], [0.35, 0.58, 0.82, 1], [0.75, 0.85, 0.8, 1], 60, 300),
                    trees(40, 9, [0.16, 0.4, 0.15, 1]) + rocks(8, 13, [0.5, 0.5, 0.48, 1])),
    "Outside": world([0.45, 0.56, 0.3, 1], 0.8, 19, "meadow", [35, -60, 0], [1.0, 0.86, 0.7, 1],
                     look([0.5, 0.46, 0.44, 1], [0.42, 0.5, 0.75, 1], [0.95, 0.8, 0.65, 1], 70, 350),
                     trees(14, 21, [0.3, 0.45, 0.18, 1]) + rocks(12, 23, [0.55, 0.53, 0.5, 1])
                     + [prop("Far Wall", "cube", [0, 3, 48], [70, 6, 3], [0.58, 0.56, 0.52, 1])]),
    "Castle": world([0.48, 0.46, 0.4, 1], 0.4, 29, "flagstones", [60, 30, 0], [0.9, 0.92, 1.0, 1],
                    look([0.42, 0.42, 0.48, 1], [0.3, 0.38, 0.55, 1], [0.7, 0.72, 0.78, 1], 70, 320),
                    castle_walls() + rocks(6, 31, [0.45, 0.44, 0.42, 1])),
    # The Halloween event: night at a castle of its own, moonlight, lanterns and graves.
    "CastleHallowen": world([0.2, 0.22, 0.19, 1], 0.5, 37, "flagstones", [30, 160, 0], [0.55, 0.62, 0.95, 1],
                            look([0.24, 0.22, 0.38, 1], [0.02, 0.02, 0.08, 1], [0.22, 0.12, 0.3, 1], 60, 260),
                            night_castle() + [glow("Moon", "sphere", [-60, 90, 170], [26, 26, 26],
                                                   [0.96, 0.94, 0.82, 1])]
                            + pumpkins(16, 41) + graves(14, 43) + dead_trees(12, 47)),
}

# Scenes whose controller is a variant of the campaign one, with its registered name.
CONTROLLERS = {"CastleHallowen": "CharacterPlacementHalloween"}


def with_controller(objects, controller):
    """The interface with the campaign controller replaced by `controller`, bindings included."""
    if controller == "CharacterPlacement":
        return objects
    text = json.dumps(objects)
    text = text.replace('"type": "CharacterPlacement"', f'"type": "{controller}"')
    text = text.replace('"CharacterPlacement.', f'"{controller}.')
    return json.loads(text)


# Start view of a level: the camera looks along +z (the enemy army on the left, the player's grid on
# the right) and is framed so that both armies fill the part of a 16:9 screen the interface leaves
# free: right of the troop panel, below the battle bar, above the placement buttons (pixels of a
# 1280 x 720 screen).
VIEW = (1280, 720)
VIEW_FREE = (280, 1265, 110, 630)  # left, right, top, bottom
VIEW_PITCH = 30  # degrees below the horizon: low enough that a standing unit shows its height
UNIT_HEIGHT = 2.2  # head room above the ground that must stay in view


def project(eye, pitch, fov, point):
    """Pixel position (x right, y down) of a world point for a camera at `eye` looking along +z
    tipped `pitch` degrees down, or None behind the eye."""
    a = math.radians(pitch)
    dx, dy, dz = (point[i] - eye[i] for i in range(3))
    forward = -dy * math.sin(a) + dz * math.cos(a)
    up = dy * math.cos(a) + dz * math.sin(a)
    if forward <= 0.01:
        return None
    t = math.tan(math.radians(fov) / 2)
    w, h = VIEW
    return ((dx / (forward * t * w / h) * 0.5 + 0.5) * w, (0.5 - up / (forward * t) * 0.5) * h)


def army_corners(enemy, formation, half):
    """Corners (feet and heads) of the largest enemy formation and of the player's grid. The
    formation's cells run from the marker + formation back in steps of 2; the grid is 2 x half
    cells of 2 units around the marker mirrored through x = 0."""
    low = lambda c: c + formation - 2 * (formation - 1) - 0.7
    high = lambda c: c + formation + 0.7
    boxes = [(low(enemy[0]), high(enemy[0]), low(enemy[2]), high(enemy[2])),
             (-enemy[0] - 2 * half, -enemy[0] + 2 * half, enemy[2] - 2 * half, enemy[2] + 2 * half)]
    return [(x, y, z) for x0, x1, z0, z1 in boxes for x in (x0, x1) for z in (z0, z1)
            for y in (0, UNIT_HEIGHT)]


def frame_camera(points, fov, pitch=VIEW_PITCH):
    """Eye position of the nearest view along +z, tipped `pitch` degrees down, that shows every
    point inside VIEW_FREE."""
    a = math.radians(pitch)
    forward = (0, -math.sin(a), math.cos(a))
    left, right, top, bottom = VIEW_FREE

    def eye(target, distance):
        return tuple(target[i] - distance * forward[i] for i in range(3))

    def bounds(e):
        shown = [project(e, pitch, fov, p) for p in points]
        if None in shown:
            return None
        return (min(s[0] for s in shown), max(s[0] for s in shown),
                min(s[1] for s in shown), max(s[1] for s in shown))

    def centred(distance):
        # Moves the looked-at ground point until the armies sit in the middle of the free area.
        target = [sum(p[0] for p in points) / len(points), 0.0, sum(p[2] for p in points) / len(points)]
        units_per_pixel = 2 * distance * math.tan(math.radians(fov) / 2) / VIEW[1]
        for _ in range(60):
            b = bounds(eye(target, distance))
            if b is None:
                break
            target[0] += ((b[0] + b[1]) - (left + right)) / 2 * units_per_pixel
            target[2] -= ((b[2] + b[3]) - (top + bottom)) / 2 * units_per_pixel / math.sin(a) * 0.7
        return eye(target, distance)

    def fits(e):
        b = bounds(e)
        return b is not None and b[0] >= left and b[1] <= right and b[2] >= top and b[3] <= bottom

    near, far = 5.0, 150.0
    for _ in range(40):
        mid = (near + far) / 2
        near, far = (near, mid) if fits(centred(mid)) else (mid, far)
    return [round(v, 2) for v in centred(far)]


def framed_rig(camera_objects, points, pitch=VIEW_PITCH):
    """The camera rig of level_camera.json with its start view framed on `points` (the corners of
    what the player must see at the start, e.g. army_corners)."""
    objects = copy.deepcopy(camera_objects)
    rig = next(o for o in objects if o["name"] == "Camera Rig")
    camera = next(c for c in rig["children"] if c["name"] == "Main Camera")
    fov = next(c for c in camera["components"] if c["type"] == "Camera")["fieldOfView"]
    rig["position"] = frame_camera(points, fov, pitch)
    camera["rotation"] = [pitch, 0, 0]
    return objects


UI_SOUND = {"name": "UI Sound",
            "components": [{"type": "AudioSource", "clip": "ui_click", "volume": 0.5}]}


def with_click_sound(objects):
    """Every button of the interface also plays the click of the UI Sound object."""
    def walk(obj):
        for component in obj.get("components", []):
            if component["type"] == "Button":
                component.setdefault("onClick", []).append({"target": UI_SOUND["name"],
                                                            "call": "AudioSource.play"})
        for child in obj.get("children", []):
            walk(child)

    for obj in objects:
        walk(obj)
    return objects + [UI_SOUND]


def main():
    interface = with_click_sound(json.loads((HERE / "level_interface.json").read_text())["objects"])
    camera = json.loads((HERE / "level_camera.json").read_text())["objects"]
    enemy = next(o for o in interface if o["name"] == "Enemy Army")["position"]
    levels = json.loads((SCENES.parent / "data" / "Level data.leveldata.json").read_text())
    event = json.loads((SCENES.parent / "data" / "LeveldataHalloween.leveldata.json").read_text())
    assets = (levels, event)
    half = levels.get("gridSize", 5)
    for name, objects in WORLDS.items():
        # A scene's largest formation comes from the asset that plays there.
        formations = [level["gridSize"] for asset in assets for level in asset["levels"]
                      if level["scene"] == name]
        formation = max(formations, default=5)
        controller = CONTROLLERS.get(name, "CharacterPlacement")
        scene = {"objects": objects + framed_rig(camera, army_corners(enemy, formation, half))
                 + with_controller(interface, controller)}
        (SCENES / f"{name}.scene.json").write_text(json.dumps(scene, indent=1) + "\n")
        print(f"wrote {name}.scene.json")


if __name__ == "__main__":
    main()
