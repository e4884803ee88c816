#!/usr/bin/env python3
"""Turns a stored winning placement into recorded input for the game: the player opens the grid
view, picks each troop on the troop panel, clicks its cells, closes the grid view and starts the
battle. Played back with --replay, the real level scene fights the stored placement.

    python3 tools/content/placement_replay.py LEVEL OUT [--asset NAME] [--battle-frames N]
                                              [--data-dir DIR]
    ironfield --offscreen --replay OUT --frames F --screenshot shot.png [--data-dir DIR]

The troop panel only opens the troops of the scenes the player has reached (the stored "level"),
so a later level needs a progress store that has reached it: --data-dir writes one.
"""
import argparse
import json
import pathlib
import sqlite3

HERE = pathlib.Path(__file__).resolve().parent
ASSETS = HERE.parent.parent / "assets"


def click(events, frame, target):
    events += [f"{frame} move ui {target}", f"{frame + 1} button down 0", f"{frame + 2} button up 0"]
    return frame + 4


def store_progress(data_dir, level_index):
    """A progress store whose furthest level reached is `level_index`."""
    path = pathlib.Path(data_dir)
    path.mkdir(parents=True, exist_ok=True)
    with sqlite3.connect(path / "prefs.sqlite") as db:
        db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                   "type INTEGER NOT NULL, value) WITHOUT ROWID")
        db.execute("INSERT OR REPLACE INTO prefs VALUES ('level', 0, ?)", (level_index,))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("level", type=int, help="level number, from 1")
    parser.add_argument("out")
    parser.add_argument("--asset", default="Level data")
    parser.add_argument("--battle-frames", type=int, default=1800)
    parser.add_argument("--data-dir", help="write a progress store that has reached LEVEL here")
    args = parser.parse_args()

    stored = json.loads((HERE / "level_solutions.json").read_text())[args.asset]
    placement = next(entry for entry in stored if entry["level"] == args.level)
    levels = json.loads(next(ASSETS.rglob(f"{args.asset}.leveldata.json")).read_text())["levels"]
    scene = levels[args.level - 1]["scene"]

    events = []
    frame = 120  # the troop buttons have appeared
    frame = click(events, frame, "Canvas/Placement Buttons/Grid Button") + 40
    selected = None
    for troop, cell in placement["units"]:
        if troop != selected:
            frame = click(events, frame, f"Canvas/Troop Panel/Troops/{troop}")
            selected = troop
        frame = click(events, frame, f"Canvas/Grid View/Grid Panel/{cell}")
    frame = click(events, frame, "Canvas/Placement Buttons/Grid Button") + 40
    frame = click(events, frame, "Canvas/Placement Buttons/Start")
    events.append(f"{frame + args.battle_frames} move 640 360")

    header = ["ironfield-input 1", f"scene {scene}", f"level {args.level - 1}", "seed 1", "screen 1280 720"]
    pathlib.Path(args.out).write_text("\n".join(header + events) + "\n")
    if args.data_dir:
        store_progress(args.data_dir, args.level - 1)
    print(f"wrote {args.out}: {len(placement['units'])} units, battle starts at frame {frame}")


if __name__ == "__main__":
    main()
