#!/usr/bin/env python3
"""Writes the two level assets into assets/data: the campaign ("Level data") and the Halloween
event ("LeveldataHalloween").

A formation is drawn row by row: the first row is the front line (the cells nearest the player),
each letter one enemy troop, "." a free cell. Rows are padded to the level's grid size.

    python3 tools/content/make_leveldata.py
"""
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "assets" / "data"

# Letter -> roster name, in roster order (the troop's index is its identity everywhere).
LETTERS = {
    "P": "Peasant", "S": "Swordsman", "R": "Spearman", "B": "Bowman",
    "H": "ShieldBearer", "A": "Axeman",
    "K": "Knight", "C": "Crossbowman", "L": "Pikeman",
    "G": "Giant", "T": "Ballista", "X": "Champion",
}

# scene, coins, formation rows (front first). From level 5 on a budget sits about a tenth above
# the smallest one the placement search still wins with (balance.py tighten), never below the
# level before; the first four leave room to learn.
CAMPAIGN = [
    # Desert: peasants, swordsmen, spearmen, bowmen.
    ("Desert", 100, ["PPP", ".P."]),
    ("Desert", 120, ["PSP", "PPP"]),
    ("Desert", 150, ["SSS", "PBP"]),
    ("Desert", 190, ["RSSR", "PPPP", ".BB."]),
    ("Desert", 210, ["SRRS", "SPPS", "B..B"]),
    ("Desert", 280, ["RSSSR", "RPPPR", ".BBB."]),
    # Forest: shield bearers and axemen join.
    ("Forest", 400, ["HHHHH", "SAPAS", "PBBBP"]),
    ("Forest", 420, ["AHHA", "SAAS", "BBBB", "RPPR"]),
    ("Forest", 440, ["HAAAH", "RSSSR", "PBBBP", "P...P"]),
    ("Forest", 530, ["HHHHH", "AARAA", "BBBBB", "PP.PP"]),
    ("Forest", 550, ["AHAHA", "SSASS", "RBBBR", "HPPPH"]),
    # Outside: knights, crossbowmen and pikemen.
    ("Outside", 650, ["LLLLL", "KAHAK", "CBBBC", "RRRRR"]),
    ("Outside", 730, ["KHHHK", "LLLLL", "CBBBC", "SSSSS"]),
    ("Outside", 830, ["LKKKL", "AHHHA", "CCCCC", "BBBBB"]),
    ("Outside", 850, ["KLLLK", "HAAAH", "CCBCC", "LLLLL"]),
    ("Outside", 870, ["KKKKK", "LLHLL", "CCCCC", "BBBBB"]),
    # Castle: giants, ballistas and champions.
    ("Castle", 920, ["HHGHH", "LKKKL", "CCTCC", "SSSSS"]),
    ("Castle", 1210, ["KKXKK", "LGLGL", "CTCTC", "AAAAA"]),
    ("Castle", 1230, ["XHGHX", "KLLLK", "CCTCC", "CCCCC"]),
    ("Castle", 1360, ["GXXXG", "KKLKK", "CTCTC", "AAAAA"]),
    ("Castle", 1650, ["XGXGX", "KKKKK", "TCTCT", "LLLLL", "CCCCC"]),
]

# The Halloween event at the castle.
HALLOWEEN = [
    ("CastleHallowen", 210, ["PPPPP", "PSSSP", "PBBBP"]),
    ("CastleHallowen", 570, ["HGH", "AXA", "CTC"]),
    ("CastleHallowen", 1510, ["GXGXG", "KKKKK", "TTCTT", "PPPPP"]),
]


def level(scene, coins, rows):
    size = max(len(rows), max(len(r) for r in rows))
    units = []
    for x in range(size):
        row = rows[x] if x < len(rows) else ""
        # Centre a short row along z.
        pad = (size - len(row)) // 2
        row = ("." * pad + row).ljust(size, ".")
        for letter in row:
            units.append(None if letter == "." else "prefab:Enemy" + LETTERS[letter])
    return {"gridSize": size, "units": units, "playerCoins": coins, "scene": scene}


def asset(levels):
    return {"levels": [level(*entry) for entry in levels], "spawnDelay": 0.05}


def main():
    DATA.mkdir(parents=True, exist_ok=True)
    for name, levels in (("Level data", CAMPAIGN), ("LeveldataHalloween", HALLOWEEN)):
        (DATA / f"{name}.leveldata.json").write_text(json.dumps(asset(levels), indent=1) + "\n")
        print(f"wrote {name}.leveldata.json ({len(levels)} levels)")


if __name__ == "__main__":
    main()
