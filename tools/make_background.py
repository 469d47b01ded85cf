#!/usr/bin/python3
"""Paint resources/velmora_tessaly/background-v1.png, the launcher's 1536 x 1024 backdrop.

Everything is drawn from code with a fixed seed, so a run gives the same picture
every time. The window is frameless and translucent: the alpha channel is the
window's outline. Margins of 24 px (left, right) and 16 px (top, bottom) stay
fully transparent; the body is alpha 253 with soft edges. The glow, sparks and
ember are animated by the program on top of this picture; here there is only
their static setting (a beacon near (1233, 185), a brazier near (778, 914)).
Calm, dark panels sit where the controls go (window geometry times 1.6); the start
button, lettered in dark red, has a light gold plate on its panel.
Needs python3-pil, python3-numpy and fonts-liberation2; optipng is used if present.
"""

import math
import os

import numpy as np
from PIL import Image, ImageFont

import artlib
import make_icon
from artlib import BRONZE, GOLD, ROOT, blur, metal, over, ramp, save

TARGET = os.path.join(ROOT, "resources", "velmora_tessaly", "background-v1.png")
TITLE_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf"

W, H = 1536, 1024
SS = 3  # supersampling of drawn masks
BODY_ALPHA = 253


# ---------------------------------------------------------------- helpers

def mask(draw_fn):
    """Anti-aliased coverage mask of the whole picture; see artlib.mask."""
    return artlib.mask(draw_fn, (W, H), SS)


def scaled(points, s):
    return [(x * s, y * s) for x, y in points]


def polygon(points):
    return mask(lambda d, s: d.polygon(scaled(points, s), fill=255))


def lines(polylines, width):
    def draw(d, s):
        for pl in polylines:
            d.line(scaled(pl, s), fill=255, width=max(1, int(round(width * s))), joint="curve")
            for x, y in (pl[0], pl[-1]):
                r = width * s / 2
                d.ellipse((x * s - r, y * s - r, x * s + r, y * s + r), fill=255)
    return mask(draw)


def rounded(box, radius):
    x0, y0, x1, y1 = box
    return mask(lambda d, s: d.rounded_rectangle((x0 * s, y0 * s, x1 * s, y1 * s), radius * s, fill=255))


def ellipse(box):
    x0, y0, x1, y1 = box
    return mask(lambda d, s: d.ellipse((x0 * s, y0 * s, x1 * s, y1 * s), fill=255))


def fbm(rng, shape, base, octaves=5, gain=0.5):
    """Smooth value noise in roughly 0..1."""
    h, w = shape
    total = np.zeros(shape, np.float32)
    amp, norm, cell = 1.0, 0.0, base
    for _ in range(octaves):
        gh, gw = int(h / cell) + 3, int(w / cell) + 3
        grid = rng.random((gh, gw)).astype(np.float32)
        img = Image.fromarray(grid, "F").resize((int(gw * cell), int(gh * cell)), Image.BICUBIC)
        total += amp * np.asarray(img)[:h, :w]
        norm += amp
        amp *= gain
        cell = max(1.0, cell / 2)
    return total / norm


def spiral(cx, cy, r0, r1, turns, start, direction=1, steps=80):
    pts = []
    for i in range(steps + 1):
        f = i / steps
        a = start + direction * f * turns * 2 * math.pi
        r = r1 + (r0 - r1) * f
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def scroll_motif(cx, cy, size, flip=1):
    """An S-shaped filigree scroll: a wave with curled ends and two side leaves."""
    pl = []
    wave = [(cx - size + 2 * size * f, cy + flip * 0.35 * size * math.sin(2 * math.pi * f))
            for f in np.linspace(0, 1, 40)]
    pl.append(wave)
    pl.append(spiral(cx - size, cy - flip * 0.28 * size, 0.28 * size, 0.05 * size, 0.85,
                     math.pi / 2 * flip, direction=flip))
    pl.append(spiral(cx + size, cy + flip * 0.28 * size, 0.28 * size, 0.05 * size, 0.85,
                     -math.pi / 2 * flip, direction=flip))
    return pl


# ---------------------------------------------------------------- geometry

