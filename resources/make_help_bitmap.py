#!/usr/bin/python3
"""Remake resources/help.bmp, the help picture the window shows (BITMAP 900).

Run with Debian's /usr/bin/python3; needs python3-pil and fonts-dejavu-core.
The output is byte-for-byte reproducible for a given font file.

The picture is 407 x 246, black bold text on (240, 240, 240): five
paragraphs, 13 lines in all, capitals about 10 px high, lines 14 px apart.
DejaVu Sans Bold at that cap height is too wide to wrap the paragraphs into
13 lines across the picture, so the text is squeezed horizontally: the
widest squeeze factor that gives 13 lines is searched for, and the script
stops with an error if none does.
"""

import os
import re
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 407, 246
BACKGROUND = (240, 240, 240)
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

TEXT_LEFT = 17          # first ink column of each line, roughly
WRAP_RIGHT = 386        # lines must end before this column
LINE_PITCH = 14
CAP_HEIGHT = 10
TOTAL_LINES = 13
# Descenders reach about 3 px below a 10 px capital; a paragraph's last line
# needs this much room before the next paragraph's capitals start.
LINE_INK = 13

# Rendered this many times larger, then box-filtered down: smooth edges,
# and the horizontal squeeze does not blur single-pixel stems.
SUPERSAMPLE = 4

# (top of the first line's capitals, text). Spacing and spelling as given.
PARAGRAPHS = [
    (15, "Useage:  Loads a directory of cau files and produces a tpa file "
         "from said files.    User names the tpa file; it will export to the "
         "directory of the selected cau file."),
    (61, "Important Note:  The names of your .cau files will be the names of "
         "your ingame string samples, so label them to your desired ingame "
         "sample name."),
    (111, "*Additional:  A companion file 'yourtpaname.txt' will export with "
          "the tpa file listing the InGame sample names. . ."),
    (153, "Convert: *Dir_to_Caus.  As name suggests converts a directory of "
          "wav files into cau files."),
    (189, "Convert:  *Wav_to_Cau.  As name suggests, converts a wav file to a "
          "cau file.  If you wish to add caption data to the wav file,  first "
          "type in your caption data, then select wav file for conversion ."),
]


def fail(message):
    sys.exit("make_help_bitmap: " + message)


def pick_font():
    """Largest-fidelity size whose 'H' is CAP_HEIGHT px tall after downsampling."""
    want = CAP_HEIGHT * SUPERSAMPLE
    best = None
    for size in range(want, want * 2):
        # Basic layout: no ligatures, so every character shows as written.
        font = ImageFont.truetype(FONT_PATH, size,
                                  layout_engine=ImageFont.Layout.BASIC)
        _, top, _, bottom = font.getbbox("H")
        error = abs((bottom - top) - want)
        if best is None or error < best[0]:
            best = (error, size, font)
    if best[0] > SUPERSAMPLE // 2:
        fail("no font size gives %d px capitals" % CAP_HEIGHT)
    return best[2]


def wrap(text, font, squeeze):
    """Greedy word wrap that keeps the text's own runs of spaces.

    A run of spaces at a break is dropped, as a text box would.
    """
    limit = (WRAP_RIGHT - TEXT_LEFT) * SUPERSAMPLE / squeeze
    tokens = re.findall(r"\S+|\s+", text)
    lines, line = [], ""
    for i in range(0, len(tokens), 2):
        word = tokens[i]
        gap = tokens[i - 1] if i else ""
        candidate = line + gap + word if line else word
        if line and font.getlength(candidate) > limit:
            lines.append(line)
            candidate = word
        if font.getlength(candidate) > limit:
            fail("word %r is wider than the text column" % word)
        line = candidate
    lines.append(line)
    return lines


def layout_fits(layouts):
    """True if each paragraph ends before the next one begins."""
    tops = [top for top, _ in PARAGRAPHS] + [HEIGHT]
    for i, lines in enumerate(layouts):
        last_top = tops[i] + LINE_PITCH * (len(lines) - 1)
        if last_top + LINE_INK > tops[i + 1]:
            return False
    return True


def choose_layout(font):
    for percent in range(100, 59, -1):
        squeeze = percent / 100
        layouts = [wrap(text, font, squeeze) for _, text in PARAGRAPHS]
        if not layout_fits(layouts):
            continue
        if sum(len(lines) for lines in layouts) == TOTAL_LINES:
            return squeeze, layouts
    fail("no horizontal squeeze wraps the text into %d lines that fit"
         % TOTAL_LINES)


