#!/usr/bin/env python3
"""Writes the program's pixel art into resources/: the slider and fader thumbs, the two step
arrows and the program icon. Plain zlib + struct, so nothing beyond Python is needed."""

import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write_png(name, rows):
    """rows: list of rows, each a list of (r, g, b, a)."""
    height = len(rows)
    width = len(rows[0])
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *px) for px in row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(ROOT, name), "wb") as f:
        f.write(png)


def canvas(width, height, colour):
    return [[colour for _ in range(width)] for _ in range(height)]


def rgb(r, g, b):
    return (r, g, b, 255)


def bevel(img, light, shadow, outline):
    """Outline with a raised look: light top/left inside, shadow bottom/right inside."""
    h, w = len(img), len(img[0])
    for x in range(w):
        img[0][x] = outline
        img[h - 1][x] = outline
    for y in range(h):
        img[y][0] = outline
        img[y][w - 1] = outline
    for x in range(1, w - 1):
        img[1][x] = light
        img[h - 2][x] = shadow
    for y in range(1, h - 1):
        img[y][1] = light
        img[y][w - 2] = shadow


def slider_thumb():
    # 15 x 14 beige cap with a three-line grip.
    img = canvas(15, 14, rgb(228, 214, 178))
    bevel(img, rgb(250, 245, 228), rgb(168, 150, 110), rgb(86, 76, 56))
    for x in (5, 7, 9):
        for y in range(3, 11):
            img[y][x] = rgb(128, 112, 80)
            img[y][x + 1] = rgb(246, 238, 214)
    return img


def fader_thumb():
    # 15 x 19 green cap with horizontal ridges and a dark centre mark at row 9.
    img = canvas(15, 19, rgb(64, 168, 64))
    for y in range(2, 17):
        shade = rgb(34, 120, 34) if y % 2 == 0 else rgb(120, 204, 120)
        for x in range(2, 13):
            img[y][x] = shade
    bevel(img, rgb(168, 232, 168), rgb(24, 96, 24), rgb(0, 56, 0))
    for x in range(1, 14):
        img[9][x] = rgb(10, 30, 10)
    return img


def arrow(pointing_right):
    # 10 x 20 light grey raised button with a black triangle.
    img = canvas(10, 20, rgb(212, 208, 200))
    bevel(img, rgb(255, 255, 255), rgb(128, 128, 128), rgb(64, 64, 64))
    for i in range(4):
        x = 3 + i if pointing_right else 6 - i
        for y in range(6 + i, 14 - i):
            img[y][x] = rgb(0, 0, 0)
    return img


def program_icon():
    # 32 x 32: three fader columns on a dark panel, knobs in the button colours.
    clear = (0, 0, 0, 0)
    img = canvas(32, 32, clear)
    panel = rgb(34, 44, 74)
    for y in range(2, 30):
        for x in range(2, 30):
            corner = (x in (2, 29)) and (y in (2, 29))
            if not corner:
                img[y][x] = panel
    for x in range(3, 29):
        img[2][x] = rgb(90, 104, 150)
        img[29][x] = rgb(16, 20, 36)
    knobs = ((8, 18, rgb(143, 200, 0)), (16, 9, rgb(175, 116, 0)), (24, 14, rgb(143, 200, 0)))
    for cx, ky, colour in knobs:
        for y in range(5, 27):
            img[y][cx] = rgb(150, 150, 160)
        for y in range(ky - 2, ky + 3):
            for x in range(cx - 3, cx + 4):
                img[y][x] = colour
        for x in range(cx - 3, cx + 4):
            img[ky][x] = rgb(20, 20, 20)
    return img


def main():
    write_png("bitmap_103.png", slider_thumb())
    write_png("bitmap_105.png", fader_thumb())
    write_png("bitmap_106.png", arrow(True))
    write_png("bitmap_107.png", arrow(False))
    write_png("icon_111.png", program_icon())


if __name__ == "__main__":
    main()
