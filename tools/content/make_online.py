#!/usr/bin/env python3
"""Writes the online menu scene: the sign-in screens, the registration screen and the armies
screen with the opponent list, the defense collection and the statistics panel.

    python3 tools/content/make_online.py

Output: assets/scenes/OnlineMenu.scene.json.
"""

from make_menu import (BUTTON, BUTTON_DARK, GOLD, PANEL, ROSTER, UI_SOUND, WHITE, button, call,
                       image, label, obj, rect, stretch, text, with_click_sound, write)

RED = [1.0, 0.35, 0.3, 1]
FIELD = [0.93, 0.94, 0.97, 1]
INK = [0.1, 0.11, 0.14, 1]
MUTED = [0.7, 0.74, 0.82, 1]
ROW_HEIGHT = 58
CELL = "Canvas/Armies screen/Army cell/"

LOGIN = "Login"
CANVAS = "Canvas"


def field(screen, name, caption, pos, content="Standard", submit=None, tab_next=None, limit=64):
    """A captioned input field; return submits through `submit`, tab moves on to `tab_next`."""
    path = screen + name + "/"
    component = {"type": "InputField", "contentType": content, "characterLimit": limit,
                 "textComponent": path + "Text", "placeholder": path + "Placeholder"}
    if submit:
        component["onSubmit"] = [call(LOGIN, submit)]
    if tab_next:
        component["tabNext"] = tab_next
    x, y = pos
    return [label(name + " caption", caption, (x, y + 44), (420, 28), 20, MUTED),
            obj(name, [rect(pos=pos, size=(420, 52)), image(FIELD), component], [
                obj("Placeholder", [rect((0, 0), (1, 1), size=(-28, 0)),
                                    text(caption, 22, [0.38, 0.4, 0.46, 1], "MiddleLeft")]),
                obj("Text", [rect((0, 0), (1, 1), size=(-28, 0)), text("", 24, INK, "MiddleLeft")]),
            ])]


def window(name, title, children, active=True, size=(560, 520)):
    return obj(name, [rect(pos=(0, -30), size=size), image(PANEL)], [
        label("Title", title, (0, size[1] / 2 - 44), (500, 50), 34, GOLD, "MiddleCenter",
              style="Bold")] + children, active=active)


def login_screen():
    s = "Canvas/Login screen/"
    return window("Login screen", "Sign In", field(
        s, "Email", "E-mail", (0, 120), "EmailAddress", "LoginOnline.LogInClick", s + "Password") +
        field(s, "Password", "Password", (0, 20), "Password", "LoginOnline.LogInClick", s + "Email") + [
        button("Sign in", "Sign In", (-110, -60), (200, 56), [call(LOGIN, "LoginOnline.LogInClick")]),
        button("Forgot", "Forgot password?", (110, -60), (200, 56),
               [call(LOGIN, "LoginOnline.ResetPassClick")], BUTTON_DARK, 20),
        button("Register", "Create an account", (-110, -140), (200, 56),
               [call(LOGIN, "LoginOnline.RegisteSwitchClick")], BUTTON_DARK, 20),
        button("Guest", "Play as guest", (110, -140), (200, 56),
               [call(LOGIN, "LoginOnline.SingInAnonimousClick")], [0.17, 0.43, 0.63, 1], 20),
        label("Hint", "Guests play under a generated army name.", (0, -210), (500, 40), 16, MUTED, "MiddleCenter"),
    ])


def register_screen():
    s = "Canvas/Register screen/"
    submit = "LoginOnline.RegisterSingInClick"
    return window("Register screen", "Create an Account",
                  field(s, "User name", "Army name", (0, 140), "Standard", submit, s + "Email", 24) +
                  field(s, "Email", "E-mail", (0, 40), "EmailAddress", submit, s + "Password") +
                  field(s, "Password", "Password (8 characters or more)", (0, -60), "Password", submit,
                        s + "User name") + [
        button("Create", "Register", (-110, -160), (200, 56), [call(LOGIN, submit)]),
        button("Back to sign in", "I have an account", (110, -160), (200, 56),
               [call(LOGIN, "LoginOnline.LoginSwitchClick")], BUTTON_DARK, 20),
        button("Guest", "Play as guest", (0, -225), (200, 44),
               [call(LOGIN, "LoginOnline.SingInAnonimousClick")], [0.17, 0.43, 0.63, 1], 18),
    ], active=False, size=(560, 560))


