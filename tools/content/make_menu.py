#!/usr/bin/env python3
"""Writes the menu scene, its prefabs and animations, and the placeholder scenes the menu leads to.

    python3 tools/content/make_menu.py

Output: assets/scenes/Menu.scene.json, the 3D diorama in assets/scenes/End screen.scene.json,
assets/ui/menu/*.prefab.json, assets/ui/menu/anim/*.json and
assets/scenes/{CastleHallowen,Sandbox,OnlineMenu}.scene.json (only while those do not exist yet).
"""

import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# The roster in the order every scene uses, and each troop's coin cost.
ROSTER = [
    ("Peasant", 10), ("Swordsman", 20), ("Spearman", 25), ("Bowman", 30), ("ShieldBearer", 35),
    ("Axeman", 40), ("Knight", 70), ("Crossbowman", 55), ("Pikeman", 45), ("Giant", 160),
    ("Ballista", 140), ("Champion", 150),
]
PREVIEW_LAYER = 9

GOLD = [1.0, 0.82, 0.25, 1]
WHITE = [1, 1, 1, 1]
INK = [0.08, 0.09, 0.12, 1]
PANEL = [0.1, 0.12, 0.17, 1]
BUTTON = [0.62, 0.33, 0.16, 1]
BUTTON_DARK = [0.22, 0.25, 0.32, 1]


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min),
            "anchorMax": list(anchor_max if anchor_max else anchor_min), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), size=(-2 * inset, -2 * inset))


def image(color, raycast=True, **extra):
    c = {"type": "Image", "color": color}
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def text(value, size=24, color=WHITE, align="MiddleCenter", style=None):
    c = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False}
    if style:
        c["fontStyle"] = style
    return c


def obj(name, components, children=None, active=True, **extra):
    o = {"name": name, "components": components}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    o.update(extra)
    return o