FRAME = (46, 162, 1490, 980)  # the main body before breakouts
VISTA_BOTTOM = 326
CARTOUCHE = (96, 30, 556, 214)
BEACON = (1233, 185)
BRAZIER = (778, 914)

# Control areas in design pixels: window geometry times 1.6.
NEWS = (629, 349, 1234, 527)
STATUS = (688, 565, 1298, 680)
RADIOS = (760, 707, 1314, 736)
START = (632, 800, 910, 877)
ROW_LEFT = (219, 822, 578, 866)
ROW_RIGHT = (970, 822, 1326, 866)
TITLE_BUTTONS = (1374, 226, 1477, 264)


def mountain_ridge(rng, x0, x1, base, peaks, jag=10.0, step=6):
    """A ridge line: a sum of peaks (x, height, width) roughened by a random walk."""
    xs = np.arange(x0, x1 + step, step, dtype=np.float32)
    ys = np.full_like(xs, base)
    for px, ph, pw in peaks:
        ys -= ph * np.exp(-((xs - px) / pw) ** 2 * 1.6)
    ys += np.cumsum(rng.normal(0, jag / 3, xs.shape)) * 0.35
    ys += rng.normal(0, jag / 4, xs.shape)
    return list(zip(xs.tolist(), ys.tolist()))


def outline():
    """The body's coverage: notched corners with round bosses, side clasps, a tab under the brazier."""
    x0, y0, x1, y1 = FRAME
    body = rounded(FRAME, 34)
    for cx, cy in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        body -= ellipse((cx - 58, cy - 58, cx + 58, cy + 58))
    body = np.clip(body, 0, 1)
    for cx, cy in corners():
        body = np.maximum(body, ellipse((cx - 36, cy - 36, cx + 36, cy + 36)))
    bx = BRAZIER[0]
    tab = polygon([(bx - 180, y1 - 14), (bx - 118, y1 + 16), (bx + 118, y1 + 16), (bx + 180, y1 - 14)])
    clasps = [clasp(x0 - 8, 1), clasp(x1 + 8, -1)]
    return np.clip(np.maximum.reduce([body, tab] + clasps), 0, 1)


def corners():
    x0, y0, x1, y1 = FRAME
    return ((x0 + 26, y0 + 26), (x1 - 26, y0 + 26), (x0 + 26, y1 - 26), (x1 - 26, y1 - 26))


def clasp(x, direction):
    """A pointed gold clasp on a side edge, 250 px tall."""
    d = direction
    return polygon([(x + 10 * d, 440), (x + 26 * d, 470), (x, 572), (x + 26 * d, 674), (x + 10 * d, 704),
                    (x + 40 * d, 690), (x + 40 * d, 454)])


