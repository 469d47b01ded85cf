#!/usr/bin/python3
"""Build resources/data/Res/UI_QUARRYGATE/TAHOMABD.TTF from DejaVu Sans Bold.

The style sheets ask for the family "Tahoma" in bold, so the face is renamed to
that and subset to what the launcher's texts need: ASCII, Latin-1, every
Vietnamese letter with its tone marks in both cases, the combining marks and a
little punctuation. Needs Debian's fonts-dejavu-core and python3-fonttools.
Usage: tools/make_font.py [check-text-file ...]
"""

import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"
TARGET_DIR = os.path.join(ROOT, "resources", "data", "Res", "UI_QUARRYGATE")
TARGET = os.path.join(TARGET_DIR, "TAHOMABD.TTF")

FAMILY = "Tahoma"
STYLE = "Bold"


def wanted_code_points():
    ranges = [
        (0x0020, 0x007E),  # ASCII
        (0x00A0, 0x00FF),  # Latin-1 Supplement: × · and the Vietnamese vowels with one mark
        (0x0100, 0x017F),  # Latin Extended-A: Ă ă Đ đ Ĩ ĩ Ũ ũ
        (0x01A0, 0x01A1),  # Ơ ơ
        (0x01AF, 0x01B0),  # Ư ư
        (0x0300, 0x0303),  # combining grave, acute, circumflex, tilde
        (0x0306, 0x0306),  # combining breve
        (0x0309, 0x0309),  # combining hook above
        (0x031B, 0x031B),  # combining horn
        (0x0323, 0x0323),  # combining dot below
        (0x1EA0, 0x1EF9),  # Latin Extended Additional: the Vietnamese block
        (0x2010, 0x2027),  # dashes, quotes, bullet, ellipsis
        (0x2030, 0x2030),
        (0x2039, 0x203A),
        (0x20AB, 0x20AC),  # đồng and euro signs
        (0x2122, 0x2122),
        (0x2190, 0x2193),  # arrows
        (0x2212, 0x2212),  # minus sign
        (0x25B2, 0x25BC),  # small triangles
        (0xFFFD, 0xFFFD),
    ]
    points = set()
    for first, last in ranges:
        points.update(range(first, last + 1))
    return points


def rename(font):
    names = font["name"]
    full = f"{FAMILY} {STYLE}"
    postscript = f"{FAMILY}-{STYLE}"
    # Drop every record that carries the old family or style, then write ours
    # for both the Macintosh and the Windows platform.
    names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)]
    values = {
        1: FAMILY,
        2: STYLE,
        3: f"{postscript}; derived from DejaVu Sans Bold",
        4: full,
        6: postscript,
    }
    for name_id, value in values.items():
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    names.setName("Subset of DejaVu Sans Bold, renamed for the launcher preview.", 10, 3, 1, 0x409)

    font["OS/2"].usWeightClass = 700
    selection = font["OS/2"].fsSelection
    selection &= ~((1 << 0) | (1 << 6))  # not italic, not regular
    selection |= 1 << 5  # bold
    font["OS/2"].fsSelection = selection
    font["head"].macStyle = (font["head"].macStyle & ~0x2) | 0x1
    if "CFF " not in font:
        font["post"].italicAngle = 0


def build():
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = True
    options.drop_tables += ["FFTM"]
    font = TTFont(SOURCE, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    available = set(font.getBestCmap())
    subsetter.populate(unicodes=sorted(wanted_code_points() & available))
    subsetter.subset(font)
    rename(font)
    os.makedirs(TARGET_DIR, exist_ok=True)
    font.save(TARGET, reorderTables=True)
    with open(LICENCE, encoding="utf-8") as source, open(
            os.path.join(TARGET_DIR, "LICENSE-DejaVu.txt"), "w", encoding="utf-8") as target:
        target.write("TAHOMABD.TTF is DejaVu Sans Bold (Debian's fonts-dejavu-core), subset and\n"
                     "renamed by tools/make_font.py. The licence of the DejaVu fonts follows.\n\n")
        target.write(source.read())


def check(paths):
    """Report every character of the double-quoted texts in the given files
    that the built font's character map lacks."""
    import re
    cmap = TTFont(TARGET).getBestCmap()
    missing = set()
    total = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for text in re.findall(r'"([^"\n]*)"', f.read()):
                for char in text:
                    total.add(char)
                    if ord(char) not in cmap:
                        missing.add(char)
    print(f"{len(total)} distinct characters checked, {len(missing)} missing"
          + (": " + " ".join(f"U+{ord(c):04X}" for c in sorted(missing)) if missing else ""))
    return not missing


if __name__ == "__main__":
    build()
    print(f"{TARGET}: {os.path.getsize(TARGET)} bytes")
    if len(sys.argv) > 1:
        sys.exit(0 if check(sys.argv[1:]) else 1)
