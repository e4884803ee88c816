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

# scene, coins, formation rows (front first).
CAMPAIGN = [
    # Desert: peasants, swordsmen, spearmen, bowmen.
    ("Desert", 100, ["PPP", ".P."]),
    ("Desert", 150, ["PSP", "PPP"]),
    ("Desert", 200, ["SSS", "PBP"]),
    ("Desert", 250, ["RSSR", "PPPP", ".BB."]),
    ("Desert", 300, ["SRRS", "SPPS", "B..B"]),
    ("Desert", 380, ["RSSSR", "RPPPR", ".BBB."]),
    # Forest: shield bearers and axemen join.
    ("Forest", 400, ["HHHHH", "SAPAS", "PBBBP"]),
    ("Forest", 460, ["AHHA", "SRRS", "BPPB", "RPPR"]),
    ("Forest", 520, ["HAAAH", "RSSSR", "PBBBP", "P...P"]),
    ("Forest", 600, ["HHHHH", "AARAA", "BBBBB", "PP.PP"]),
    ("Forest", 700, ["AHAHA", "SSASS", "RBBBR", "PPPPP"]),
    # Outside: knights, crossbowmen and pikemen.
    ("Outside", 760, ["LLLLL", "KAHAK", "CBBBC", "RRRRR"]),
    ("Outside", 840, ["KHHHK", "LLLLL", "CBBBC", "SSSSS"]),
    ("Outside", 940, ["LKKKL", "AHHHA", "CCCCC", "BBBBB"]),
    ("Outside", 1040, ["KLLLK", "HAAAH", "CCBCC", "RRRRR"]),
    ("Outside", 1160, ["KKKKK", "LLHLL", "CCCCC", "BBBBB"]),
    # Castle: giants, ballistas and champions.
    ("Castle", 1250, ["HHGHH", "LKKKL", "CCTCC", "SSSSS"]),
    ("Castle", 1400, ["KKXKK", "LGLGL", "CTCTC", "AAAAA"]),
    ("Castle", 1550, ["XHGHX", "KLLLK", "CCTCC", "BBBBB"]),
    ("Castle", 1700, ["GXXXG", "KKLKK", "CTCTC", "AAAAA"]),
    ("Castle", 1900, ["XGXGX", "KKKKK", "TCTCT", "LLLLL", "CCCCC"]),
]

# The Halloween event at the castle.
HALLOWEEN = [
    ("CastleHallowen", 500, ["PPPPP", "PSSSP", "PBBBP"]),
    ("CastleHallowen", 900, ["HGH", "AXA", "CTC"]),
    ("CastleHallowen", 1400, ["GXGXG", "KKKKK", "TTCTT", "PPPPP"]),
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
