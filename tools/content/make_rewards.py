#!/usr/bin/env python3
"""Writes the prefabs of the reward features: the services' dialog, the potion shop panel and the
daily-rewards panel, plus the pieces the menu scene takes from here (rate, share and daily buttons,
the dialog layer and the deep-link handler).

    python3 tools/content/make_rewards.py

Output: assets/ui/rewards/*.prefab.json. tools/content/make_menu.py places the menu's pieces.
"""

import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from make_menu import (ASSETS, BUTTON, BUTTON_DARK, GOLD, INK, PANEL, WHITE, button, call, image, label,  # noqa: E402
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


def potion(name, picture, at, k=1.0):
    # A flask from the reward pictures, 64 pixels at k = 1.
    return obj(name, [rect(pos=at, size=(64 * k, 64 * k)),
                      image(WHITE, False, sprite=picture, preserveAspect=True)])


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
        [obj("Label", [stretch(), text("", 20, style="Bold")])]))
    write("ui/rewards/ServiceNotice.prefab.json", obj("ServiceNotice", [
        rect((0.5, 0), pivot=(0.5, 0), pos=(0, 60), size=(460, 56)), image([0, 0, 0, 0.8], False)],
        [obj("Text", [stretch(), text("", 22, WHITE)])]))


def dialog_layer():
    """The scene object that draws the services' dialogs above every other canvas."""
    return obj("Dialogs", [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                            "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                            "sortingOrder": 100},
                           {"type": "ServiceDialogView"}])


# ---- Potion shop -------------------------------------------------------------------------------

PACKS = [("Atk10", "10 Attack Potions", "buy10atk", "atk10Buy", "AttackPotion", 1),
         ("Atk100", "100 Attack Potions", "buy100atk", "atk100Buy", "AttackPotion", 3),
         ("Def10", "10 Health Potions", "buy10def", "def10Buy", "HealthPotion", 1),
         ("Def100", "100 Health Potions", "buy100def", "def100Buy", "HealthPotion", 3)]


def pack_card(name, title, operation, color, flasks, x):
    flask_row = [potion(f"Potion {i}", color, (40 * (i - (flasks - 1) / 2), 0), 1.2)
                 for i in range(flasks)]
    return obj(name, [rect(pos=(x, 10), size=(190, 270)), image([0.16, 0.19, 0.26, 1])], [
        obj("Potions", [rect(pos=(0, 55), size=(180, 90))], flask_row),
        label("Title", title, (0, -20), (180, 56), 20, WHITE, "MiddleCenter", style="Bold"),
        obj("Buy", [rect(pos=(0, -95), size=(160, 52)), image([0.15, 0.45, 0.22, 1]),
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
        potion("Attack icon", "AttackPotion", (-205, 0), 0.6),
        label("Attack", "0", (-130, 0), (100, 36), 24, WHITE, "MiddleLeft", style="Bold"),
        potion("Health icon", "HealthPotion", (55, 0), 0.6),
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
            obj("Ad potion", [rect(pos=(0, -205), size=(340, 54)), image([0.17, 0.43, 0.63, 1]),
                              {"type": "Button",
                               "onClick": [call("PotionShop", "PotionShopOnline.watchAnAdToGetPotion")]},
                              {"type": "AudioSource", "clip": "ui_click", "volume": 0.5},
                              {"type": "ClickSound"}],
                [obj("Label", [stretch(), text("Watch an ad: free potion", 20, style="Bold")])]),
            close_box("Close", [call("PotionShop", "PotionShopOnline.closeShop")], (-10, -10)),
        ])], active=False))


# ---- Daily rewards -----------------------------------------------------------------------------

# Day by day: the unit paid, how many, the picture shown. The streak starts again after the last day.
DAILY = [("Gems", 50, "Gem"), ("Health Potion", 3, "HealthPotion"), ("Attack Potion", 3, "AttackPotion"),
         ("Gems", 100, "Gem"), ("Health Potion", 5, "HealthPotion"), ("Attack Potion", 5, "AttackPotion"),
         ("Gems", 250, "Gem")]


