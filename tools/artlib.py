"""Painting helpers shared by make_background.py and make_icon.py.

Pictures are float RGB arrays (H x W x 3, 0..255) painted with coverage masks
(H x W, 0..1). Needs python3-pil and python3-numpy; optipng is used if present.
"""

import math
import os
import shutil
import subprocess

import numpy as np
from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

GOLD = [(0.0, (38, 20, 8)), (0.3, (112, 66, 24)), (0.55, (196, 140, 62)),
        (0.78, (240, 200, 118)), (1.0, (255, 244, 200))]
BRONZE = [(0.0, (26, 12, 6)), (0.35, (78, 40, 18)), (0.6, (138, 84, 40)),
          (0.85, (190, 132, 70)), (1.0, (236, 196, 130))]


def blur(a, r):
    """Approximate Gaussian blur: three box passes each way."""
    if r <= 0:
        return a
    k = max(1, int(round(r)))
    out = a.astype(np.float32)
    for axis in (0, 1):
        for _ in range(3):
            pad = [(0, 0), (0, 0)]
            pad[axis] = (k + 1, k)
            c = np.cumsum(np.pad(out, pad, mode="edge"), axis=axis, dtype=np.float64)
            n = out.shape[axis]
            if axis == 0:
                out = ((c[2 * k + 1:2 * k + 1 + n] - c[:n]) / (2 * k + 1)).astype(np.float32)
            else:
                out = ((c[:, 2 * k + 1:2 * k + 1 + n] - c[:, :n]) / (2 * k + 1)).astype(np.float32)
    return out


def mask(draw_fn, size, ss):
    """Anti-aliased coverage mask of `size` (w, h) in 0..1 of whatever draw_fn(draw, scale)
    draws in white, drawn at ss times the size and boxed down."""
    img = Image.new("L", (size[0] * ss, size[1] * ss), 0)
    draw_fn(ImageDraw.Draw(img), ss)
    return np.asarray(img.resize(size, Image.BOX), np.float32) / 255.0


def ramp(stops, t):
    """Map t (array, 0..1) through colour stops to an RGB array."""
    t = np.clip(t, 0.0, 1.0)
    xs = [p for p, _ in stops]
    out = np.empty(t.shape + (3,), np.float32)
    for ch in range(3):
        out[..., ch] = np.interp(t, xs, [c[ch] for _, c in stops])
    return out


def over(img, colour, m):
    """Paint colour (RGB tuple or HxWx3 array) over img with coverage m."""
    m = np.clip(m, 0, 1)[..., None]
    img *= 1 - m
    img += np.asarray(colour, np.float32) * m


def metal(img, m, stops, depth=3.0, soften=2.0, light=(-0.55, -0.75, 0.55), gloss=0.35):
    """Emboss coverage m as a bevelled metal inlay lit from the upper left."""
    h = blur(m, soften) * depth
    gy, gx = np.gradient(h)
    lx, ly, lz = light
    ln = math.sqrt(lx * lx + ly * ly + lz * lz)
    nz = 1.0 / np.sqrt(gx * gx + gy * gy + 1.0)
    lambert = (-gx * lx - gy * ly + lz) * nz / ln
    shade = 0.2 + 0.75 * lambert + gloss * np.clip(lambert, 0, 1) ** 12
    over(img, ramp(stops, shade), m)


def save(rgba, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.fromarray(rgba, "RGBA").save(path, optimize=True)
    if shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-i0", "-strip", "all", path], check=True)
