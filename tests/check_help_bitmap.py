#!/usr/bin/env python3
"""Check resources/help.bmp, the help picture (BITMAP 900), byte by byte.

Standard library only, so it runs wherever Python 3 does.
Usage: python3 tests/check_help_bitmap.py [path/to/help.bmp]
Exits 0 if the picture is right, 1 with a message saying what is wrong.
"""

import os
import struct
import sys

WIDTH, HEIGHT = 407, 246
BACKGROUND = 240
PARAGRAPH_TOPS = [15, 61, 111, 153, 189]
TOTAL_LINES = 13
LINE_PITCH = 14
CAP_HEIGHT = 10
LEFT_MIN, LEFT_MAX = 15, 19
RIGHT_LIMIT = 390       # lines wrap before about 386
DARK = 128              # a pixel this dark or darker is ink, not a halo


class Bad(Exception):
    pass


def read_pixels(data):
    """Header checks, then grey levels as rows[y][x] with y = 0 at the top."""
    if len(data) < 54:
        raise Bad("file is %d bytes, too short for the headers" % len(data))
    sig, file_size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    (hsize, width, height, planes, bpp, compression, image_size,
     _, _, colours, _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    stride = (WIDTH * 3 + 3) & ~3
    expect = [
        ("signature", sig, b"BM"),
        ("info header size", hsize, 40),
        ("width", width, WIDTH),
        # Positive height: rows stored bottom-up.
        ("height", height, HEIGHT),
        ("planes", planes, 1),
        ("bits per pixel", bpp, 24),
        ("compression", compression, 0),
        ("colour table entries", colours, 0),
        ("pixel data offset", offset, 54),
        ("pixel data size", image_size, stride * HEIGHT),
        ("size in file header", file_size, len(data)),
        ("file size", len(data), 54 + stride * HEIGHT),
    ]
    for name, got, want in expect:
        if got != want:
            raise Bad("%s is %r, expected %r" % (name, got, want))

    rows = [None] * HEIGHT
    for stored in range(HEIGHT):
        start = offset + stored * stride
        raw = data[start:start + stride]
        if any(raw[WIDTH * 3:]):
            raise Bad("row padding is not zero (stored row %d)" % stored)
        grey = []
        for x in range(WIDTH):
            b, g, r = raw[x * 3:x * 3 + 3]
            if not (r == g == b) or r > BACKGROUND:
                raise Bad("pixel (%d, %d) is (%d, %d, %d): only black text "
                          "on (240, 240, 240) is expected"
                          % (x, HEIGHT - 1 - stored, r, g, b))
            grey.append(r)
        rows[HEIGHT - 1 - stored] = grey
    return rows


def check_layout(rows):
    for x, y in ((0, 0), (WIDTH - 1, 0), (0, HEIGHT - 1),
                 (WIDTH - 1, HEIGHT - 1)):
        if rows[y][x] != BACKGROUND:
            raise Bad("corner (%d, %d) is not the background" % (x, y))

    def blank(y):
        return all(v == BACKGROUND for v in rows[y])

    def blank_gap(y0, y1, what):
        # Ascenders stand half a pixel above the capitals, so the row just
        # above a line may hold their light anti-aliased tips, nothing dark.
        for y in range(y0, y1):
            if y == y1 - 1 and y1 < HEIGHT:
                if any(v <= DARK for v in rows[y]):
                    raise Bad("row %d, %s, has dark ink" % (y, what))
            elif not blank(y):
                raise Bad("row %d, %s, is not blank" % (y, what))

    def dark_in(y0, y1):
        return any(v <= DARK for y in range(y0, y1) for v in rows[y])

    blank_gap(0, PARAGRAPH_TOPS[0], "above the first paragraph")

    total = 0
    ends = PARAGRAPH_TOPS[1:] + [HEIGHT]
    for n, (top, end) in enumerate(zip(PARAGRAPH_TOPS, ends), 1):
        if not dark_in(top, top + 1):
            raise Bad("paragraph %d does not start on row %d" % (n, top))
        # Lines are counted by the capitals' band of each line slot.
        lines = 0
        while True:
            y = top + LINE_PITCH * lines
            if y + CAP_HEIGHT > end or not dark_in(y, y + CAP_HEIGHT):
                break
            ink = [x for yy in range(y, y + CAP_HEIGHT)
                   for x, v in enumerate(rows[yy]) if v < BACKGROUND]
            if not LEFT_MIN <= min(ink) <= LEFT_MAX:
                raise Bad("paragraph %d line %d starts at x=%d, expected "
                          "%d..%d" % (n, lines + 1, min(ink), LEFT_MIN,
                                      LEFT_MAX))
            if max(ink) >= RIGHT_LIMIT:
                raise Bad("paragraph %d line %d runs to x=%d"
                          % (n, lines + 1, max(ink)))
            lines += 1
        if lines == 0:
            raise Bad("no dark ink in paragraph %d's first line (rows "
                      "%d..%d)" % (n, top, top + CAP_HEIGHT - 1))
        # Between the end of a paragraph's last line and the next one.
        blank_gap(top + LINE_PITCH * lines, end,
                  "after paragraph %d's %d lines" % (n, lines))
        total += lines
    if total != TOTAL_LINES:
        raise Bad("%d lines of text, expected %d" % (total, TOTAL_LINES))
    return total


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = (sys.argv[1] if len(sys.argv) > 1 else
            os.path.join(here, os.pardir, "resources", "help.bmp"))
    try:
        with open(path, "rb") as f:
            data = f.read()
        lines = check_layout(read_pixels(data))
    except OSError as e:
        print("check_help_bitmap: cannot read %s: %s" % (path, e))
        return 1
    except Bad as e:
        print("check_help_bitmap: %s: %s" % (path, e))
        return 1
    print("check_help_bitmap: %s: ok (%dx%d, 24 bpp, %d lines)"
          % (path, WIDTH, HEIGHT, lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
