#!/usr/bin/env python3
"""Draws the program's skin images (a shutter ring in a rounded frame) and writes them as PNG.
Run once when the artwork changes; the PNG files are committed next to this script."""
import math
import struct
import zlib


def write_png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def coverage(inside, x, y, samples=4):
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def draw(size, colour_at):
    c = size / 2
    frame_r = size * 0.47
    corner = size * 0.22
    ring_outer, ring_inner = size * 0.30, size * 0.19

    def in_frame(px, py):
        dx = max(abs(px - c) - (frame_r - corner), 0)
        dy = max(abs(py - c) - (frame_r - corner), 0)
        inner = max(abs(px - c) - (frame_r - corner - size * 0.07), 0), max(abs(py - c) - (frame_r - corner - size * 0.07), 0)
        outside_inner = math.hypot(*inner) > corner
        return math.hypot(dx, dy) <= corner and outside_inner

    def in_ring(px, py):
        d = math.hypot(px - c, py - c)
        if not (ring_inner <= d <= ring_outer):
            return False
        # Six shutter blades: gaps along six spokes.
        angle = math.atan2(py - c, px - c) + math.pi
        return (angle % (math.pi / 3)) > 0.16

    pixels = []
    for y in range(size):
        for x in range(size):
            a = max(coverage(in_frame, x, y), coverage(in_ring, x, y))
            r, g, b = colour_at(x / size, y / size)
            pixels += [r, g, b, round(a * 255)]
    return pixels


def gradient(u, v):
    t = (u + v) / 2
    start, end = (0xF5, 0xBC, 0x5C), (0x3F, 0x64, 0xE8)
    return tuple(round(s + (e - s) * t) for s, e in zip(start, end))


if __name__ == "__main__":
    write_png("status-logo.png", 36, 36, draw(36, lambda u, v: (0, 0, 0)))
    write_png("logo.png", 128, 128, draw(128, gradient))