def png(path, size, shade):
    """Writes an RGBA PNG whose pixel (x, y) (y down, 0..1) is shade(x, y) or None (clear)."""
    rows = b""
    for j in range(size):
        row = b"\0"
        for i in range(size):
            c = shade((i + 0.5) / size, (j + 0.5) / size)
            row += bytes([0, 0, 0, 0]) if c is None else bytes(int(255 * max(0, min(1, v))) for v in c)
        rows += row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def gem_shade(x, y):
    # A cut gem: a diamond, lighter facets on the upper left, a white glint.
    d = abs(x - 0.5) / 0.42 + abs(y - 0.52) / 0.46
    if d > 1:
        return None
    light = 0.75 + 0.25 * (1 if (x < 0.5) == (y < 0.52) else -0.4)
    if (x - 0.38) ** 2 + (y - 0.36) ** 2 < 0.004:
        return (1, 1, 1, 1)
    return (0.25 * light, 0.75 * light, 1.0 * light, 1)


def potion_shade(color):
    def shade(x, y):
        glass = (0.85, 0.9, 0.95, 1)
        if 0.4 < x < 0.6 and 0.08 < y < 0.16:
            return (0.55, 0.38, 0.2, 1)  # cork
        if 0.42 < x < 0.58 and 0.16 <= y < 0.36:
            return glass  # neck
        r = math.hypot(x - 0.5, y - 0.63)
        if r < 0.3:
            if (x - 0.4) ** 2 + (y - 0.55) ** 2 < 0.004:
                return (1, 1, 1, 1)
            if r > 0.26:
                return glass
            return tuple(list(color[:3]) + [1]) if y > 0.45 else (0.9, 0.92, 0.96, 0.6)
        return None
    return shade


def daily_prefabs():
    # One day of the table: its picture, "Day N", what it pays, and a mark once taken.
    write("ui/rewards/DailyRewardDay.prefab.json", obj("DailyRewardDay", [
        rect(size=(110, 160)), image([0.2, 0.22, 0.3, 1], False)], [
        label("Day", "Day 1", (0, 58), (104, 30), 20, WHITE, "MiddleCenter", style="Bold"),
        obj("Picture", [rect(pos=(0, 6), size=(64, 64)), image(WHITE, False, preserveAspect=True)]),
        label("Count", "50 Gems", (0, -48), (106, 40), 15, WHITE, "MiddleCenter"),
        obj("Taken", [rect((0, 0), (1, 0), (0.5, 0), size=(0, 22)), image([0.1, 0.3, 0.15, 0.9], False)],
            [obj("Label", [stretch(), text("TAKEN", 14, [0.7, 1, 0.7, 1], style="Bold")])], active=False),
    ]))
    panel = {"type": "DailyRewardsPanel",
             "rewardBox": "DailyRewards/Window/Reward box",
             "rewardImage": "DailyRewards/Window/Reward box/Picture",
             "rewardText": "DailyRewards/Window/Reward box/Text",
             "days": "DailyRewards/Window/Days",
             "dayTile": "prefab:DailyRewardDay",
             "claimButton": "DailyRewards/Window/Claim",
             "status": "DailyRewards/Window/Status"}
    write("ui/rewards/DailyRewards.prefab.json", obj("DailyRewards", [stretch(), image(SHADE), panel], [
        obj("Window", [rect(size=(940, 480)), image(PANEL),
                       {"type": "Outline", "effectColor": GOLD, "effectDistance": [2, -2]}], [
            label("Title", "Daily Rewards", (0, 200), (600, 56), 40, GOLD, "MiddleCenter", style="Bold"),
            label("Hint", "Come back every day: the rewards grow with each day in a row.", (0, 155),
                  (820, 30), 18, [0.75, 0.78, 0.85, 1], "MiddleCenter"),
            obj("Days", [rect(pos=(0, 30), size=(880, 160)),
                         {"type": "HorizontalLayoutGroup", "spacing": 14, "childAlignment": "MiddleCenter",
                          "childControlWidth": False, "childForceExpandWidth": False}]),
            label("Status", "", (0, -95), (700, 36), 24, WHITE, "MiddleCenter", style="Bold"),
            obj("Claim", [rect(pos=(0, -170), size=(260, 64)), image([0.15, 0.45, 0.22, 1]),
                          {"type": "Button", "onClick": [call("DailyRewards", "DailyRewardsPanel.claim")],
                           "disabledColor": [0.45, 0.45, 0.45, 1]},
                          {"type": "Shadow", "effectColor": [0, 0, 0, 0.5], "effectDistance": [3, -3]},
                          {"type": "AudioSource", "clip": "ui_click", "volume": 0.5},
                          {"type": "ClickSound"}],
                [obj("Label", [stretch(), text("Claim", 28, style="Bold")])]),
            close_box("Close", [call("DailyRewards", "DailyRewardsPanel.close")], (-10, -10)),
            # What a claim paid, over the window until the player takes note.
            obj("Reward box", [stretch(), image([0.06, 0.07, 0.1, 0.96])], [
                label("Heading", "Today's reward", (0, 150), (600, 50), 34, GOLD, "MiddleCenter", style="Bold"),
                obj("Picture", [rect(pos=(0, 40), size=(128, 128)), image(WHITE, False, preserveAspect=True)]),
                label("Text", "", (0, -70), (700, 50), 32, WHITE, "MiddleCenter", style="Bold"),
                button("OK", "OK", (0, -160), (200, 60),
                       [call("DailyRewards", "DailyRewardsPanel.closeRewardBox")]),
            ], active=False),
        ])], active=False))