def call(target, operation, arg=None):
    b = {"target": target, "call": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def button(name, label, pos, size, calls, color=BUTTON, font=26, anchor=(0.5, 0.5), active=True):
    return obj(name, [rect(anchor, pos=pos, size=size), image(color),
                      {"type": "Button", "onClick": calls},
                      {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [3, -3]}],
               [obj("Label", [stretch(), text(label, font, style="Bold")])], active=active)


def label(name, value, pos, size, font=22, color=WHITE, align="MiddleLeft", anchor=(0.5, 0.5),
          style=None):
    return obj(name, [rect(anchor, pos=pos, size=size), text(value, font, color, align, style)])


# Every button clicks: scene buttons through the scene's "UI Sound" object, buttons made from a
# prefab through a source of their own (a prefab's calls cannot reach a scene object).
CLICK = {"type": "AudioSource", "clip": "ui_click", "volume": 0.5}
UI_SOUND = obj("UI Sound", [CLICK])


def with_click_sound(objects):
    """Adds the click to the calls of every button under `objects`."""
    def walk(o):
        for component in o.get("components", []):
            if component["type"] == "Button":
                component.setdefault("onClick", []).append(call(UI_SOUND["name"], "AudioSource.play"))
        for child in o.get("children", []):
            walk(child)

    for o in objects:
        walk(o)
    return objects


def clicking_prefab(root):
    """A prefab whose root button clicks through its own audio source."""
    root["components"] += [dict(CLICK), {"type": "ClickSound"}]
    return root


def write(path, document):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(document, f, indent=1)
        f.write("\n")


# ---- Animations ----------------------------------------------------------------------------------

def clip(curves, length=0.3):
    return {"length": length, "loop": False,
            "curves": [{"property": p, "keys": keys} for p, keys in curves]}


def animations():
    # The start panel slides in from the left and fades; hidden, it sits off screen so its buttons
    # cannot be pressed behind the other panels.
    write("ui/menu/anim/MenuPanelShown.clip.json",
          clip([("RectTransform.anchoredPosition.x", [[0, -900], [0.3, 0]]),
                ("CanvasGroup.alpha", [[0, 0], [0.3, 1]])]))
    write("ui/menu/anim/MenuPanelHidden.clip.json",
          clip([("RectTransform.anchoredPosition.x", [[0, 0], [0.3, -900]]),
                ("CanvasGroup.alpha", [[0, 1], [0.3, 0]])]))
    write("ui/menu/anim/MenuPanelOpen.clip.json",
          clip([("RectTransform.anchoredPosition.x", [[0, 0]]), ("CanvasGroup.alpha", [[0, 1]])], 0.1))
    # The scene starts with the panel in place; it slides only when another panel takes its turn.
    write("ui/menu/anim/StartPanel.controller.json", {
        "parameters": [{"name": "enabled", "type": "bool", "default": True}],
        "entry": "Open",
        "states": [{"name": "Open", "clip": "MenuPanelOpen"},
                   {"name": "Shown", "clip": "MenuPanelShown"},
                   {"name": "Hidden", "clip": "MenuPanelHidden"}],
        "transitions": [
            {"from": "Open", "to": "Hidden",
             "conditions": [{"parameter": "enabled", "mode": "false"}]},
            {"from": "Shown", "to": "Hidden",
             "conditions": [{"parameter": "enabled", "mode": "false"}]},
            {"from": "Hidden", "to": "Shown",
             "conditions": [{"parameter": "enabled", "mode": "true"}]}]})
    # A page change flashes the level grid in.
    write("ui/menu/anim/LevelPageIdle.clip.json", clip([("CanvasGroup.alpha", [[0, 1]])], 0.1))
    write("ui/menu/anim/LevelPageEffect.clip.json",
          clip([("CanvasGroup.alpha", [[0, 0.2], [0.25, 1]])], 0.25))
    write("ui/menu/anim/LevelSelect.controller.json", {
        "parameters": [{"name": "effect", "type": "trigger"}],
        "entry": "Idle",
        "states": [{"name": "Idle", "clip": "LevelPageIdle"},
                   {"name": "Effect", "clip": "LevelPageEffect"}],
        "transitions": [
            {"from": "any", "to": "Effect",
             "conditions": [{"parameter": "effect", "mode": "trigger"}]},
            {"from": "Effect", "to": "Idle", "exitTime": 1.0}]})


# ---- Prefabs -------------------------------------------------------------------------------------

def padlock(at=(0, 0), k=1.0):
    # Body and shackle of a padlock drawn with plain rectangles, centred on `at`, scaled by `k`.
    steel = [0.85, 0.85, 0.9, 1]
    parts = [("Shackle L", -13, 16, 6, 26, steel), ("Shackle R", 13, 16, 6, 26, steel),
             ("Shackle T", 0, 28, 32, 6, steel), ("Body", 0, -6, 44, 34, steel),
             ("Keyhole", 0, -4, 6, 14, INK)]
    return [obj(name, [rect(pos=(at[0] + k * x, at[1] + k * y), size=(k * w, k * h)),
                       image(color, False)])
            for name, x, y, w, h, color in parts]


def prefabs():
    # A level button: number text first, shadow, image and button on the root, "Lock" shown. A
    # locked level keeps its number readable under the shade, the padlock in a corner.
    write("ui/menu/MenuLevelButton.prefab.json", clicking_prefab(obj("MenuLevelButton", [
        rect(size=(130, 130)), image([0.62, 0.36, 0.12, 1]),
        {"type": "Shadow", "effectColor": [0, 0, 0, 0.6], "effectDistance": [1, -1]},
        {"type": "Button"}], [
        obj("Number", [stretch(), text("1", 54, WHITE, style="Bold")]),
        obj("Lock", [stretch(), image([0.05, 0.05, 0.08, 0.45], False)], padlock((38, -36), 0.6)),
    ])))
    # A level page: up to six buttons in two rows.
    write("ui/menu/MenuLevelPage.prefab.json", obj("MenuLevelPage", [
        stretch(),
        {"type": "GridLayoutGroup", "cellSize": [130, 130], "spacing": [34, 34],
         "constraint": "FixedColumnCount", "constraintCount": 3, "childAlignment": "MiddleCenter"}]))
    # A shop button: picture on the root, level and cost texts, lock icon as the fourth image. The
    # shade and its padlock are off until the menu turns the icon on (image and object); the
    # padlock sits aside so the troop still shows under the shade.
    write("ui/menu/ShopTroopButton.prefab.json", clicking_prefab(obj("ShopTroopButton", [
        rect((0, 1), pivot=(0, 1), size=(100, 108)), image([1, 1, 1, 1]),
        {"type": "Button"}, {"type": "TroopSelector"}], [
        obj("LevelBadge", [rect((0, 1), (1, 1), (0.5, 1), size=(0, 20)), image([0, 0, 0, 0.5], False)],
            [obj("Level", [stretch(), text("L.0", 16)])]),
        obj("CostBadge", [rect((0, 0), (1, 0), (0.5, 0), size=(0, 20)), image([0, 0, 0, 0.5], False)],
            [obj("Cost", [stretch(), text("$0", 16, GOLD)])]),
        # The shade covers the picture between the badges, so level and cost stay readable.
        obj("Lock", [rect((0, 0), (1, 1), size=(0, -40)), image([0.05, 0.05, 0.08, 0.6], False, enabled=False)],
            padlock((33, -4), 0.5), active=False),
    ])))


# ---- The menu scene ------------------------------------------------------------------------------

def background():
    # The 3D diorama (diorama.py) shows through the empty, slowly growing background.
    return obj("Background", [stretch(-80), {"type": "animateBackgroundMenu"}])


def start_panel():
    entries = [
        ("Campaign", "Campaign", "Menu.openCampaign"),
        ("Upgrades", "Upgrade Troops", "Menu.openTroops"),
        ("Halloween", "Halloween Castle", "Menu.openHalloweenCastle"),
        ("Sandbox", "Sandbox", "Menu.creditsOpen"),
        ("Online", "Online Battles", "Menu.howToPlayOpen"),
        ("Options", "Options", "Menu.options"),
    ]
    # The game's title goes with the start panel, so no other panel shows it behind its own.
    children = [label("Game title", "IRONFIELD", (0, 330), (700, 90), 72, GOLD, "MiddleCenter",
                      style="Bold")]
    y = 150
    for name, caption, operation in entries:
        children.append(button(name, caption, (0, y), (340, 58), [call("Menu", operation)],
                               color=BUTTON if name == "Campaign" else BUTTON_DARK))
        y -= 70
    # The how-to-play and credits panels are shown straight from their buttons.
    children.append(button("How to play", "How to Play", (-88, y), (164, 50),
                           [call("Canvas/How to play", "GameObject.setActive", True)],
                           color=BUTTON_DARK, font=20))
    children.append(button("Credits", "Credits", (88, y), (164, 50),
                           [call("Canvas/Credits", "GameObject.setActive", True)],
                           color=BUTTON_DARK, font=20))
    from make_rewards import menu_reward_buttons
    children += menu_reward_buttons()
    return obj("Start panel", [rect(pos=(0, -40), size=(400, 560)),
                               {"type": "CanvasGroup"},
                               {"type": "Animator", "controller": "StartPanel"}], children)


def level_select():
    # The pages' container sits directly under the level select, which is shown and hidden whole.
    return obj("Level select", [stretch(), image([0, 0, 0, 0.45]), {"type": "CanvasGroup"},
                                {"type": "Animator", "controller": "LevelSelect"}], [
        obj("Window", [rect(size=(860, 560)), image(PANEL)]),
        label("Title", "Desert", (0, 230), (600, 60), 40, GOLD, "MiddleCenter", style="Bold"),
        obj("Pages", [rect(pos=(0, 0), size=(560, 300))]),
        button("Left", "<", (-360, 0), (80, 120), [call("Menu", "Menu.changePage", -1)], font=48),
        button("Right", ">", (360, 0), (80, 120), [call("Menu", "Menu.changePage", 1)], font=48),
        button("Back", "Back", (0, -225), (220, 56), [call("Menu", "Menu.back")], BUTTON_DARK),
    ])


def stat_row(name, caption, y):
    return [label(name + " label", caption, (-70, y), (160, 30), 20, [0.75, 0.78, 0.85, 1]),
            label(name, "0", (90, y), (160, 30), 22, WHITE, style="Bold")]


def upgrade_shop():
    stats = [label("Name", "Peasant", (0, 175), (380, 44), 30, GOLD, "MiddleCenter", style="Bold")]
    for i, (name, caption) in enumerate([("Damage", "Damage"), ("Health", "Health"), ("Range", "Range"),
                                          ("Speed", "Speed"), ("Cost", "Cost"), ("Level", "Level")]):
        stats += stat_row(name, caption, 115 - 38 * i)
    buy = obj("Buy", [rect(pos=(0, -165), size=(330, 72)), image([0.15, 0.45, 0.22, 1]),
                      {"type": "Button", "onClick": [call("Menu", "Menu.buyTroopSelectedLevelUP")],
                       "disabledColor": [0.45, 0.45, 0.45, 1]},
                      {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [3, -3]}],
              [obj("Caption", [stretch(), text("Unlock Level 1 \n 40 Gems", 22, style="Bold")])])
    return obj("Upgrade shop", [stretch(), image([0.06, 0.07, 0.1, 1])], [
        label("Heading", "Upgrade Troops", (0, 310), (600, 60), 40, GOLD, "MiddleCenter",
              anchor=(0.5, 0.5), style="Bold"),
        obj("Troops backdrop", [rect(pos=(-362, 0), size=(460, 364)), image([0.2, 0.22, 0.3, 1], False)]),
        obj("Troops", [rect(pos=(-362, 0), size=(436, 340)),
                       {"type": "GridLayoutGroup", "cellSize": [100, 108], "spacing": [12, 8],
                        "constraint": "FixedColumnCount", "constraintCount": 4}]),
        obj("Preview", [rect(pos=(40, 0), size=(270, 460)), image([0.16, 0.19, 0.26, 1])], [
            obj("Picture", [stretch(10), image([1, 1, 1, 1], False, preserveAspect=True),
                            {"type": "ShopPreview", "menu": "Menu", "pixelsX": 250,
                             "pixelsY": 440}])]),
        obj("Stats", [rect(pos=(390, 0), size=(400, 460)), image([0.12, 0.14, 0.2, 1])], stats + [buy]),
        button("Back", "Back", (-540, -300), (180, 56), [call("Menu", "Menu.backTroops")], BUTTON_DARK),
    ], active=False)


def how_to_play():
    steps = ("Buy troops with coins and place them on the grid facing the enemy army.\n"
             "Press Start: every unit then fights on its own.\n"
             "Win to earn gems and unlock the next level; spend gems on troop levels.")
    return obj("How to play", [stretch(), image([0, 0, 0, 0.6])], [
        # Below the game's title, which stays behind the shade.
        obj("Window", [rect(pos=(0, -40), size=(900, 520)), image(PANEL)], [
            label("Title", "How to Play", (0, 215), (600, 50), 38, GOLD, "MiddleCenter", style="Bold"),
            label("Steps", steps, (0, 125), (820, 110), 20, WHITE, "UpperLeft"),
            label("Player information", "", (0, -75), (820, 240), 20, [0.85, 0.9, 1, 1], "UpperLeft"),
            button("Close", "Close", (0, -215), (200, 52), [call("Menu", "Menu.closeHowToPlay")],
                   BUTTON_DARK),
        ])])


def credits():
    lines = "Ironfield\n\nDesign, code and art: the Ironfield team\nFont: DejaVu Sans\n\nThanks for playing!"
    return obj("Credits", [stretch(), image([0, 0, 0, 0.6])], [
        obj("Window", [rect(size=(640, 440)), image(PANEL)], [
            label("Title", "Credits", (0, 170), (400, 50), 38, GOLD, "MiddleCenter", style="Bold"),
            label("Text", lines, (0, 0), (560, 260), 22, WHITE, "MiddleCenter"),
            button("Close", "Close", (0, -175), (200, 52), [call("Menu", "Menu.closeCredits")],
                   BUTTON_DARK),
        ])])


def header():
    return obj("Header", [stretch()], [
        obj("Gems", [rect((1, 1), pivot=(1, 1), pos=(-20, -20), size=(200, 52)), image([0, 0, 0, 0.55], False)], [
            # A cut gem: a square turned 45 degrees with a lighter table facet on top.
            obj("Gem", [rect((0, 0.5), pos=(30, 0), size=(24, 24)), image([0.2, 0.62, 0.9, 1], False)],
                [obj("Facet", [rect(size=(13, 13)), image([0.62, 0.92, 1, 1], False)])],
                rotation=[0, 0, 45]),
            obj("Count", [rect((0, 0), (1, 1), pos=(20, 0), size=(-40, 0)), text("0", 28, WHITE, "MiddleCenter", "Bold")]),
        ]),
        button("Reward", "Watch ad: +300 gems", (-120, -100), (200, 44),
               [call("Menu", "Menu.whatchRewarded")], [0.12, 0.36, 0.56, 1], 16, anchor=(1, 1),
               active=False),
    ])


def previews():
    # Inert copies of the unit templates, drawn only into the shop's preview picture.
    children = []
    for i, (name, _) in enumerate(ROSTER):
        children.append({"name": name, "prefab": name, "layer": PREVIEW_LAYER, "active": i == 0,
                         "components": [{"type": "Unit", "enabled": False},
                                        {"type": "NavMeshAgent", "enabled": False},
                                        {"type": "CapsuleCollider", "enabled": False}]})
    return {"name": "PerspectiveRender", "layer": PREVIEW_LAYER, "position": [0, -200, 0],
            "children": children}


def particle(name, color, count, speed, cone, sound=None):
    # A burst from a ring round the troop's feet, rising (the emitter's forward turned up) to
    # about its head, so it stays inside the preview picture. A sound plays as each copy appears.
    effect = {"name": name, "layer": PREVIEW_LAYER, "rotation": [-90, 0, 0], "components": [
        {"type": "ParticleSystem", "duration": 0.6, "loop": False, "startLifetime": 0.8,
         "startSpeed": speed, "startSize": 0.2, "emissionRate": 0, "burstCount": count,
         "startColor": color, "shapeRadius": 0.5, "coneAngle": cone}]}
    if sound:
        effect["components"].append({"type": "AudioSource", "clip": sound, "volume": 0.7,
                                     "playOnAwake": True})
    return effect


def menu_scene():
    import diorama
    import make_rewards as menu_rewards
    troops = [{"deployableTroops": "prefab:" + name, "troopCosts": cost} for name, cost in ROSTER]
    menu = {"type": "Menu",
            "startPanel": "Canvas/Start panel",
            "activeButtonColor": [0.62, 0.36, 0.12, 1],
            "disabledButtonColor": [0.35, 0.36, 0.4, 1],
            "levelPanelParent": "Canvas/Level select/Pages",
            "levelPanel": "prefab:MenuLevelPage",
            "levelButton": "prefab:MenuLevelButton",
            "title": "Canvas/Level select/Title",
            "maxLevelsPerPage": 6,
            "leftButton": "Canvas/Level select/Left",
            "rightButton": "Canvas/Level select/Right",
            "howToPlay": "Canvas/How to play",
            "credits": "Canvas/Credits",
            "transition": "Canvas/Transition",
            "TroopsPanelParent": "Canvas/Upgrade shop/Troops",
            "buttonTroops": "prefab:ShopTroopButton",
            "PlayerGems": "Canvas/Header/Gems/Count",
            "statsName": "Canvas/Upgrade shop/Stats/Name",
            "statsDamage": "Canvas/Upgrade shop/Stats/Damage",
            "statsHealth": "Canvas/Upgrade shop/Stats/Health",
            "statsRange": "Canvas/Upgrade shop/Stats/Range",
            "statsSpeed": "Canvas/Upgrade shop/Stats/Speed",
            "statsCost": "Canvas/Upgrade shop/Stats/Cost",
            "statsLevel": "Canvas/Upgrade shop/Stats/Level",
            "costLevelUpStart": 40,
            "buyLevelButton": "Canvas/Upgrade shop/Stats/Buy",
            "rewardButton": "Canvas/Header/Reward",
            "PerspectiveRender": "PerspectiveRender",
            "ParticleSwitch": "Effects/Switch",
            "ParticleLevelUp": "Effects/Level up",
            "troops": troops}
    canvas = obj("Canvas", [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                             "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], [
        background(),
        start_panel(), level_select(), upgrade_shop(), how_to_play(), credits(),
        header(),
        *menu_rewards.menu_canvas_pieces(),
        obj("Transition", [stretch(), image([0, 0, 0, 1], False), {"type": "CanvasGroup", "alpha": 0,
                                                                    "blocksRaycasts": False},
                           {"type": "Animator", "controller": "Fade"}]),
    ])
    return {"objects": [
        *diorama.objects(-1 & ~(1 << PREVIEW_LAYER)),
        {"name": "Menu", "components": [menu]},
        {"name": "Effects", "active": False, "children": [
            particle("Switch", [1, 1, 1, 1], 60, 1.6, 35),
            particle("Level up", [1, 0.82, 0.25, 1], 120, 2.4, 15, sound="level_up")]},
        previews(),
        with_click_sound([canvas])[0],
        UI_SOUND,
        *menu_rewards.menu_scene_objects(),
    ]}


def placeholder(title):
    # A scene still to be built: its name and the way back to the menu.
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        obj("Canvas", [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                        "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                       {"type": "BackToMenu", "transition": "Canvas/Transition"}], [
            obj("Background", [stretch(), image([0.1, 0.12, 0.17, 1], False)]),
            label("Title", title, (0, 80), (900, 80), 54, GOLD, "MiddleCenter", style="Bold"),
            label("Note", "Coming soon.", (0, 10), (900, 40), 26, WHITE, "MiddleCenter"),
            button("Back", "Menu", (0, -90), (220, 60), [call("Canvas", "BackToMenu.back")]),
            obj("Transition", [stretch(), image([0, 0, 0, 1], False),
                               {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
                               {"type": "Animator", "controller": "Fade"}]),
        ]),
    ]}


