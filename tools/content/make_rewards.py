#!/usr/bin/env python3
"""Writes the prefabs of the reward features: the services' dialog, the potion shop panel and the
daily-rewards panel, plus the pieces the menu scene takes from here (rate, share and daily buttons,
the dialog layer and the deep-link handler).

    python3 tools/content/make_rewards.py

Output: assets/ui/rewards/*.prefab.json. tools/content/make_menu.py places the menu's pieces.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_menu import (BUTTON, BUTTON_DARK, GOLD, INK, PANEL, WHITE, button, call, image, label,  # noqa: E402
                       obj, rect, stretch, text, write)

ATTACK_RED = [0.85, 0.22, 0.2, 1]
HEALTH_GREEN = [0.25, 0.75, 0.35, 1]
GEM_BLUE = [0.35, 0.85, 1, 1]
SHADE = [0, 0, 0, 0.6]


def close_box(name, calls, pos):
    # The small square "X" in a window's upper right corner.
    return obj(name, [rect((1, 1), pivot=(1, 1), pos=pos, size=(48, 48)), image([0.5, 0.16, 0.14, 1]),
                      {"type": "Button", "onClick": calls}],
               [obj("Label", [stretch(), text("X", 26, style="Bold")])])


def potion(name, color, at, k=1.0):
    # A round-bellied flask drawn with rectangles: neck, cork, body and a highlight.
    parts = [("Neck", 0, 26, 16, 18, [0.8, 0.85, 0.9, 0.9]), ("Cork", 0, 38, 20, 8, [0.55, 0.38, 0.2, 1]),
             ("Body", 0, 0, 46, 40, color), ("Base", 0, -16, 36, 10, color),
             ("Shine", -10, 6, 8, 14, [1, 1, 1, 0.45])]
    return obj(name, [rect(pos=at, size=(60 * k, 80 * k))],
               [obj(n, [rect(pos=(k * x, k * y), size=(k * w, k * h)), image(c, False)])
                for n, x, y, w, h, c in parts])


# ---- The services' dialog ----------------------------------------------------------------------

def dialog_prefabs():
    # A shade over everything (it takes the clicks), a window with title, text, close box and a row
    # that receives one button per answer.
    write("ui/rewards/ServiceDialog.prefab.json", obj("ServiceDialog", [stretch(), image(SHADE)], [
        obj("Window", [rect(size=(620, 320)), image(PANEL),
                       {"type": "Outline", "effectColor": GOLD, "effectDistance": [2, -2]}], [
            label("Title", "", (0, 110), (520, 50), 32, GOLD, "MiddleCenter", style="Bold"),
            label("Body", "", (0, 20), (540, 110), 22, WHITE, "MiddleCenter"),
            close_box("Close", [], (-10, -10)),
            obj("Buttons", [rect(pos=(0, -105), size=(540, 60)),
                            {"type": "HorizontalLayoutGroup", "spacing": 20,
                             "childAlignment": "MiddleCenter", "childForceExpandWidth": True,
                             "childControlHeight": True, "childForceExpandHeight": True}]),
        ])]))
    write("ui/rewards/ServiceDialogButton.prefab.json", obj("ServiceDialogButton", [
        rect(size=(160, 60)), image(BUTTON), {"type": "Button"},
        {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [3, -3]},
        {"type": "AudioSource", "clip": "ui_click", "volume": 0.5}, {"type": "ClickSound"}],
        [obj("Label", [stretch(), text("", 22, style="Bold")])]))


def dialog_layer():
    """The scene object that draws the services' dialogs above every other canvas."""
    return obj("Dialogs", [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                            "sortingOrder": 100},
                           {"type": "ServiceDialogView"}])


# ---- Potion shop -------------------------------------------------------------------------------

