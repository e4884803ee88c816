#!/usr/bin/env python3
"""Writes docs/CONTRAST.md from the rows TextContrastTest appends to IRONFIELD_CONTRAST_TABLE:

    IRONFIELD_CONTRAST_TABLE=/tmp/table.md SDL_VIDEODRIVER=offscreen \\
      build/test/tests/app/app_tests --gtest_filter='Screens/TextContrastTest.*'
    python3 tools/content/contrast_table.py /tmp/table.md

Run the test binary alone (not through ctest -j) so the screens come in the test's order.
"""
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent

INTRO = """# Text contrast

Every text the interface shows, measured against what is drawn behind it, as the game draws it
offscreen at 1280 × 720. `ironfield --contrast-report FILE` renders the last frame once with
and once without its texts; a text's colour is the median of its glyphs' cores (the third of its
pixels the text changed most), its background the median of all the pixels its glyphs changed, as
drawn without the text, and the ratio is the WCAG one ((L1 + 0.05) / (L2 + 0.05) of the relative
luminances). The test `TextContrastTest` plays each screen below (the buttons on the way pressed
through recorded input) and holds every text to 4.5 : 1, the WCAG AA rule for normal text. Texts
under a dialog's shade are left out: they are not to be read until the dialog closes ({covered}
such texts on these screens).

Retake this page with

    IRONFIELD_CONTRAST_TABLE=/tmp/table.md SDL_VIDEODRIVER=offscreen \\
      build/test/tests/app/app_tests --gtest_filter='Screens/TextContrastTest.*'
    python3 tools/content/contrast_table.py /tmp/table.md
"""


def main():
    rows = [line.rstrip("\n") for line in open(sys.argv[1]) if line.startswith("|")]
    screens = {}
    visible = []
    covered = 0
    for line in rows:
        cells = [c.strip() for c in line.strip("|").split("|")]
        screen, text, ratio = cells[0], cells[1], cells[2]
        if "behind a dialog" in ratio:
            covered += 1
            continue
        visible.append(cells)
        value = float(ratio.split()[0])
        entry = screens.setdefault(screen, [0, 99.0, ""])
        entry[0] += 1
        if value < entry[1]:
            entry[1], entry[2] = value, text
    out = [INTRO.format(covered=covered), "## Lowest contrast per screen", "",
           "| Screen | Texts | Lowest | Its text |", "|---|---:|---:|---|"]
    out += [f"| {name} | {n} | {low:.1f} | {text} |" for name, (n, low, text) in screens.items()]
    out += ["", "## Every text", "", "| Screen | Text | Contrast | Text colour | Behind it |",
            "|---|---|---:|---|---|"]
    out += ["| " + " | ".join(cells) + " |" for cells in visible]
    (ROOT / "docs" / "CONTRAST.md").write_text("\n".join(out) + "\n")
    print(f"{len(visible)} texts on {len(screens)} screens, lowest {min(s[1] for s in screens.values()):.1f}")


if __name__ == "__main__":
    main()
