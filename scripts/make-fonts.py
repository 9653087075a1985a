#!/usr/bin/python3
"""Builds the interface fonts in resources/fonts from Debian's font packages.

  fn.ttf  family "kvfont", Regular: Noto Sans + Noto Sans Arabic (Latin, Arabic,
          Persian and Sorani letters and digits), plus five drawn symbols
  fb.ttf  family "kvfont", Bold: the same from the bold faces
  ft.ttf  Roboto Thin, unchanged

Symbols added at U+E000..U+E004 (shown in exam descriptions):
  E000 duration (clock), E001 prerequisite (lock), E002 pass mark (flag),
  E003 retake wait (hourglass), E004 passed (check mark).

Needs fonts-noto-core, fonts-roboto-unhinted and python3-fonttools; Debian's
fontTools is importable only by /usr/bin/python3. The output is reproducible
(fixed time stamps), so running it again changes nothing in git.

Usage: /usr/bin/python3 scripts/make-fonts.py [output folder]
"""

import math
import os
import shutil
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

NOTO = "/usr/share/fonts/truetype/noto"
ROBOTO_THIN = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf"
NOTO_COPYRIGHT = "/usr/share/doc/fonts-noto-core/copyright"
APACHE = "/usr/share/common-licenses/Apache-2.0"

FAMILY = "kvfont"
# 2026-01-01 in seconds since 1904-01-01, the epoch of the font 'head' table;
# fixed so that regenerating the fonts gives identical files.
FIXED_TIMESTAMP = 3849984000
# Hinting tables of the sources; their programs do not survive a merge, and
# Qt renders these faces with light (outline-only) hinting anyway.
HINTING_TABLES = ("fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX", "gasp")
# Name records that would keep the source family name (typographic family and
# subfamily, WWS names, variations prefix).
DROPPED_NAME_IDS = (16, 17, 21, 22, 25)
# Line metrics: the Latin face's ascent, and a descent that holds the deepest
# Arabic-script letters (about -420). The Arabic face's own metrics (1374/-738,
# made for stacked marks) would make every interface line half again as tall.
ASCENT, DESCENT = 1069, 440
SYMBOL_ADVANCE = 1000   # symbols are square, one em wide (units per em 1000)
CIRCLE_STEPS = 64       # polygon steps of a circle: smooth at any interface size


# ---------------------------------------------------------------- outlines --

def oriented(points, hole=False):
    """TrueType fills clockwise outer contours; holes run counter-clockwise."""
    area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1)
               in zip(points, points[1:] + points[:1]))
    clockwise = area < 0
    if clockwise == hole:
        points = list(reversed(points))
    return points


def circle(cx, cy, r, hole=False):
    pts = [(cx + r * math.cos(2 * math.pi * i / CIRCLE_STEPS),
            cy + r * math.sin(2 * math.pi * i / CIRCLE_STEPS)) for i in range(CIRCLE_STEPS)]
    return oriented(pts, hole)


def rect(x0, y0, x1, y1, hole=False):
    return oriented([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], hole)


