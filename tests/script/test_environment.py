#!/usr/bin/env python3
"""Every test CTest runs carries IRONFIELD_TEST=1, so no game a test starts opens the player's
deep-link socket in $XDG_RUNTIME_DIR (a link clicked by the player would reach the test's game) or
falls back on the player's own progress folder. Reads the test list CTest would run for a build
folder; prints the tests without it and fails.

    test_environment.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, text=True, timeout=120, check=True)
    tests = json.loads(listing.stdout)["tests"]
    missing = []
    for test in tests:
        environment = []
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                environment = prop["value"]
        if "IRONFIELD_TEST=1" not in environment:
            missing.append(test["name"])
    if len(tests) < 2:
        print(f"only {len(tests)} test(s) listed for {build}")
        return 1
    for name in missing:
        print(f"{name}: runs without IRONFIELD_TEST=1 in its ENVIRONMENT")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
