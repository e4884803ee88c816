#!/usr/bin/env python3
"""Balancing the campaign with the game's own placement search (ironfield --solve-level).

    python3 tools/content/balance.py tighten [FIRST LAST [ASSET]]  # smallest budget the search wins with
    python3 tools/content/balance.py solve                  # writes level_solutions.json

"tighten" fights each level with trial budgets in a copy of the assets and prints, per level, the
smallest budget the search still wins with and whether every coin on troop 0 in a block wins
there; the budgets in make_leveldata.py are then set a little above. "solve" searches every level
of both level assets as they stand and stores one winning placement per level beside this script,
for the test that replays them.
"""
import concurrent.futures
import copy
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
ASSETS = ROOT / "assets"
GAME = pathlib.Path(os.environ.get("IRONFIELD", ROOT / "build" / "content" / "app" / "ironfield"))
SOLUTIONS = HERE / "level_solutions.json"
ASSET_NAMES = ["Level data", "LeveldataHalloween"]
TRIAL_SECONDS = 10  # per trial budget while tightening
WORKERS = int(os.environ.get("BALANCE_WORKERS", "4"))


def solve(level, assets=None, asset="Level data", seconds=60):
    command = [str(GAME), "--solve-level", str(level), "--level-asset", asset, "--solve-seconds", str(seconds)]
    if assets:
        command += ["--assets", str(assets)]
    run = subprocess.run(command, capture_output=True, text=True,
                         env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
    lines = run.stdout.splitlines()
    placement = next((json.loads(line) for line in lines if line.startswith("{")), None)
    block_wins = any(line.startswith("all coins on troop 0") and ": wins" in line for line in lines)
    summary = next((line for line in lines if "placements tried" in line), run.stderr.strip())
    return placement, block_wins, summary


def with_budget(work, data, index, coins, asset):
    data["levels"][index]["playerCoins"] = coins
    (work / "data" / f"{asset}.leveldata.json").write_text(json.dumps(data))


def smallest_budget(data, number, asset):
    """Bisects the budget of level `number` in a private copy of the assets."""
    index = number - 1
    original = data["levels"][index]["playerCoins"]
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp) / "assets"
        shutil.copytree(ASSETS, work)
        low, high = 0, original * 2
        while high - low > 10:
            middle = (low + high) // 20 * 10
            with_budget(work, data, index, middle, asset)
            placement, _, _ = solve(number, work, asset, seconds=TRIAL_SECONDS)
            if placement:
                high = middle
            else:
                low = middle
        with_budget(work, data, index, high, asset)
        _, block_wins, _ = solve(number, work, asset, seconds=TRIAL_SECONDS)
    return (f"level {number:2}: now {original:5}, smallest winning {high:5}, "
            f"troop 0 block there {'wins' if block_wins else 'loses'}")


def tighten(first, last, asset):
    data = json.loads((ASSETS / "data" / f"{asset}.leveldata.json").read_text())
    numbers = range(first, min(last, len(data["levels"])) + 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        for line in pool.map(lambda n: smallest_budget(copy.deepcopy(data), n, asset), numbers):
            print(line, flush=True)


def store():
    book = {}
    jobs = []
    for asset in ASSET_NAMES:
        path = next(ASSETS.rglob(f"{asset}.leveldata.json"))
        levels = json.loads(path.read_text())["levels"]
        book[asset] = []
        jobs += [(asset, number) for number in range(1, len(levels) + 1)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        found = pool.map(lambda job: solve(job[1], asset=job[0]), jobs)
        for (asset, number), (placement, block_wins, summary) in zip(jobs, found):
            print(summary, "| block", "wins" if block_wins else "loses", flush=True)
            if placement:
                book[asset].append(placement)
            else:
                print(f"  {asset} level {number}: no winning placement found", flush=True)
    text = json.dumps(book, indent=1)
    # One level per line keeps the file readable and its diffs small.
    text = re.sub(r"\[\s+(\d+),\s+(\d+)\s+\]", r"[\1, \2]", text)
    text = re.sub(r"\[\s+(\[\d+, \d+\](?:,\s+\[\d+, \d+\])*)\s+\]",
                  lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]", text)
    SOLUTIONS.write_text(text + "\n")
    print(f"wrote {SOLUTIONS.name}")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "tighten":
        first = int(sys.argv[2]) if len(sys.argv) > 2 else 1
        last = int(sys.argv[3]) if len(sys.argv) > 3 else 99
        asset = sys.argv[4] if len(sys.argv) > 4 else "Level data"
        tighten(first, last, asset)
    elif len(sys.argv) == 2 and sys.argv[1] == "solve":
        store()
    else:
        print(__doc__)
        sys.exit(2)


if __name__ == "__main__":
    main()