def bar(x0, y0, x1, y1, width):
    """A straight stroke of the given width from (x0, y0) to (x1, y1), with square ends."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return oriented([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])


def arc(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def clock():
    return [circle(500, 330, 400), circle(500, 330, 325, hole=True),
            rect(465, 300, 535, 600), rect(465, 295, 700, 365)]


def lock():
    body = rect(170, -70, 830, 390)
    keyhole = circle(500, 190, 75, hole=True)
    outer = arc(500, 520, 250, 0, 180)
    inner = arc(500, 520, 165, 180, 0)
    shackle = oriented([(750, 360)] + outer + [(250, 360), (335, 360)] + inner + [(665, 360)])
    return [body, keyhole, shackle]


def flag():
    pole = rect(190, -70, 270, 760)
    cloth = oriented([(270, 760), (830, 590), (270, 400)])
    foot = rect(110, -70, 430, 0)
    return [pole, cloth, foot]


def hourglass():
    top = rect(180, 690, 820, 760)
    bottom = rect(180, -70, 820, 0)
    glass = oriented([(250, 690), (750, 690), (750, 640), (545, 345),
                      (750, 50), (750, 0), (250, 0), (250, 50), (455, 345), (250, 640)])
    return [top, bottom, glass]


def check():
    return [bar(120, 330, 390, 60, 120), bar(348, 102, 900, 654, 120), circle(369, 81, 60)]


SYMBOLS = [(0xE000, "kv.duration", clock), (0xE001, "kv.prerequisite", lock),
           (0xE002, "kv.passmark", flag), (0xE003, "kv.retakewait", hourglass),
           (0xE004, "kv.passed", check)]


def add_symbols(font):
    order = font.getGlyphOrder()
    glyf, hmtx = font["glyf"], font["hmtx"]
    for codepoint, name, draw in SYMBOLS:
        pen = TTGlyphPen(None)
        for contour in draw():
            pen.moveTo(tuple(round(v) for v in contour[0]))
            for point in contour[1:]:
                pen.lineTo(tuple(round(v) for v in point))
            pen.closePath()
        glyph = pen.glyph()
        glyph.recalcBounds(glyf)
        if name not in order:
            order.append(name)
        glyf[name] = glyph
        hmtx[name] = (SYMBOL_ADVANCE, glyph.xMin)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[codepoint] = name
    font.setGlyphOrder(order)


# ------------------------------------------------------------------- faces --

def unhinted_copy(path, folder):
    font = TTFont(path)
    for tag in HINTING_TABLES:
        if tag in font:
            del font[tag]
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyf[name].removeHinting()
    maxp = font["maxp"]
    maxp.maxFunctionDefs = maxp.maxInstructionDefs = maxp.maxStackElements = 0
    maxp.maxSizeOfInstructions = maxp.maxTwilightPoints = maxp.maxStorage = 0
    out = os.path.join(folder, os.path.basename(path))
    font.save(out)
    return out


def rename(font, style):
    names = font["name"]
    for nid in DROPPED_NAME_IDS:
        names.removeNames(nameID=nid)
    full = FAMILY if style == "Regular" else FAMILY + " " + style
    values = {1: FAMILY, 2: style, 3: "%s-%s;Kestrova" % (FAMILY, style), 4: full,
              6: "%s-%s" % (FAMILY, style)}
    for nid, value in values.items():
        names.removeNames(nameID=nid)
        names.setName(value, nid, 3, 1, 0x409)   # Windows, Unicode BMP, English
        names.setName(value, nid, 1, 0, 0)       # Macintosh, Roman, English


def set_style(font, style):
    bold = style == "Bold"
    os2, head = font["OS/2"], font["head"]
    os2.usWeightClass = 700 if bold else 400
    # fsSelection: bit 0 italic, bit 5 bold, bit 6 regular.
    os2.fsSelection = (os2.fsSelection & ~0b1100001) | (0b100000 if bold else 0b1000000)
    head.macStyle = 1 if bold else 0
    head.created = head.modified = FIXED_TIMESTAMP


def set_metrics(font):
    hhea, os2 = font["hhea"], font["OS/2"]
    hhea.ascent, hhea.descent, hhea.lineGap = ASCENT, -DESCENT, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ASCENT, -DESCENT, 0
    os2.usWinAscent, os2.usWinDescent = ASCENT, DESCENT


def build_face(style, out_path, work):
    sources = [unhinted_copy(os.path.join(NOTO, "NotoSans-%s.ttf" % style), work),
               unhinted_copy(os.path.join(NOTO, "NotoSansArabic-%s.ttf" % style), work)]
    font = Merger().merge(sources)
    add_symbols(font)
    rename(font, style)
    set_style(font, style)
    set_metrics(font)
    font.recalcTimestamp = False
    font.save(out_path)


# ---------------------------------------------------------------- licences --

def ofl_text():
    """The OFL 1.1 text from the Debian copyright file (a stand-alone 'License:' paragraph)."""
    with open(NOTO_COPYRIGHT, encoding="utf-8") as f:
        text = f.read()
    paragraph = text[text.index("License: OFL-1.1\n PREAMBLE"):].split("\n\n")[0]
    lines = paragraph.splitlines()[1:]
    return "\n".join("" if line == " ." else line[1:] for line in lines) + "\n"


def write_licences(out, copyright_notice):
    with open(os.path.join(out, "LICENSE-OFL.txt"), "w", encoding="utf-8") as f:
        f.write("fn.ttf and fb.ttf (family kvfont) are modified versions of Noto Sans and\n"
                "Noto Sans Arabic: merged, renamed, unhinted, with five added symbols.\n"
                + copyright_notice + "\n\n" + ofl_text())
    with open(APACHE, encoding="utf-8") as f:
        apache = f.read()
    with open(os.path.join(out, "LICENSE-Apache.txt"), "w", encoding="utf-8") as f:
        f.write("ft.ttf is Roboto Thin, unchanged. Copyright 2015 Google Inc.\n"
                "Licensed under the Apache License, Version 2.0:\n\n" + apache)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "fonts")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        build_face("Regular", os.path.join(out, "fn.ttf"), work)
        build_face("Bold", os.path.join(out, "fb.ttf"), work)
    shutil.copyfile(ROBOTO_THIN, os.path.join(out, "ft.ttf"))
    notice = {TTFont(os.path.join(NOTO, f))["name"].getDebugName(0)
              for f in ("NotoSans-Regular.ttf", "NotoSansArabic-Regular.ttf")}
    write_licences(out, "\n".join(sorted(notice)))


if __name__ == "__main__":
    main()