PACKS = [("Atk10", "10 Attack Potions", "buy10atk", "atk10Buy", ATTACK_RED, 1),
         ("Atk100", "100 Attack Potions", "buy100atk", "atk100Buy", ATTACK_RED, 3),
         ("Def10", "10 Health Potions", "buy10def", "def10Buy", HEALTH_GREEN, 1),
         ("Def100", "100 Health Potions", "buy100def", "def100Buy", HEALTH_GREEN, 3)]


def pack_card(name, title, operation, color, flasks, x):
    flask_row = [potion(f"Potion {i}", color, (28 * (i - (flasks - 1) / 2), 0), 0.9)
                 for i in range(flasks)]
    return obj(name, [rect(pos=(x, 10), size=(190, 270)), image([0.16, 0.19, 0.26, 1])], [
        obj("Potions", [rect(pos=(0, 55), size=(180, 90))], flask_row),
        label("Title", title, (0, -20), (180, 56), 20, WHITE, "MiddleCenter", style="Bold"),
        obj("Buy", [rect(pos=(0, -95), size=(160, 52)), image([0.2, 0.55, 0.3, 1]),
                    {"type": "Button", "onClick": [call("PotionShop", "PotionShopOnline." + operation)]},
                    {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [3, -3]},
                    {"type": "AudioSource", "clip": "ui_click", "volume": 0.5}, {"type": "ClickSound"}],
            [obj("Price", [stretch(), text("...", 24, style="Bold")])]),
    ])


def potion_shop_prefab():
    cards = [pack_card(name, title, op, color, flasks, -315 + 210 * i)
             for i, (name, title, op, _, color, flasks) in enumerate(PACKS)]
    shop = {"type": "PotionShopOnline"}
    for name, _, _, field, _, _ in PACKS:
        shop[field] = f"PotionShop/Window/{name}/Buy/Price"
    counts = obj("Held", [rect(pos=(0, 175), size=(600, 36))], [
        potion("Attack icon", ATTACK_RED, (-200, 0), 0.4),
        label("Attack", "0", (-130, 0), (100, 36), 24, WHITE, "MiddleLeft", style="Bold"),
        potion("Health icon", HEALTH_GREEN, (60, 0), 0.4),
        label("Health", "0", (130, 0), (100, 36), 24, WHITE, "MiddleLeft", style="Bold"),
    ])
    write("ui/rewards/PotionShop.prefab.json", obj("PotionShop", [
        stretch(), image(SHADE), shop,
        {"type": "PotionCounter", "atkPotions": "PotionShop/Window/Held/Attack",
         "defPotions": "PotionShop/Window/Held/Health"}], [
        obj("Window", [rect(size=(900, 520)), image(PANEL),
                       {"type": "Outline", "effectColor": GOLD, "effectDistance": [2, -2]}], [
            label("Title", "Potion Shop", (0, 222), (600, 56), 40, GOLD, "MiddleCenter", style="Bold"),
            counts,
            *cards,
            obj("Ad potion", [rect(pos=(0, -205), size=(340, 54)), image([0.2, 0.5, 0.7, 1]),
                              {"type": "Button",
                               "onClick": [call("PotionShop", "PotionShopOnline.watchAnAdToGetPotion")]},
                              {"type": "AudioSource", "clip": "ui_click", "volume": 0.5},
                              {"type": "ClickSound"}],
                [obj("Label", [stretch(), text("Watch an ad: free potion", 20, style="Bold")])]),
            close_box("Close", [call("PotionShop", "PotionShopOnline.closeShop")], (-10, -10)),
        ])], active=False))


# ---- Scene pieces ------------------------------------------------------------------------------

def potion_shop_pieces(button_pos=(-140, 40), anchor=(1, 0)):
    """The shop panel (closed) and the button that opens it, for a scene's canvas."""
    return [
        button("Potions", "Potion Shop", button_pos, (220, 56),
               [call("Canvas/PotionShop", "PotionShopOnline.openShop")], anchor=anchor),
        {"name": "PotionShop", "prefab": "PotionShop", "active": False},
    ]


def main():
    dialog_prefabs()
    potion_shop_prefab()


if __name__ == "__main__":
    main()
