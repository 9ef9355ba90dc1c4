#!/usr/bin/env python3
"""Writes resources/packwright.ico: a sound wave over a crate, at 16, 32 and
48 pixels, 32-bit with alpha. Drawn here so that the picture is made from
source like everything else; run it again after changing it."""
import math
import struct
import sys


def pixel(x, y, n):
    """RGBA of pixel (x, y) of an n x n icon, y downwards."""
    u, v = (x + 0.5) / n, (y + 0.5) / n
    # The crate: a rounded square in the game's earthy brown.
    inside = 0.06 < u < 0.94 and 0.06 < v < 0.94
    if not inside:
        return (0, 0, 0, 0)
    edge = min(u - 0.06, 0.94 - u, v - 0.06, 0.94 - v) < 1.6 / n
    if edge:
        return (70, 45, 20, 255)
    # The wave: a decaying roar across the middle.
    t = (u - 0.12) / 0.76
    amp = 0.34 * math.exp(-2.2 * t) * abs(math.sin(t * 11.0)) if 0 <= t <= 1 else 0
    if abs(v - 0.5) <= amp + 0.9 / n:
        return (250, 235, 200, 255)
    return (150, 100, 50, 255)


def image(n):
    rows = []
    for y in range(n - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((n + 31) // 32) * 4
    andmask = b"\0" * (mask_row * n)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    return header + xor + andmask


def main(path):
    sizes = [16, 32, 48]
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/packwright.ico")