def army_cell():
    """The opponent row template: name, level, record, statistics, gem value, attack button."""
    cell = {"type": "VerticalArmyCell",
            "UserNameCell": "Name", "ArmyLevelCell": "Level", "DefensesWinCell": "Wins",
            "AttacksWinCell": "Losses", "ArmyDefCell": "Defense", "ArmyAtkCell": "Attack",
            "GemsWinCell": "Gems/Value"}
    # Paths inside the row resolve from the scene root.
    cell = {k: (CELL + v if k.endswith("Cell") and k != "type" else v) for k, v in cell.items()}
    return obj("Army cell", [rect((0, 1), (1, 1), (0.5, 1), size=(0, ROW_HEIGHT)),
                             image([0.17, 0.2, 0.27, 1], False), cell], [
        label("Name", "Army name", (-268, 12), (290, 30), 16, WHITE, style="Bold"),
        label("Level", "Army LvL. 0", (-268, -14), (290, 22), 15, GOLD),
        label("Wins", "Defense Win: 0", (-30, 13), (160, 24), 14, MUTED),
        label("Losses", "Defense Lost: 0", (-30, -13), (160, 24), 14, MUTED),
        label("Attack", "Army Attack: 0", (140, 13), (170, 24), 14, MUTED),
        label("Defense", "Army Defense: 0", (140, -13), (170, 24), 14, MUTED),
        obj("Gems", [rect(pos=(282, 0), size=(76, 40)), image([0, 0, 0, 0.35], False)], [
            obj("Value", [stretch(), text("+0", 20, [0.45, 0.9, 1, 1], style="Bold")])]),
        button("Attack button", "Attack", (370, 0), (92, 44),
               [call(CELL[:-1], "VerticalArmyCell.battleTo")], [0.7, 0.22, 0.18, 1], 20),
    ], active=False)


def stats_panel():
    p = "Canvas/Armies screen/Stats/"
    stats = {"type": "GetPlayerStats", "troops": [{"deployableTroops": "prefab:" + name,
                                                   "troopCosts": cost} for name, cost in ROSTER]}
    for key, name in [("UserName", "Name"), ("ArmyLevel", "Army level"),
                      ("DefensesWin", "Defenses won"), ("AttacksWin", "Defenses lost"),
                      ("ArmyDef", "Total health"), ("ArmyAtk", "Total attack"),
                      ("EnemysKilled", "Enemies killed"), ("AlliatesDied", "Allies died"),
                      ("atkPotions", "Potions/Attack potions"),
                      ("defPotions", "Potions/Defense potions")]:
        stats[key] = p + name
    lines = [("Army level", "Army Level: 0"), ("Defenses won", "Defenses Win: 0"),
             ("Defenses lost", "Defenses Lost: 0"), ("Total health", "Army Total Health: 0"),
             ("Total attack", "Army Total Attack: 0"), ("Enemies killed", "Total Enemies Killed: 0"),
             ("Allies died", "Total Aliates Died: 0")]
    # Long generated names (up to about 80 characters) take two lines.
    children = [label("Name", "", (0, 200), (340, 56), 18, GOLD, "MiddleCenter", style="Bold")]
    for i, (name, caption) in enumerate(lines):
        children.append(label(name, caption, (0, 150 - 34 * i), (320, 30), 18, WHITE))
    children.append(obj("Potions", [rect(pos=(0, -110), size=(320, 50))], [
        label("Attack caption", "Attack potions", (-80, 12), (150, 24), 14, MUTED, "MiddleCenter"),
        label("Attack potions", "0", (-80, -12), (150, 26), 22, [1, 0.5, 0.45, 1], "MiddleCenter",
              style="Bold"),
        label("Defense caption", "Health potions", (80, 12), (150, 24), 14, MUTED, "MiddleCenter"),
        label("Defense potions", "0", (80, -12), (150, 26), 22, [0.5, 0.7, 1, 1], "MiddleCenter",
              style="Bold"),
    ]))
    children.append(button("Edit army", "Edit my defense army", (0, -175), (300, 52),
                           [call("Canvas/Armies screen", "GetArmysPublished.createArmy")], BUTTON,
                           20))
    children.append(button("Sign out", "Sign out", (0, -232), (160, 40),
                           [call(LOGIN, "LoginOnline.SignOutClick")], BUTTON_DARK, 16))
    return obj("Stats", [rect(pos=(-430, -20), size=(360, 520)), image(PANEL), stats], children)