def build():
    rng = np.random.default_rng(20240611)
    img = np.zeros((H, W, 3), np.float32)
    yy, xx = np.mgrid[0:H, 0:W].astype(np.float32)
    fx0, fy0, fx1, fy1 = FRAME

    # --- console: dark crimson leather with a faint grain and a vignette
    grain = fbm(rng, (H, W), 96, octaves=6)
    fine = fbm(rng, (H, W), 6, octaves=2)
    cx, cy = W / 2, H * 0.62
    vignette = 1 - 0.55 * np.clip(((xx - cx) / (W * 0.62)) ** 2 + ((yy - cy) / (H * 0.75)) ** 2, 0, 1)
    tone = (0.55 + 0.6 * grain + 0.18 * fine) * vignette
    img[:] = np.stack([62 * tone, 14 * tone, 18 * tone], -1)

    # Engraved orrery rings around the start button, barely there.
    ox, oy = (START[0] + START[2]) / 2, (START[1] + START[3]) / 2
    rings, planets = [], []
    for r, a in ((300, 3.6), (420, 4.3), (560, 5.05), (720, 5.6)):
        rings.append([(ox + r * math.cos(t), oy + r * math.sin(t) * 0.62) for t in np.linspace(0, 2 * math.pi, 400)])
        planets.append((ox + r * math.cos(a), oy + r * math.sin(a) * 0.62, 7 + r / 120))
    groove = lines(rings, 2.0)
    for px, py, pr in planets:
        groove = np.maximum(groove, ellipse((px - pr, py - pr, px + pr, py + pr)))
    groove *= (yy > VISTA_BOTTOM + 12)
    over(img, (8, 2, 3), np.roll(groove, 1, 0) * 0.35)
    over(img, (150, 96, 48), groove * 0.22)

    # --- vista: night sky over mountains, lit from a fiery valley
    sky_top, sky_bot = 40.0, VISTA_BOTTOM
    t = np.clip((yy - sky_top) / (sky_bot - sky_top), 0, 1)
    sky = ramp([(0.0, (18, 6, 16)), (0.45, (46, 10, 22)), (0.75, (112, 28, 22)), (1.0, (196, 74, 30))], t)
    clouds = fbm(rng, (H, W), 140, octaves=5)
    streak = np.clip((clouds - 0.45) * 2.2, 0, 1) * np.exp(-((yy - 215) / 60) ** 2)
    sky = sky * (1 - 0.35 * streak[..., None]) + np.array([150, 46, 40], np.float32) * 0.35 * streak[..., None]
    halo = np.exp(-(((xx - BEACON[0]) / 150) ** 2 + ((yy - BEACON[1]) / 110) ** 2))
    sky += np.array([120, 50, 14], np.float32) * halo[..., None] * 0.55
    stars = (rng.random((H, W)) > 0.9985).astype(np.float32) * rng.random((H, W)).astype(np.float32)
    stars = blur(stars, 0.6) * 6 * np.clip(1 - t * 1.6, 0, 1)
    sky += np.array([255, 225, 190], np.float32) * np.clip(stars, 0, 1)[..., None]
    vista = rounded((fx0 + 20, 30, fx1 - 20, VISTA_BOTTOM + 6), 18)
    over(img, np.clip(sky, 0, 255), vista)

    far = mountain_ridge(rng, fx0, fx1, 262, [(300, 70, 140), (760, 50, 120), (1100, 80, 160), (1420, 60, 120)], 6)
    over(img, (92, 26, 34), polygon(far + [(fx1, VISTA_BOTTOM + 10), (fx0, VISTA_BOTTOM + 10)]) * vista * 0.85)
    mid = mountain_ridge(rng, fx0, fx1, 300, [(560, 110, 120), (880, 150, 150), (1180, 90, 110), (1360, 120, 120)], 9)
    over(img, (54, 14, 22), polygon(mid + [(fx1, VISTA_BOTTOM + 10), (fx0, VISTA_BOTTOM + 10)]) * vista)

    # The nearest range and the watchtower under the beacon break out above the frame;
    # they are painted after the frame so that they stand in front of its top band.
    near_pts = mountain_ridge(rng, 560, 1350, 318,
                              [(700, 150, 90), (905, 228, 110), (1075, 180, 90), (1233, 128, 60)], 12, step=4)
    near_pts = [(x, min(y, 318.0)) for x, y in near_pts]
    near = polygon([(560, 330)] + near_pts + [(1350, 330)])
    bx, by = BEACON
    tower = polygon([(bx - 16, 330), (bx - 12, by + 14), (bx - 20, by + 10), (bx - 20, by + 2),
                     (bx + 20, by + 2), (bx + 20, by + 10), (bx + 12, by + 14), (bx + 16, 330)])
    merlons = mask(lambda d, s: [d.rectangle(((bx + dx) * s, (by - 4) * s, (bx + dx + 7) * s, (by + 3) * s), fill=255)
                                 for dx in (-20, -3.5, 13)])
    tower = np.maximum(tower, merlons)
    rock = np.maximum(near, tower)

    def foreground():
        keep = (yy < VISTA_BOTTOM).astype(np.float32)
        gully = np.asarray(Image.fromarray(fbm(rng, (H // 3 + 1, W), 12, octaves=4), "F").resize(
            (W, (H // 3 + 1) * 3), Image.BICUBIC))[:H]
        relief = fbm(rng, (H, W), 56, octaves=4)
        height = blur(near, 16) * 60 + relief * 40 + gully * 14
        gy, gx = np.gradient(height)
        lx, ly, lz = -0.55, 0.35, 0.75
        lambert = np.clip((-gx * lx - gy * ly + lz) / np.sqrt(gx * gx + gy * gy + 1.0), 0, 1.4)
        firelight = np.clip((yy - 80) / 240, 0, 1)
        beaconlight = np.exp(-(((xx - bx) / 120) ** 2 + ((yy - by - 20) / 100) ** 2))
        lum = lambert * (0.25 + 0.45 * firelight + 0.5 * beaconlight)
        col = ramp([(0.0, (10, 3, 5)), (0.25, (28, 8, 12)), (0.45, (60, 18, 20)), (0.7, (124, 44, 28)),
                    (1.0, (196, 92, 44))], lum)
        over(img, col, near * keep)
        over(img, (20, 6, 9), tower * keep)
        rim = np.clip(rock - np.roll(blur(rock, 2.5), 3, axis=1), 0, 1) * np.clip((330 - yy) / 200, 0, 1)
        over(img, (214, 100, 42), rim * 0.8 * keep)
        over(img, (255, 170, 70), ellipse((bx - 9, by - 10, bx + 9, by + 4)) * 0.9)
        over(img, (255, 236, 170), ellipse((bx - 4, by - 6, bx + 4, by + 1)))
        over(img, (150, 60, 20), rounded((bx - 4, by + 26, bx + 4, by + 38), 2))
        mist = np.exp(-((yy - 302) / 24) ** 2) * (0.6 + 0.5 * clouds) * np.clip(1 - np.abs(xx - 900) / 520, 0, 1)
        over(img, (232, 110, 44), mist * 0.45 * vista * keep)

    # --- frame border: a bronze band with a gold bead and filigree
    outer = outline()
    inner = rounded((fx0 + 22, fy0 + 22, fx1 - 22, fy1 - 22), 18)
    band = np.clip(outer - inner, 0, 1)
    over(img, (6, 1, 2), blur(band, 6) * (1 - band) * 0.6)
    metal(img, band, BRONZE, depth=5, soften=4)
    bead = np.clip(rounded((fx0 + 14, fy0 + 14, fx1 - 14, fy1 - 14), 24)
                   - rounded((fx0 + 19, fy0 + 19, fx1 - 19, fy1 - 19), 20), 0, 1)
    metal(img, bead, GOLD, depth=2.5, soften=1.2)
    rim_gold = np.clip(inner - rounded((fx0 + 25, fy0 + 25, fx1 - 25, fy1 - 25), 16), 0, 1)
    metal(img, rim_gold, GOLD, depth=2, soften=1)

    # Filigree scrolls along the bottom band, and along the rail under the vista.
    fil = []
    for i, x in enumerate(np.arange(fx0 + 120, fx1 - 100, 104)):
        if abs(x - BRAZIER[0]) < 200:
            continue
        fil += scroll_motif(x, fy1 - 8, 34, 1 if i % 2 else -1)
    metal(img, lines(fil, 2.6) * (1 - bead), GOLD, depth=2, soften=0.9)

    divider_y = VISTA_BOTTOM + 6
    divider = rounded((fx0 + 18, divider_y - 5, fx1 - 18, divider_y + 5), 4)
    metal(img, divider, BRONZE, depth=3, soften=2)
    dfil = []
    for i, x in enumerate(np.arange(fx0 + 80, fx1 - 60, 64)):
        dfil += scroll_motif(x, divider_y, 22, 1 if i % 2 else -1)
    metal(img, lines(dfil, 1.8) * (1 - divider), GOLD, depth=1.5, soften=0.7)

    foreground()

    # Corner medallions: gold bosses with a garnet.
    for cx, cy in corners():
        boss = ellipse((cx - 33, cy - 33, cx + 33, cy + 33))
        metal(img, boss, GOLD, depth=9, soften=5)
        ring = np.clip(ellipse((cx - 24, cy - 24, cx + 24, cy + 24)) - ellipse((cx - 19, cy - 19, cx + 19, cy + 19)), 0, 1)
        metal(img, ring, BRONZE, depth=2, soften=1)
        garnet(img, cx, cy, 12)

    for x, d in ((fx0 - 8, 1), (fx1 + 8, -1)):
        metal(img, clasp(x, d), GOLD, depth=6, soften=3)
        garnet(img, x + 24 * d, 572, 8)

    # --- calm panels where the controls sit
    def panel(box, pad, radius):
        x0, y0, x1, y1 = box
        outer_m = rounded((x0 - pad - 6, y0 - pad - 6, x1 + pad + 6, y1 + pad + 6), radius + 6)
        inner_m = rounded((x0 - pad, y0 - pad, x1 + pad, y1 + pad), radius)
        over(img, (8, 2, 3), blur(outer_m, 8) * 0.55)
        metal(img, np.clip(outer_m - inner_m, 0, 1), BRONZE, depth=3, soften=2)
        inset = ramp([(0.0, (14, 4, 6)), (1.0, (30, 9, 12))],
                     np.clip((yy - (y0 - pad)) / max(1, y1 - y0 + 2 * pad), 0, 1))
        over(img, inset, inner_m * 0.92)
        inner_shadow = np.clip(inner_m - np.roll(np.roll(blur(inner_m, 4), 4, 0), 4, 1), 0, 1)
        over(img, (0, 0, 0), inner_shadow * 0.6)
        for px, py in ((x0 - pad - 3, y0 - pad - 3), (x1 + pad + 3, y0 - pad - 3),
                       (x0 - pad - 3, y1 + pad + 3), (x1 + pad + 3, y1 + pad + 3)):
            metal(img, ellipse((px - 5, py - 5, px + 5, py + 5)), GOLD, depth=3, soften=1.5)

    panel(NEWS, 12, 10)
    panel((STATUS[0], STATUS[1], STATUS[2], RADIOS[3]), 14, 10)
    panel(START, 10, 14)
    panel(ROW_LEFT, 9, 8)
    panel(ROW_RIGHT, 9, 8)
    panel(TITLE_BUTTONS, 8, 8)

    # The start button's lettering is dark red (its style sheet's colour): it sits on a raised
    # gold plate whose face is light and evenly lit, so the text stands out however the button
    # is filled on hover or focus. The face reaches 2 px past the button on every side, so
    # nothing of the bevel shows under it.
    def plate(box, pad, radius):
        x0, y0, x1, y1 = box
        outer_m = rounded((x0 - pad, y0 - pad, x1 + pad, y1 + pad), radius)
        face_m = rounded((x0 - 2, y0 - 2, x1 + 2, y1 + 2), radius - pad + 2)
        over(img, (6, 1, 2), np.roll(np.roll(blur(outer_m, 3), 3, 0), 2, 1) * (1 - outer_m) * 0.6)
        metal(img, outer_m, GOLD, depth=4, soften=2.5)
        brushed = fbm(np.random.default_rng(7), (H, W), 3, octaves=2)  # own seed: the rest stays as it was
        t = np.clip((yy - y0) / (y1 - y0), 0, 1)
        over(img, ramp(GOLD, 0.92 - 0.14 * t + 0.04 * (brushed - 0.5)), face_m)
        line = np.clip(rounded((x0 + 4, y0 + 4, x1 - 4, y1 - 4), radius - pad)
                       - rounded((x0 + 5.5, y0 + 5.5, x1 - 5.5, y1 - 5.5), radius - pad - 1), 0, 1)
        over(img, (176, 122, 52), line * 0.55)

    plate(START, 6, 12)

    # A slim rosette column in the free space on the right.
    colx = 1404
    metal(img, rounded((colx - 3, 372, colx + 3, 780), 3), BRONZE, depth=2, soften=1.2)
    for ry in (380, 576, 772):
        rosette = mask(lambda d, s, ry=ry: d.polygon(
            [((colx + (18 if k % 2 == 0 else 7) * math.cos(k * math.pi / 4)) * s,
              (ry + (18 if k % 2 == 0 else 7) * math.sin(k * math.pi / 4)) * s) for k in range(8)], fill=255))
        metal(img, rosette, GOLD, depth=4, soften=2)
        garnet(img, colx, ry, 5)
    for ry in (478, 674):
        metal(img, ellipse((colx - 7, ry - 7, colx + 7, ry + 7)), GOLD, depth=3, soften=1.5)

    # --- the banner with the crest, hanging from the cartouche
    bl, br, btop, bbot, tip = 170, 474, 200, 716, 780
    cloth = polygon([(bl, btop), (br, btop), (br, bbot), ((bl + br) / 2, tip), (bl, bbot)])
    folds = 0.5 + 0.5 * np.sin((xx - bl) / (br - bl) * math.pi * 5.0 + 0.7)
    folds = 0.62 + 0.38 * folds * (0.8 + 0.2 * np.sin(yy / 60))
    shade = np.clip(1 - (yy - btop) / 1400, 0.6, 1)
    cloth_col = np.stack([150 * folds * shade, 20 * folds * shade, 30 * folds * shade], -1)
    over(img, (6, 1, 2), np.roll(blur(cloth, 10), 8, 1) * 0.7)
    over(img, cloth_col, cloth)
    trim = np.clip(cloth - polygon([(bl + 14, btop + 4), (br - 14, btop + 4), (br - 14, bbot - 6),
                                    ((bl + br) / 2, tip - 22), (bl + 14, bbot - 6)]), 0, 1)
    metal(img, trim, GOLD, depth=3, soften=1.5)
    tassels = []
    for f in np.linspace(0.04, 0.96, 19):
        x = bl + (br - bl) * f
        y = bbot + (tip - bbot) * (min(f, 1 - f) / 0.5)
        tassels.append([(x, y), (x, y + 16)])
    metal(img, lines(tassels, 3), GOLD, depth=2, soften=1)
    crest = make_icon.render(240)  # the crest is the program's emblem
    ex, ey = int((bl + br) / 2 - 120), 470 - 120
    em = crest[..., 3] / 255.0
    region = img[ey:ey + 240, ex:ex + 240]
    region *= 1 - 0.6 * np.clip(np.roll(np.roll(blur(em, 6), 6, 0), 4, 1), 0, 1)[..., None]
    over(region, crest[..., :3].astype(np.float32), em)
    metal(img, rounded((bl - 30, btop - 10, br + 30, btop + 6), 8), GOLD, depth=5, soften=3)
    for knob in (bl - 34, br + 34):
        metal(img, ellipse((knob - 12, btop - 14, knob + 12, btop + 10)), GOLD, depth=7, soften=3)

    # --- the title cartouche, breaking out above the frame
    cx0, cy0, cx1, cy1 = CARTOUCHE
    mid_x = (cx0 + cx1) / 2
    cart_pts = [(cx0, cy1 - 70), (cx0 + 40, cy0 + 34), (mid_x - 60, cy0 + 6), (mid_x, cy0),
                (mid_x + 60, cy0 + 6), (cx1 - 40, cy0 + 34), (cx1, cy1 - 70), (cx1 - 30, cy1 - 30),
                (mid_x + 40, cy1 - 18), (mid_x, cy1), (mid_x - 40, cy1 - 18), (cx0 + 30, cy1 - 30)]
    cart = polygon(cart_pts)
    over(img, (6, 1, 2), blur(cart, 10) * 0.7)
    metal(img, cart, GOLD, depth=10, soften=6)
    cart_in = polygon([(x + (mid_x - x) * 0.055, y + ((cy0 + cy1) / 2 - y) * 0.16) for x, y in cart_pts])
    inner_col = ramp([(0.0, (70, 10, 18)), (1.0, (28, 4, 8))], np.clip((yy - cy0) / (cy1 - cy0), 0, 1))
    over(img, inner_col, cart_in)
    over(img, (0, 0, 0), np.clip(cart_in - np.roll(blur(cart_in, 4), 5, 0), 0, 1) * 0.6)
    font = ImageFont.truetype(TITLE_FONT, 64 * SS)
    small = ImageFont.truetype(TITLE_FONT, 22 * SS)

    def title(d, s):
        d.text((mid_x * s, (cy0 + 86) * s), "VELMORA", font=font, fill=255, anchor="mm")
        d.text((mid_x * s, (cy0 + 134) * s), "\u2022  T E S S A L Y  \u2022", font=small, fill=255, anchor="mm")
    text = mask(title)
    over(img, (0, 0, 0), np.roll(np.roll(blur(text, 2), 3, 0), 2, 1) * 0.8)
    metal(img, text, GOLD, depth=3, soften=1.2)
    for sx, direction in ((mid_x - 150, -1), (mid_x + 150, 1)):
        metal(img, lines(scroll_motif(sx, cy0 + 134, 40, direction), 2.0), GOLD, depth=1.5, soften=0.7)

    # --- the brazier under the start button; the program animates its ember
    bx, by = BRAZIER
    legs = lines([[(bx - 34, by + 30), (bx - 60, fy1 + 6)], [(bx + 34, by + 30), (bx + 60, fy1 + 6)],
                  [(bx, by + 36), (bx, fy1 + 8)]], 7)
    over(img, (6, 1, 2), np.roll(blur(legs, 4), 4, 1) * 0.6)
    metal(img, legs, BRONZE, depth=4, soften=2)
    metal(img, rounded((bx - 74, fy1 + 4, bx + 74, fy1 + 14), 5), GOLD, depth=4, soften=2)
    bowl = mask(lambda d, s: d.chord(((bx - 64) * s, (by - 56) * s, (bx + 64) * s, (by + 44) * s), 0, 180, fill=255))
    over(img, (6, 1, 2), np.roll(blur(bowl, 6), 6, 0) * 0.6)
    metal(img, bowl, BRONZE, depth=8, soften=5)
    band_m = np.clip(mask(lambda d, s: d.chord(((bx - 58) * s, (by - 46) * s, (bx + 58) * s, (by + 34) * s),
                                                0, 180, fill=255))
                     - mask(lambda d, s: d.chord(((bx - 52) * s, (by - 36) * s, (bx + 52) * s, (by + 24) * s),
                                                 0, 180, fill=255)), 0, 1) * (yy > by + 8)
    metal(img, band_m, GOLD, depth=2, soften=1)
    metal(img, rounded((bx - 70, by - 10, bx + 70, by + 0), 5), GOLD, depth=4, soften=2)
    coals = ellipse((bx - 56, by - 22, bx + 56, by - 4))
    coal_tex = fbm(rng, (H, W), 5, octaves=2)
    coal_col = ramp([(0.0, (40, 8, 4)), (0.5, (150, 30, 8)), (0.8, (240, 120, 30)), (1.0, (255, 210, 110))],
                    coal_tex * np.exp(-(((xx - bx) / 50) ** 2 + ((yy - by + 12) / 10) ** 2)) * 1.3)
    over(img, coal_col, coals)
    warm = np.exp(-(((xx - bx) / 120) ** 2 + ((yy - by) / 60) ** 2))
    img += np.array([70, 22, 6], np.float32) * warm[..., None] * (1 - coals[..., None]) * 0.8

    # --- alpha: the outline with soft edges, plus the breakouts above the frame
    alpha_m = np.maximum.reduce([outer, cart, rock * (yy < VISTA_BOTTOM)])
    alpha_m = blur(alpha_m, 1.6)
    wear = fbm(rng, (H, W), 12, octaves=2)
    edge = (alpha_m > 0.02) & (alpha_m < 0.98)
    alpha_m[edge] = np.clip(alpha_m[edge] * (0.8 + 0.4 * wear[edge]), 0, 1)
    alpha = np.round(alpha_m * BODY_ALPHA)
    alpha[:16, :] = 0
    alpha[-16:, :] = 0
    alpha[:, :24] = 0
    alpha[:, -24:] = 0

    rgb = np.clip(img, 0, 255)
    rgb[alpha == 0] = 0  # keep fully transparent pixels clean (and compressible)
    return np.dstack([rgb, alpha]).round().astype(np.uint8)


def garnet(img, cx, cy, r):
    over(img, (4, 0, 1), ellipse((cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2)) * 0.7)
    over(img, (110, 6, 18), ellipse((cx - r, cy - r, cx + r, cy + r)))
    over(img, (200, 40, 50), ellipse((cx - 0.75 * r, cy - 0.85 * r, cx + 0.15 * r, cy - 0.1 * r)) * 0.7)
    over(img, (255, 220, 220), ellipse((cx - 0.5 * r, cy - 0.65 * r, cx - 0.15 * r, cy - 0.3 * r)) * 0.8)


if __name__ == "__main__":
    rgba = build()
    save(rgba, TARGET)
    a = rgba[..., 3]
    print(f"{TARGET}: {os.path.getsize(TARGET)} bytes; transparent {np.mean(a == 0):.3f}, "
          f"alpha 253 {np.mean(a == 253):.3f}")