def daily_rewards():
    write("data/DailyRewards.rewards.json",
          {"days": [{"unit": unit, "count": count, "picture": picture} for unit, count, picture in DAILY]})
    png("ui/rewards/pictures/Gem.png", 64, gem_shade)
    png("ui/rewards/pictures/AttackPotion.png", 64, potion_shade(ATTACK_RED))
    png("ui/rewards/pictures/HealthPotion.png", 64, potion_shade(HEALTH_GREEN))


# ---- Scene pieces ------------------------------------------------------------------------------

def potion_shop_pieces(button_pos=(-140, 40), anchor=(1, 0)):
    """The shop panel (closed) and the button that opens it, for a scene's canvas."""
    return [
        button("Potions", "Potion Shop", button_pos, (220, 48),
               [call("Canvas/PotionShop", "PotionShopOnline.openShop")], anchor=anchor),
        {"name": "PotionShop", "prefab": "PotionShop", "active": False},
    ]


def menu_reward_buttons(x=-450):
    """The start panel's column of reward buttons: daily reward, share and rate."""
    def reward_button(name, caption, y, calls, extra, color):
        b = button(name, caption, (x, y), (230, 54), calls, color=color, font=20)
        b["components"] += extra
        return b
    return [
        reward_button("Daily", "Daily Reward", 110, [call("Canvas/DailyRewards", "DailyRewardsPanel.open")],
                      [], [0.55, 0.4, 0.12, 1]),
        reward_button("Share", "Share: +15 gems", 40, [call("Canvas/Start panel/Share", "ShareButton.Share")],
                      [{"type": "ShareButton", "link": "https://ironfield.example.org/"}], [0.17, 0.43, 0.63, 1]),
        reward_button("Rate", "Rate: +250 gems", -30, [call("Menu", "Menu.ForceShowPopup")],
                      [{"type": "RatedButtonView"}], [0.17, 0.43, 0.63, 1]),
    ]


def menu_canvas_pieces():
    """Panels on the menu's canvas: the daily rewards (closed)."""
    return [{"name": "DailyRewards", "prefab": "DailyRewards", "active": False}]


def menu_scene_objects():
    """Root objects of the menu scene: the dialog layer, the daily-rewards total and the deep-link
    handler (the menu is the first scene, so a link that starts the game reaches it)."""
    return [dialog_layer(), obj("Daily rewards total", [{"type": "IntegrationDailyRewards"}]),
            obj("Deep links", [{"type": "ProcessDeepLinkMngr"}])]


def main():
    dialog_prefabs()
    potion_shop_prefab()
    daily_rewards()
    daily_prefabs()


if __name__ == "__main__":
    main()
