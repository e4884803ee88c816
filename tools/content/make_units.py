#!/usr/bin/env python3
"""Writes the unit prefabs, effect prefabs, animation clips and animator controllers of the roster
into assets/. Every troop is built from primitives; run this after changing the roster table.

    python3 tools/content/make_units.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
SKIN = [0.93, 0.78, 0.62, 1]
STEEL = [0.72, 0.74, 0.78, 1]
WOOD = [0.45, 0.3, 0.16, 1]
DARK = [0.2, 0.18, 0.16, 1]
UNIT_LAYER, ARROW_LAYER, EFFECT_LAYER = 8, 9, 10


def write(relative, data):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump(data, out, indent=1)
        out.write("\n")


def part(name, mesh, position, scale, color, rotation=None, children=None, shadows=True):
    obj = {"name": name, "position": position, "scale": scale,
           "components": [{"type": "MeshRenderer", "mesh": mesh, "castShadows": shadows,
                           "materials": [{"shader": "Standard", "color": color}]}]}
    if rotation:
        obj["rotation"] = rotation
    if children:
        obj["children"] = children
    return obj


def is_rigid_part(obj):
    """A leaf that only draws: no children, always shown, one renderer and nothing else."""
    components = obj.get("components", [])
    return (not obj.get("children") and obj.get("active", True)
            and len(components) == 1 and components[0]["type"] == "MeshRenderer")


def fold_rigid_parts(obj):
    """Moves every rigid part below `obj` into the object it hangs on: the part becomes a renderer
    of that object, labelled with the part's name and drawn at the part's own pose. The joints the
    clips move and everything the game switches on and off stay objects."""
    kept = []
    for child in obj.get("children", []):
        if not is_rigid_part(child):
            fold_rigid_parts(child)
            kept.append(child)
            continue
        renderer = dict(child["components"][0], label=child["name"],
                        localPosition=child.get("position", [0, 0, 0]))
        if "rotation" in child:
            renderer["localRotation"] = child["rotation"]
        renderer["localScale"] = child.get("scale", [1, 1, 1])
        obj.setdefault("components", []).append(renderer)
    if kept:
        obj["children"] = kept
    else:
        obj.pop("children", None)
    return obj


def pivot(name, position, children, rotation=None):
    obj = {"name": name, "position": position, "children": children}
    if rotation:
        obj["rotation"] = rotation
    return obj


# Roster: name, role, body scale, lives, damage, speed, reach, cost, weapon, ranged, extras.
# The order is the troop's identity everywhere (store keys, army arrays, troop bands).
ROSTER = [
    # Desert: open from the start.
    dict(name="Peasant", role="cheap filler", lives=45, damage=6, speed=3.6, reach=1.5, cost=10, weapon="club", size=0.9),
    dict(name="Swordsman", role="line infantry", lives=100, damage=14, speed=3.5, reach=1.7, cost=20, weapon="sword", shield=True),
    dict(name="Spearman", role="long reach", lives=90, damage=13, speed=3.4, reach=2.6, cost=25, weapon="spear"),
    dict(name="Bowman", role="ranged", lives=60, damage=10, speed=3.3, reach=12.0, cost=30, weapon="bow", ranged=True, quiver=True),
    # Forest.
    dict(name="ShieldBearer", role="tank", lives=260, damage=7, speed=2.8, reach=1.6, cost=35, weapon="club", shield=True, size=1.1, tower=True),
    dict(name="Axeman", role="damage dealer", lives=120, damage=26, speed=3.7, reach=1.8, cost=40, weapon="axe"),
    # Outside.
    dict(name="Knight", role="heavy shock", lives=300, damage=24, speed=4.2, reach=1.9, cost=70, weapon="sword", shield=True, size=1.2, plume=True),
    dict(name="Crossbowman", role="ranged, hard hitting", lives=80, damage=22, speed=3.0, reach=14.0, cost=55, weapon="crossbow", ranged=True, hat=True),
    dict(name="Pikeman", role="reach wall", lives=150, damage=18, speed=3.0, reach=3.4, cost=45, weapon="pike"),
    # Castle.
    dict(name="Giant", role="siege brute", lives=900, damage=45, speed=2.6, reach=2.6, cost=160, weapon="club", size=1.9),
    dict(name="Ballista", role="heavy archer", lives=220, damage=60, speed=1.8, reach=20.0, cost=140, weapon="ballista", ranged=True, size=1.3, quiver=True),
    dict(name="Champion", role="elite", lives=520, damage=40, speed=4.4, reach=2.0, cost=150, weapon="axe", shield=True, size=1.3, plume=True, cape=True),
]


def weapon_parts(kind):
    if kind == "sword":
        return [part("Blade", "cube", [0, -0.55, 0.25], [0.07, 0.08, 0.85], STEEL),
                part("Guard", "cube", [0, -0.55, -0.05], [0.3, 0.06, 0.06], DARK)]
    if kind == "club":
        return [part("Club", "cylinder", [0, -0.55, 0.3], [0.12, 0.35, 0.12], WOOD, rotation=[90, 0, 0])]
    if kind == "axe":
        return [part("Haft", "cylinder", [0, -0.55, 0.35], [0.06, 0.4, 0.06], WOOD, rotation=[90, 0, 0]),
                part("AxeHead", "cube", [0, -0.42, 0.72], [0.05, 0.35, 0.25], STEEL)]
    if kind == "pike":
        return [part("Shaft", "cylinder", [0, -0.5, 0.9], [0.05, 1.5, 0.05], WOOD, rotation=[90, 0, 0]),
                part("Tip", "cube", [0, -0.5, 2.45], [0.08, 0.08, 0.3], STEEL)]
    if kind == "crossbow":
        # Held level in front: the stock along the arm's reach, the bow across its tip.
        return [part("Stock", "cube", [0, -0.55, 0.3], [0.08, 0.1, 0.75], WOOD),
                part("Prod", "cube", [0, -0.55, 0.62], [0.8, 0.06, 0.06], STEEL)]
    if kind == "ballista":
        # A bolt thrower carried on the arm: a heavy stock and a bow wider than the body.
        return [part("Stock", "cube", [0, -0.55, 0.35], [0.16, 0.16, 1.1], WOOD),
                part("Prod", "cube", [0, -0.5, 0.82], [1.6, 0.1, 0.1], WOOD),
                part("ProdTipL", "cube", [-0.8, -0.5, 0.74], [0.08, 0.12, 0.2], STEEL),
                part("ProdTipR", "cube", [0.8, -0.5, 0.74], [0.08, 0.12, 0.2], STEEL),
                part("Bolt", "cube", [0, -0.42, 0.6], [0.05, 0.05, 0.9], STEEL)]
    if kind == "spear":
        return [part("Shaft", "cylinder", [0, -0.5, 0.6], [0.05, 1.0, 0.05], WOOD, rotation=[90, 0, 0]),
                part("Tip", "cube", [0, -0.5, 1.62], [0.08, 0.08, 0.25], STEEL)]
    return []


def unit_prefab(troop, enemy):
    name = ("Enemy" if enemy else "") + troop["name"]
    size = troop.get("size", 1.0)
    ranged = troop.get("ranged", False)
    arm_children = [part("TeamArmR", "cube", [0, -0.25, 0], [0.14, 0.5, 0.14], [0.5, 0.5, 0.5, 1])]
    arm_children += weapon_parts(troop["weapon"])
    left_children = [part("TeamArmL", "cube", [0, -0.25, 0], [0.14, 0.5, 0.14], [0.5, 0.5, 0.5, 1])]
    if troop.get("shield"):
        shield = [0.06, 1.1, 0.7] if troop.get("tower") else [0.06, 0.6, 0.5]
        left_children.append(part("TeamShield", "cube", [-0.08, -0.35, 0.15], shield, [0.5, 0.5, 0.5, 1]))
    if troop["weapon"] == "bow":
        # A bent bow: grip in the hand, limbs sweeping back, the string behind.
        left_children += [
            part("BowGrip", "cube", [0, -0.5, 0.32], [0.06, 0.2, 0.06], WOOD),
            part("BowUpper", "cube", [0, -0.14, 0.24], [0.05, 0.55, 0.05], WOOD, rotation=[-25, 0, 0]),
            part("BowLower", "cube", [0, -0.86, 0.24], [0.05, 0.55, 0.05], WOOD, rotation=[25, 0, 0]),
            part("BowString", "cube", [0, -0.5, 0.12], [0.015, 1.0, 0.015], [0.9, 0.88, 0.8, 1]),
        ]
    model_children = [
        part("TeamBody", "capsule", [0, 1.0, 0], [0.62, 0.5, 0.45], [0.5, 0.5, 0.5, 1]),
        part("Head", "sphere", [0, 1.68, 0], [0.36, 0.36, 0.36], SKIN),
        part("TeamHelmet", "sphere", [0, 1.78, -0.02], [0.38, 0.2, 0.38], [0.5, 0.5, 0.5, 1]),
        pivot("HipL", [-0.15, 0.62, 0], [part("LegL", "cube", [0, -0.3, 0], [0.18, 0.6, 0.2], DARK)]),
        pivot("HipR", [0.15, 0.62, 0], [part("LegR", "cube", [0, -0.3, 0], [0.18, 0.6, 0.2], DARK)]),
        pivot("ShoulderR", [0.38, 1.32, 0], arm_children, rotation=[-20, 0, 0]),
        pivot("ShoulderL", [-0.38, 1.32, 0], left_children, rotation=[-20, 0, 0]),
    ]
    if troop.get("hat"):
        # A wide-brimmed kettle hat over the helmet.
        model_children.append(part("TeamBrim", "cylinder", [0, 1.8, 0], [0.62, 0.03, 0.62], [0.5, 0.5, 0.5, 1]))
    if troop.get("plume"):
        model_children.append(part("TeamPlume", "cube", [0, 2.0, -0.06], [0.07, 0.26, 0.36], [0.5, 0.5, 0.5, 1]))
    if troop.get("cape"):
        model_children.append(part("TeamCape", "cube", [0, 1.0, -0.3], [0.62, 0.95, 0.05], [0.5, 0.5, 0.5, 1],
                                   rotation=[8, 0, 0]))
    if troop.get("quiver"):
        model_children.append(part("Quiver", "cylinder", [0.18, 1.25, -0.3], [0.14, 0.3, 0.14], WOOD,
                                   rotation=[-20, 0, 10]))
    if ranged:
        model_children.append({"name": "HandArrow", "position": [0.0, 1.3, 0.45], "scale": [0.03, 0.03, 0.7],
                               "active": False,
                               "components": [{"type": "MeshRenderer", "mesh": "cube",
                                               "materials": [{"shader": "Standard", "color": WOOD}]}]})
        model_children.append({"name": "Spawner", "position": [0.0, 1.45, 0.7]})
    components = [
        {"type": "Unit", "lives": troop["lives"], "damage": troop["damage"],
         "attackTag": "Knight" if enemy else "Enemy", "ragdoll": "prefab:Corpse",
         "attackAudio": "arrow_release" if ranged else ("attack_blunt" if troop["weapon"] == "club" else "attack_sword"),
         "runAudio": "run"},
        {"type": "NavMeshAgent", "speed": troop["speed"], "stoppingDistance": troop["reach"],
         "radius": 0.45 * size, "acceleration": 16, "angularSpeed": 540},
        {"type": "CapsuleCollider", "radius": 0.42 * size, "height": 1.9 * size, "center": [0, 0.95 * size, 0]},
        {"type": "Animator", "controller": "Archer" if ranged else "Soldier"},
        {"type": "AudioSource", "volume": 0.25},
        {"type": "TeamPaint"},
        # A soft dark disc under the feet, so the unit stands on the ground at any distance.
        {"type": "ContactShadow", "radius": 0.6 * size, "opacity": 0.4},
    ]
    if ranged:
        components.append({"type": "Archer", "arrow": "prefab:Arrow",
                           "arrowSpawner": name + "/Model/Spawner",
                           "animationArrow": name + "/Model/HandArrow"})
    # Contacts need a Rigidbody on one side; a kinematic one follows the navigation. Every unit
    # carries one, so the weapons (which carry none) meet archers too but never each other.
    components.append({"type": "Rigidbody", "isKinematic": True, "useGravity": False})
    if not ranged:
        components.append({"type": "BloodSplash", "bloodSplash": "prefab:Blood"})
    # The weapon's reach as a capsule lying along the facing: the strike clip switches it on as the
    # blow lands, so its touch sprays the blood of the unit struck. It starts clear of the unit's
    # own capsule and reaches into a target standing at the reach, the smallest one too (a
    # peasant's capsule, radius 0.378). Archers strike with no weapon and carry none: their clips
    # leave it out.
    hit = None
    if not ranged:
        hit = {"name": "Hit", "layer": UNIT_LAYER, "active": False}
        radius = round(0.2 * size, 3)
        start = 0.42 * size + radius + 0.05
        end = max(start + 0.05, troop["reach"] - 0.378 - radius + 0.05)
        length = end - start
        hit["position"] = [0, 0.95, round(start, 3)]
        hit["rotation"] = [90, 0, 0]
        hit["components"] = [
            {"type": "CapsuleCollider", "radius": radius, "height": round(length + 2 * radius, 3),
             "center": [0, round(length / 2, 3), 0]},
            {"type": "BloodSplash", "bloodSplash": "prefab:Blood"},
        ]
    # What each part is for: Model scales the troop and carries the damage outline, and the clips
    # bob and twist it; the hip and shoulder pivots swing the limbs hung below them; Health holds
    # the bar (its slider) that faces the camera once the unit is hurt; Hit is the weapon's reach;
    # dust trails behind the feet while the unit is not striking.
    # The rigid parts (body, head, limbs, weapon, shield) are renderers of the joint they hang on,
    # not objects of their own: a unit is nine or ten objects instead of twenty.
    children = [
        fold_rigid_parts({"name": "Model", "scale": [size, size, size],
                          "components": [{"type": "ModelOutline", "enabled": False}],
                          "children": model_children}),
        {"name": "Health", "position": [0, 2.3 * size, 0], "components": [
            {"type": "Slider", "minValue": 0, "maxValue": troop["lives"], "value": troop["lives"]}]},
    ]
    if hit:
        children.append(hit)
    children.append(
        {"name": "dust", "position": [0, 0.05, -0.2], "rotation": [-60, 0, 0], "components": [
            {"type": "ParticleSystem", "playOnAwake": False, "loop": True, "emissionRate": 5,
             "startLifetime": 0.6, "startSpeed": 0.6, "startSize": 0.35,
             "startColor": [0.72, 0.64, 0.5, 0.45], "shapeRadius": 0.25, "maxParticles": 6}]})
    return {
        "name": name, "tag": "Enemy" if enemy else "Knight", "layer": UNIT_LAYER,
        "components": components,
        "children": children,
    }


def effects():
    # An arrow in flight and a corpse draw their parts as renderers of their root, as units do.
    write("prefabs/effects/Arrow.prefab.json", fold_rigid_parts({
        "name": "Arrow", "layer": ARROW_LAYER,
        "components": [
            {"type": "Rigidbody", "mass": 0.8, "drag": 0.0, "useGravity": True, "continuous": True,
             "sweepRadius": 0.06},
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.08},
            {"type": "Arrow"},
            # Played by the arrow when it strikes.
            {"type": "AudioSource", "clip": "arrow_hit", "volume": 0.3, "playOnAwake": False},
        ],
        "children": [
            part("Shaft", "cube", [0, 0, -0.3], [0.035, 0.035, 0.75], WOOD),
            part("Head", "cube", [0, 0, 0.08], [0.06, 0.06, 0.1], STEEL),
            {"name": "Hit", "components": [
                {"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 0.2,
                 "emissionRate": 0, "burstCount": 8, "startLifetime": 0.4, "startSpeed": 2.5,
                 "startSize": 0.12, "startColor": [0.85, 0.75, 0.55, 1], "coneAngle": 70,
                 "gravityModifier": 1, "maxParticles": 8}]},
        ],
    }))
    write("prefabs/effects/Blood.prefab.json", {
        "name": "Blood", "layer": EFFECT_LAYER,
        "components": [
            {"type": "ParticleSystem", "playOnAwake": True, "loop": False, "duration": 0.2, "emissionRate": 0,
             "burstCount": 10, "startLifetime": 0.45, "startSpeed": 2.2, "startSize": 0.14,
             "startColor": [0.7, 0.02, 0.02, 1], "coneAngle": 45, "gravityModifier": 1.2, "maxParticles": 10}],
    })
    write("prefabs/effects/Corpse.prefab.json", fold_rigid_parts({
        "name": "Corpse", "layer": EFFECT_LAYER,
        "components": [{"type": "DeleteParticles", "lifetime": 6},
                       # The body appears where the unit falls: its death cry.
                       {"type": "AudioSource", "clip": "death", "volume": 0.35, "playOnAwake": True}],
        "children": [
            part("Body", "capsule", [0, 0.28, 0], [0.6, 0.5, 0.45], [0.38, 0.34, 0.3, 1], rotation=[90, 0, 0]),
            part("Head", "sphere", [0, 0.22, 0.78], [0.34, 0.34, 0.34], SKIN),
        ],
    }))


def clip(name, length, curves, loop=True):
    write("anim/%s.clip.json" % name, {"length": length, "loop": loop, "curves": [
        {"path": path, "property": prop, "keys": keys} for path, prop, keys in curves]})


def animations():
    idle = [("Model", "localPosition.y", [[0, 0], [0.8, 0.03], [1.6, 0]])]
    run = [
        ("Model/HipL", "localEulerAngles.x", [[0, 0], [0.15, 35], [0.3, 0], [0.45, -35], [0.6, 0]]),
        ("Model/HipR", "localEulerAngles.x", [[0, 0], [0.15, -35], [0.3, 0], [0.45, 35], [0.6, 0]]),
        ("Model/ShoulderL", "localEulerAngles.x", [[0, -20], [0.15, -45], [0.45, 5], [0.6, -20]]),
        ("Model", "localPosition.y", [[0, 0], [0.15, 0.06], [0.3, 0], [0.45, 0.06], [0.6, 0]]),
    ]
    # Only the blow switches the weapon's reach on; standing and running keep it off. Archers have
    # no reach to switch: their clips stand and run the same without it.
    clip("UnitIdle", 1.6, idle + [("Hit", "active", [[0, 0], [1.6, 0]])])
    clip("UnitRun", 0.6, [("Hit", "active", [[0, 0], [0.6, 0]])] + run)
    clip("BowIdle", 1.6, idle)
    clip("BowRun", 0.6, run)
    clip("UnitStrike", 0.8, [
        ("Model/ShoulderR", "localEulerAngles.x", [[0, -20], [0.35, -130], [0.5, 40], [0.8, -20]]),
        ("Model", "localEulerAngles.y", [[0, 0], [0.35, -12], [0.5, 15], [0.8, 0]]),
        # On from the swing's last stretch until just after the blow (the arm is down at 0.5 s).
        ("Hit", "active", [[0, 0], [0.43, 0], [0.44, 1], [0.54, 1], [0.55, 0], [0.8, 0]]),
    ])
    clip("BowDraw", 1.0, [
        ("Model/ShoulderL", "localEulerAngles.x", [[0, -20], [0.2, -90], [0.95, -90], [1.0, -20]]),
        ("Model/ShoulderR", "localEulerAngles.x", [[0, -20], [0.25, -85], [0.9, -70], [1.0, -20]]),
    ])
    for controller, stand, run_clip, strike in (("Soldier", "UnitIdle", "UnitRun", "UnitStrike"),
                                                ("Archer", "BowIdle", "BowRun", "BowDraw")):
        write("anim/%s.controller.json" % controller, {
            "parameters": [{"name": "Attacking", "type": "bool"}, {"name": "Start", "type": "bool"}],
            "entry": "Idle",
            "states": [{"name": "Idle", "clip": stand, "loop": True},
                       {"name": "Run", "clip": run_clip, "loop": True},
                       {"name": "Attack", "clip": strike, "loop": True}],
            "transitions": [
                {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Start", "mode": "true"},
                                                             {"parameter": "Attacking", "mode": "false"}]},
                {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attacking", "mode": "true"}]},
                {"from": "Run", "to": "Attack", "conditions": [{"parameter": "Attacking", "mode": "true"}]},
                {"from": "Attack", "to": "Run", "conditions": [{"parameter": "Attacking", "mode": "false"}]},
                {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Start", "mode": "false"}]},
            ],
        })


def main():
    for troop in ROSTER:
        write("prefabs/units/%s.prefab.json" % troop["name"], unit_prefab(troop, enemy=False))
        write("prefabs/units/Enemy%s.prefab.json" % troop["name"], unit_prefab(troop, enemy=True))
    effects()
    animations()


if __name__ == "__main__":
    main()
