#!/usr/bin/env python3
"""Takes the screenshots of the reward screens in docs/screenshots with the game itself.

    python3 tools/content/rewards_screenshots.py build/release/app/ironfield

Each picture is one offscreen run on fresh progress, driven by a few recorded clicks.
"""

import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# picture: (scene, [(frame, ui object to click)], frames to run)
SHOTS = {
    "potion-shop": ("OnlineMenu", [(20, "Canvas/Potions")], 130),
    "purchase-confirm": ("OnlineMenu", [(20, "Canvas/Potions"),
                                        (110, "Canvas/PotionShop/Window/Atk100/Buy")], 130),
    "share-dialog": ("Menu", [(20, "Canvas/Start panel/Share")], 60),
    "rate-popup": ("Menu", [(20, "Canvas/Start panel/Rate")], 60),
    "daily-rewards": ("Menu", [(20, "Canvas/Start panel/Daily")], 60),
    "daily-reward-claimed": ("Menu", [(20, "Canvas/Start panel/Daily"),
                                      (40, "Canvas/DailyRewards/Window/Claim")], 70),
}


def main():
    game = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        for name, (scene, clicks, frames) in SHOTS.items():
            lines = ["ironfield-input 1", f"scene {scene}", "seed 3", "screen 1280 720"]
            for frame, target in clicks:
                lines += [f'{frame} move ui "{target}"', f"{frame + 1} button down 0",
                          f"{frame + 2} button up 0"]
            script = os.path.join(work, name + ".txt")
            with open(script, "w") as f:
                f.write("\n".join(lines) + "\n")
            shot = os.path.join(ROOT, "docs", "screenshots", name + ".png")
            env = dict(os.environ, SDL_AUDIODRIVER="dummy", LANG="en_US.UTF-8")
            subprocess.run([game, "--offscreen", "--replay", script, "--frames", str(frames),
                            "--data-dir", os.path.join(work, name), "--screenshot", shot],
                           env=env, check=True, capture_output=True)
            print(shot)


if __name__ == "__main__":
    main()