def render(font, squeeze, layouts):
    """Coverage mask (0 = background, 255 = full ink) at final size."""
    mask = Image.new("L", (WIDTH, HEIGHT), 0)
    _, cap_top, _, _ = font.getbbox("H")
    # Tall enough for accents above and descenders below the capitals.
    band = LINE_PITCH * 2 * SUPERSAMPLE
    for (top, _), lines in zip(PARAGRAPHS, layouts):
        for n, text in enumerate(lines):
            hi_w = int(font.getlength(text)) + 2 * SUPERSAMPLE
            # Width rounded to whole downsampled pixels so the box filter
            # scale is the same on every line.
            out_w = max(1, round(hi_w * squeeze / SUPERSAMPLE))
            hi_w = round(out_w * SUPERSAMPLE / squeeze)
            hi = Image.new("L", (hi_w, band), 0)
            # Capitals' top lands exactly on a downsampled pixel row.
            ImageDraw.Draw(hi).text((0, SUPERSAMPLE * 4 - cap_top), text,
                                    fill=255, font=font)
            lo = hi.resize((out_w, band // SUPERSAMPLE), Image.BOX)
            y = top + LINE_PITCH * n - 4
            clip = lo.crop((0, 0, min(out_w, WIDTH - TEXT_LEFT),
                            min(lo.height, HEIGHT - y)))
            mask.paste(clip, (TEXT_LEFT, y), clip)
    return mask


def to_rgb_rows(mask):
    """Rows of (r, g, b) bytes, top row first: black over the background."""
    rows = []
    data = mask.tobytes()
    for y in range(HEIGHT):
        row = bytearray()
        for a in data[y * WIDTH:(y + 1) * WIDTH]:
            for c in BACKGROUND:
                row.append((c * (255 - a) + 127) // 255)
        rows.append(bytes(row))
    return rows


def bmp_bytes(rows):
    """A 24-bit uncompressed bottom-up Windows BMP of the given RGB rows.

    Written by hand so every header field is known: resource compilers
    take the file as is.
    """
    stride = (WIDTH * 3 + 3) & ~3           # rows padded to 4 bytes
    image_size = stride * HEIGHT
    offset = 14 + 40
    # BITMAPFILEHEADER, 14 bytes, little-endian:
    #   0  2  bfType       b"BM"
    #   2  4  bfSize       whole file size in bytes
    #   6  2  bfReserved1  0
    #   8  2  bfReserved2  0
    #  10  4  bfOffBits    offset of the pixel data from the file start
    file_header = struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0,
                              offset)
    # BITMAPINFOHEADER, 40 bytes, little-endian (offsets from its start):
    #   0  4  biSize           40, the size of this header
    #   4  4  biWidth          pixels
    #   8  4  biHeight         pixels; positive means rows go bottom-up
    #  12  2  biPlanes         1
    #  14  2  biBitCount       24 bits per pixel, stored B, G, R
    #  16  4  biCompression    0, BI_RGB (uncompressed)
    #  20  4  biSizeImage      bytes of pixel data, padding included
    #  24  4  biXPelsPerMeter  2835 (72 dpi); unused by Windows
    #  28  4  biYPelsPerMeter  2835
    #  32  4  biClrUsed        0, no colour table
    #  36  4  biClrImportant   0, all colours important
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0,
                              image_size, 2835, 2835, 0, 0)
    pad = b"\0" * (stride - WIDTH * 3)
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(0, len(row), 3):
            r, g, b = row[x:x + 3]
            pixels += bytes((b, g, r))
        pixels += pad
    data = file_header + info_header + bytes(pixels)
    assert len(data) == offset + stride * HEIGHT
    return data


def main():
    font = pick_font()
    squeeze, layouts = choose_layout(font)
    rows = to_rgb_rows(render(font, squeeze, layouts))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "help.bmp")
    with open(out, "wb") as f:
        f.write(bmp_bytes(rows))
    counts = ", ".join(str(len(lines)) for lines in layouts)
    print("wrote %s: font size %d/%d, squeeze %.2f, lines %s"
          % (out, font.size, SUPERSAMPLE, squeeze, counts))
    for lines in layouts:
        for line in lines:
            print("  |" + line)


if __name__ == "__main__":
    main()