def end_screen():
    """The end screen (kept by hand) with the menu's diorama behind it: its own camera and any
    earlier diorama give way to the new one, and its full-screen background becomes a plate behind
    the message and the button, below the battle."""
    import diorama
    path = os.path.join(ASSETS, "scenes", "End screen.scene.json")
    with open(path) as f:
        scene = json.load(f)
    world = diorama.objects()
    names = {o["name"] for o in world}
    objects = [o for o in scene["objects"] if o["name"] not in names]
    # The plate, the message and the button sit in the lower third, under the battle.
    places = {"Background": -185, "Message": -140, "Back To Menu": -240}
    for o in objects:
        for child in o.get("children", []) if o["name"] == "Canvas" else []:
            if child["name"] == "Background":
                child["components"] = [rect(size=(980, 230)), image([0.08, 0.09, 0.12, 0.82], False)]
            if child["name"] in places:
                child["components"][0]["anchoredPosition"] = [0, places[child["name"]]]
    scene["objects"] = world + objects
    write("scenes/End screen.scene.json", scene)


def main():
    import diorama
    animations()
    diorama.animations(write)
    prefabs()
    write("scenes/Menu.scene.json", menu_scene())
    end_screen()
    for scene, title in [("CastleHallowen", "Halloween Castle"), ("Sandbox", "Sandbox"),
                         ("OnlineMenu", "Online Battles")]:
        path = os.path.join(ASSETS, "scenes", scene + ".scene.json")
        if not os.path.exists(path):
            write("scenes/" + scene + ".scene.json", placeholder(title))


if __name__ == "__main__":
    main()
