#!/usr/bin/env python3
"""Retakes the screenshots in docs/screenshots with the game executable, offscreen, at 1280 x 720
(NAME.png) and 1920 x 1080 (NAME-1080.png): every scene as it opens, the menu's panels, the
settings menu, the touch layout, and four campaign levels before and during their battles.

    python3 tools/content/take_screenshots.py build/release/app/ironfield [NAME ...]

Level shots replay the stored winning placement (placement_replay.py) from a progress store that
has reached the level; the others click through the interface by object path.
"""
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = ROOT / "docs" / "screenshots"
SIZES = [((1280, 720), ""), ((1920, 1080), "-1080")]


def clicks(scene, paths, frames, level=0, gap=20):
    """Recorded input that clicks `paths` one after the other, `gap` frames apart from frame 20."""
    lines = ["ironfield-input 1", f"scene {scene}", f"level {level}", "seed 1", "screen 1280 720"]
    frame = 20
    for path in paths:
        lines += [f'{frame} move ui "{path}"', f"{frame + 1} button down 0", f"{frame + 2} button up 0"]
        frame += gap
    lines.append(f"{frames} move 2 2")
    return "\n".join(lines) + "\n", frames


SETTINGS = "Settings/Settings menu content/Window/"
SHOTS = {
    "menu": lambda: clicks("Menu", [], 60),
    "menu-levels": lambda: clicks("Menu", ["Canvas/Start panel/Campaign"], 80),
    "menu-shop": lambda: clicks("Menu", ["Canvas/Start panel/Upgrades", "Canvas/Upgrade shop/Troops/3"], 200,
                                 gap=80),
    "menu-how-to-play": lambda: clicks("Menu", ["Canvas/Start panel/How to play"], 60),
    "settings-general": lambda: clicks("Desert", ["Settings/Settings button", SETTINGS + "General button"], 150),
    "settings-camera": lambda: clicks("Desert", ["Settings/Settings button", SETTINGS + "Camera button"], 150),
    "end-screen": lambda: clicks("End screen", [], 60),
    "online-sign-in": lambda: clicks("OnlineMenu", [], 90),
    "halloween-placement": lambda: clicks("CastleHallowen", [], 150),
}
LEVELS = {"desert": 5, "forest": 9, "outside": 14, "castle": 19}


def run(exe, name, script, frames, data, size, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        rec = pathlib.Path(tmp) / "input.txt"
        rec.write_text(script.replace("screen 1280 720", f"screen {size[0]} {size[1]}"))
        subprocess.run([exe, "--offscreen", "--replay", str(rec), "--frames", str(frames),
                        "--data-dir", str(data), "--width", str(size[0]), "--height", str(size[1]),
                        "--screenshot", str(OUT / name), *extra],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    print("wrote", name)


def main():
    exe = sys.argv[1]
    wanted = set(sys.argv[2:])
    for (size, suffix) in SIZES:
        for name, make in SHOTS.items():
            if wanted and name not in wanted:
                continue
            script, frames = make()
            with tempfile.TemporaryDirectory() as data:
                run(exe, f"{name}{suffix}.png", script, frames, data, size)
        with tempfile.TemporaryDirectory() as data:
            if not wanted or "touch" in wanted:
                script, frames = clicks("Desert", [], 150)
                run(exe, f"touch{suffix}.png", script, frames, data, size, ["--touch"])
        for scene, level in LEVELS.items():
            if wanted and scene not in wanted:
                continue
            with tempfile.TemporaryDirectory() as tmp:
                rec = pathlib.Path(tmp) / "level.txt"
                data = pathlib.Path(tmp) / "data"
                out = subprocess.run([sys.executable, str(HERE / "placement_replay.py"), str(level), str(rec),
                                      "--data-dir", str(data), "--battle-frames", "200"],
                                     check=True, capture_output=True, text=True).stdout
                start = int(out.split("battle starts at frame ")[1].split()[0])
                script = rec.read_text()
                run(exe, f"level-{scene}-placement{suffix}.png", script, start - 2, data, size)
                run(exe, f"level-{scene}-battle{suffix}.png", script, start + 200, data, size)
        if not wanted or "troop-panel" in wanted:
            with tempfile.TemporaryDirectory() as tmp:
                rec = pathlib.Path(tmp) / "level.txt"
                data = pathlib.Path(tmp) / "data"
                subprocess.run([sys.executable, str(HERE / "placement_replay.py"), "21", str(rec),
                                "--data-dir", str(data)], check=True, capture_output=True)
                run(exe, f"troop-panel{suffix}.png", rec.read_text(), 110, data, size)


if __name__ == "__main__":
    main()
