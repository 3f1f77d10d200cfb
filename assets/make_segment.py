#!/usr/bin/env python3
"""Makes segment.tga, the demo's sprite: a 64 x 64 glowing ring segment with a real alpha channel.

The demo draws it a hundred times over a grey-blue background, so the picture is warm in colour
(it stands out against blue), has soft, anti-aliased edges and a faint halo (overlapping copies
blend instead of cutting into each other), and keeps its colour where alpha is low (no dark
fringes when the texture is filtered).

The file is a 32-bit true-colour TGA, uncompressed, stored bottom-up (the common layout), with 8
alpha bits declared in the descriptor. Standard library only:  python3 make_segment.py [output]
"""

import math
import struct
import sys

SIZE = 64
CENTRE = (SIZE - 1) / 2.0
RING_RADIUS = 21.0
RING_HALF_WIDTH = 5.5
GAP_HALF_ANGLE = math.radians(30)  # the opening that makes the ring a segment
GAP_DIRECTION = math.radians(-45)  # opening towards the lower right
HALO_REACH = 9.0


def smoothstep(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def angle_distance(a, b):
    d = (a - b + math.pi) % (2.0 * math.pi) - math.pi
    return abs(d)


def pixel(x, y):
    """Straight (not premultiplied) red, green, blue, alpha in 0..1 for the centre of pixel (x, y)."""
    dx, dy = x - CENTRE, CENTRE - y  # y up
    radius = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)

    # Distance from the ring's centre line, and how far along the arc from the opening.
    across = abs(radius - RING_RADIUS)
    gap = angle_distance(angle, GAP_DIRECTION)
    arc_edge = (gap - GAP_HALF_ANGLE) * RING_RADIUS  # in pixels along the arc; negative inside the gap
    body_shape = min(RING_HALF_WIDTH - across, arc_edge)
    body = smoothstep(-0.75, 0.75, body_shape)  # anti-aliased over about one pixel
    halo = max(0.0, 1.0 - max(-body_shape, 0.0) / HALO_REACH) ** 2 * 0.45

    # Colour: gold at the thick of the ring to deep orange at its rims, lit from the upper left.
    rim = min(across / RING_HALF_WIDTH, 1.0)
    light = 0.5 + 0.5 * math.cos(angle - math.radians(135))
    red = 1.0
    green = 0.82 - 0.38 * rim * rim + 0.10 * light
    blue = 0.30 - 0.22 * rim + 0.25 * light * (1.0 - rim)
    # A specular streak along the centre line on the lit side.
    highlight = max(0.0, 1.0 - across / 1.6) * light ** 3
    red, green, blue = (min(1.0, c + 0.55 * highlight) for c in (red, green, blue))
    # The halo is a deeper orange: a yellow glow over blue would read as green.
    halo_colour = (1.0, 0.42, 0.12)
    red, green, blue = (h + (c - h) * body for c, h in zip((red, green, blue), halo_colour))

    alpha = max(body, halo)
    return red, green, blue, alpha


def to_byte(v):
    return int(round(min(max(v, 0.0), 1.0) * 255.0))


def tga_bytes():
    header = struct.pack(
        "<BBBHHBHHHHBB",
        0,  # no identification text
        0,  # no colour map
        2,  # uncompressed true colour
        0, 0, 0,  # colour map: first index, length, entry size
        0, 0,  # x and y origin
        SIZE, SIZE,
        32,  # bits per pixel
        8,  # descriptor: 8 alpha bits, first stored row is the bottom one, left to right
    )
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            row += bytes((to_byte(b), to_byte(g), to_byte(r), to_byte(a)))
        rows.append(bytes(row))
    return header + b"".join(rows)


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "segment.tga"
    with open(output, "wb") as f:
        f.write(tga_bytes())


if __name__ == "__main__":
    main()