def armies_screen():
    s = "Canvas/Armies screen/"
    armies = {"type": "GetArmysPublished", "ArmyListGroup": s + "List/Rows", "Cell": s + "Army cell",
              "loginOnlineAlertText": s + "List/Notice", "GemsRecolect": s + "Collect/Gems",
              "TextDefenses": s + "Collect/Text", "collectionPath": "armys"}
    pager = {"type": "ArmyListPager", "rows": s + "List/Rows", "upButton": s + "List/Up",
             "downButton": s + "List/Down", "positionText": s + "List/Position",
             "emptyNotice": s + "List/Empty", "loadingNotice": s + "List/Notice"}
    return obj("Armies screen", [stretch(), armies], [
        stats_panel(),
        obj("List", [rect(pos=(190, -55), size=(860, 450)), image(PANEL), pager], [
            label("Heading", "Choose an army to attack", (0, 196), (800, 40), 26, GOLD,
                  "MiddleCenter", style="Bold"),
            obj("Rows", [rect((0, 0), (1, 1), pivot=(0.5, 1), pos=(0, -50), size=(-24, -110)),
                         {"type": "VerticalLayoutGroup", "spacing": 6,
                          "childControlHeight": False, "childForceExpandHeight": False}]),
            label("Notice", "Looking for armies near your level...", (0, 0), (700, 40), 22,
                  MUTED, "MiddleCenter"),
            dict(label("Empty", "No other armies near your level yet. Publish yours and check "
                       "back later.", (0, 0), (700, 60), 20, MUTED, "MiddleCenter"), active=False),
            button("Up", "Up", (280, -196), (90, 40), [call(s + "List", "ArmyListPager.pageUp")],
                   BUTTON_DARK, 18, active=False),
            button("Down", "Down", (380, -196), (90, 40),
                   [call(s + "List", "ArmyListPager.pageDown")], BUTTON_DARK, 18, active=False),
            label("Position", "", (-300, -196), (240, 36), 16, MUTED),
        ]),
        obj("Collect", [rect(pos=(190, 240), size=(860, 76)), image([0.16, 0.3, 0.24, 1])], [
            label("Text", "Recolect 0 Defense Win", (-200, 0), (400, 40), 22, WHITE, style="Bold"),
            label("Gems", "+0", (110, 0), (160, 40), 28, [0.45, 0.9, 1, 1], "MiddleCenter", style="Bold"),
            button("Collect button", "Collect", (320, 0), (170, 50),
                   [call(s[:-1], "GetArmysPublished.recolectDefenses")], [0.15, 0.45, 0.22, 1], 22),
        ]),
        army_cell(),
    ], active=False)


def online_scene():
    from make_rewards import dialog_layer, potion_shop_pieces
    c = "Canvas/"
    login = {"type": "LoginOnline", "ArmysScreen": c + "Armies screen",
             "LoginScreen": c + "Login screen", "RegisterScreen": c + "Register screen",
             "AlertText": c + "Alert", "EmailLogin": c + "Login screen/Email",
             "PassLogin": c + "Login screen/Password",
             "UserNameRegister": c + "Register screen/User name",
             "EmailRegister": c + "Register screen/Email",
             "PassRegister": c + "Register screen/Password"}
    canvas = obj(CANVAS, [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                           "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
                          {"type": "BackToMenu", "transition": c + "Transition"}], [
        obj("Background", [stretch(), image([0.08, 0.1, 0.14, 1], False)]),
        label("Title", "Online Battles", (0, 320), (700, 60), 44, GOLD, "MiddleCenter", style="Bold"),
        label("Alert", " ", (0, 274), (1000, 34), 20, RED, "MiddleCenter", style="Bold"),
        login_screen(), register_screen(), armies_screen(),
        button("Back", "Menu", (90, -40), (140, 48), [call(CANVAS, "BackToMenu.back")], BUTTON_DARK,
               20, anchor=(0, 1)),
        *potion_shop_pieces((-130, -40), (1, 1)),
        obj("Transition", [stretch(), image([0, 0, 0, 1], False),
                           {"type": "CanvasGroup", "alpha": 0, "blocksRaycasts": False},
                           {"type": "Animator", "controller": "Fade"}]),
    ])
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": LOGIN, "components": [login]},
        with_click_sound([canvas])[0],
        UI_SOUND,
        dialog_layer(),
    ]}


def main():
    write("scenes/OnlineMenu.scene.json", online_scene())


if __name__ == "__main__":
    main()
