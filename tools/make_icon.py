#!/usr/bin/python3
"""Paint resources/theme/icon.png, the 256 x 256 window icon: a gold crest.

A crimson heater shield with a bold gold "V", set in an orrery ring with sun
rays, on a transparent surround. The shapes are thick enough to read at 16 px.
The background picture reuses render() for the crest on its banner.
Needs python3-pil and python3-numpy; optipng is used if present.
"""

import math
import os

import numpy as np

from artlib import GOLD, ROOT, blur, mask, metal, over, ramp, save

TARGET = os.path.join(ROOT, "resources", "theme", "icon.png")


def render(n):
    """The emblem as an n x n RGBA array (uint8)."""
    u = n / 256.0  # drawing unit: the shapes are laid out on a 256 grid
    size = (n, n)
    c = (128 * u, 126 * u)

    def m(fn):
        return mask(fn, size=size, ss=4)

    def ell(cx, cy, r):
        return lambda d, s: d.ellipse(((cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s), fill=255)

    def poly(points):
        return lambda d, s: d.polygon([(x * u * s, y * u * s) for x, y in points], fill=255)

    img = np.zeros((n, n, 3), np.float32)

    # Sun rays behind everything: twelve long and twelve short points.
    def rays(d, s):
        for i in range(24):
            a = i * math.pi / 12 - math.pi / 2
            r_out = (120 if i % 2 == 0 else 104) * u
            half = (0.075 if i % 2 == 0 else 0.06)
            pts = [(c[0] + r_out * math.cos(a), c[1] + r_out * math.sin(a)),
                   (c[0] + 70 * u * math.cos(a + half * 2.2), c[1] + 70 * u * math.sin(a + half * 2.2)),
                   (c[0] + 70 * u * math.cos(a - half * 2.2), c[1] + 70 * u * math.sin(a - half * 2.2))]
            d.polygon([(x * s, y * s) for x, y in pts], fill=255)
    ray_m = m(rays)

    ring = np.clip(m(ell(c[0], c[1], 96 * u)) - m(ell(c[0], c[1], 82 * u)), 0, 1)
    # Shield: flat top with notched corners, curving to a point.
    shield_pts = [(62, 44), (80, 36), (128, 30), (176, 36), (194, 44), (194, 120)]
    for i in range(1, 15):
        f = i / 15
        shield_pts.append((194 - 66 * f ** 1.6, 120 + 128 * math.sin(f * math.pi / 2)))
    right = shield_pts[5:]
    left = [(256 - x, y) for x, y in reversed(right)]
    shield_pts = shield_pts + left[1:] + [(62, 44)]
    shield = m(poly(shield_pts))
    field_pts = [(128 + (x - 128) * 0.86, 140 + (y - 140) * 0.88) for x, y in shield_pts]
    field = m(poly(field_pts))
    vee = m(poly([(80, 68), (116, 68), (128, 136), (140, 68), (176, 68), (142, 198), (114, 198)]))
    star = m(poly([(128, 46), (133, 58), (146, 60), (133, 64), (128, 76), (123, 64), (110, 60), (123, 58)]))

    alpha = np.maximum.reduce([ray_m, ring, shield])
    metal(img, ray_m, GOLD, depth=2.5 * u, soften=1.2 * u)
    metal(img, ring, GOLD, depth=5 * u, soften=2.5 * u)
    over(img, (10, 2, 3), blur(shield, 4 * u) * 0.8)
    metal(img, shield, GOLD, depth=7 * u, soften=3.5 * u)
    yy = np.mgrid[0:n, 0:n][0].astype(np.float32)
    field_col = ramp([(0.0, (176, 26, 38)), (0.55, (120, 12, 24)), (1.0, (62, 4, 12))], yy / n)
    over(img, field_col, field)
    over(img, (0, 0, 0), np.clip(field - np.roll(blur(field, 3 * u), max(1, int(4 * u)), 0), 0, 1) * 0.5)
    over(img, (20, 2, 4), np.roll(np.roll(blur(vee, 2.5 * u), max(1, int(4 * u)), 0), max(1, int(3 * u)), 1) * 0.7 * field)
    metal(img, vee, GOLD, depth=5 * u, soften=2.5 * u)
    metal(img, star, GOLD, depth=2 * u, soften=1 * u)
    alpha = np.clip(alpha, 0, 1)
    rgb = np.clip(img, 0, 255)
    rgb[alpha <= 0] = 0
    return np.dstack([rgb, np.round(alpha * 255)]).astype(np.uint8)


if __name__ == "__main__":
    rgba = render(256)
    save(rgba, TARGET)
    a = rgba[..., 3]
    ys, xs = np.nonzero(a)
    print(f"{TARGET}: {os.path.getsize(TARGET)} bytes; content x {xs.min()}..{xs.max()}, y {ys.min()}..{ys.max()}")
