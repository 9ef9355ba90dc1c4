#!/usr/bin/env python3
"""Compares a screenshot (BMP, as the Wine driver saves it) with a stored
picture (PNG) so that a broken layout fails the run: the sizes must be equal,
and at most a small share of pixels may differ by more than a small step in
any channel. Fonts under Wine are stable within one Debian release, so the
tolerance only has to absorb anti-aliasing and the odd blinking caret.

Usage: compare_shot.py SHOT.bmp REFERENCE.png [--tolerance N] [--max-share F]
                       [--write-png OUT.png]
Exit 0 when they match, 1 when not (with where they differ), 2 on bad input.
--write-png saves the screenshot as a PNG, e.g. to store a new reference.
"""

import argparse
import struct
import sys
import zlib


class PictureError(Exception):
    pass


def read_bmp(path):
    """(width, height, rows of RGB bytes, top row first) of a 24/32-bit BMP."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM" or len(data) < 54:
        raise PictureError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    compression = struct.unpack_from("<I", data, 30)[0]
    if bits not in (24, 32) or compression not in (0, 3):
        raise PictureError(f"{path}: {bits}-bit BMP, compression {compression}; want 24 or 32 bits")
    top_down = height < 0
    height = abs(height)
    step = bits // 8
    stride = (width * step + 3) & ~3
    if offset + stride * height > len(data):
        raise PictureError(f"{path}: shorter than its {width}x{height} pixels")
    rows = []
    for y in range(height):
        at = offset + stride * (y if top_down else height - 1 - y)
        row = bytearray(width * 3)
        for x in range(width):
            b, g, r = data[at + x * step : at + x * step + 3]
            row[3 * x : 3 * x + 3] = bytes((r, g, b))
        rows.append(bytes(row))
    return width, height, rows


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PictureError(f"{path}: not a PNG file")
    at, idat, head = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8 : at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        at += 12 + length
    if head is None:
        raise PictureError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise PictureError(f"{path}: want 8-bit RGB or RGBA, not interlaced")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise PictureError(f"{path}: row {y} has filter {kind}")
        previous = line
        if channels == 4:
            line = bytearray(b for i, b in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def compare(shot, reference, tolerance, max_share):
    """None when they match, else why not."""
    (w1, h1, a), (w2, h2, b) = shot, reference
    if (w1, h1) != (w2, h2):
        return f"the window is {w1}x{h1} pixels, the stored picture {w2}x{h2}"
    differing = 0
    box = [w1, h1, -1, -1]
    for y in range(h1):
        ra, rb = a[y], b[y]
        if ra == rb:
            continue
        for x in range(w1):
            i = 3 * x
            if max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2])) > tolerance:
                differing += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    share = differing / (w1 * h1)
    if share > max_share:
        return (
            f"{differing} pixels ({share:.2%}) differ by more than {tolerance}, more than the "
            f"{max_share:.2%} allowed; they lie within x {box[0]}-{box[2]}, y {box[1]}-{box[3]}"
        )
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shot")
    parser.add_argument("reference")
    parser.add_argument("--tolerance", type=int, default=40, help="per channel, 0-255 (40)")
    parser.add_argument("--max-share", type=float, default=0.005, help="of all pixels (0.005)")
    parser.add_argument("--write-png", metavar="OUT", help="also save the shot as a PNG")
    args = parser.parse_args()
    try:
        shot = read_bmp(args.shot)
        if args.write_png:
            write_png(args.write_png, *shot)
        reference = read_png(args.reference)
    except (OSError, PictureError, zlib.error) as e:
        print(f"compare_shot: {e}", file=sys.stderr)
        return 2
    why = compare(shot, reference, args.tolerance, args.max_share)
    if why:
        print(f"compare_shot: {args.shot} does not look like {args.reference}: {why}", file=sys.stderr)
        return 1
    print(f"compare_shot: {args.shot} matches {args.reference}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
