#!/usr/bin/env python3
"""Draws the two night-sky pictures of the app (qml/images/SplashImage.png and DreamySkyBg.png):
a deep blue gradient, seeded stars, a soft glow and, on the splash, a crescent moon.
Deterministic; numpy only. Run: python3 tools/make_night_pictures.py"""
import pathlib
import struct
import zlib

import numpy as np

OUT = pathlib.Path(__file__).resolve().parent.parent / "qml" / "images"


def write_png(path, rgb):
    h, w, _ = rgb.shape
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def sky(w, h, seed, top, bottom, stars):
    rng = np.random.default_rng(seed)
    y = np.linspace(0, 1, h)[:, None, None]
    img = (1 - y) * np.array(top) + y * np.array(bottom)
    img = np.broadcast_to(img, (h, w, 3)).copy()
    yy, xx = np.mgrid[0:h, 0:w]
    # a faint glow low on the horizon
    glow = np.exp(-(((xx - w * 0.5) / (w * 0.7)) ** 2 + ((yy - h * 1.05) / (h * 0.35)) ** 2))
    img += glow[..., None] * np.array([40, 50, 110])
    for _ in range(stars):
        sx, sy = rng.uniform(0, w), rng.uniform(0, h * 0.85)
        r = rng.choice([0.6, 0.9, 1.3, 2.0], p=[0.55, 0.3, 0.12, 0.03])
        b = rng.uniform(120, 255) * (1 - sy / h * 0.5)
        x0, x1 = int(max(sx - 4, 0)), int(min(sx + 5, w))
        y0, y1 = int(max(sy - 4, 0)), int(min(sy + 5, h))
        d2 = (xx[y0:y1, x0:x1] - sx) ** 2 + (yy[y0:y1, x0:x1] - sy) ** 2
        img[y0:y1, x0:x1] += (b * np.exp(-d2 / (r * r)))[..., None] * np.array([0.95, 0.97, 1.0])
    return img, xx, yy


def crescent(img, xx, yy, cx, cy, r):
    lit = ((xx - cx) ** 2 + (yy - cy) ** 2 < r * r) & ((xx - cx - r * 0.45) ** 2 + (yy - cy + r * 0.2) ** 2 > (r * 0.9) ** 2)
    halo = np.exp(-(((xx - cx) ** 2 + (yy - cy) ** 2) / (r * 3.0) ** 2))
    img += halo[..., None] * np.array([30, 35, 60])
    img[lit] = np.array([250, 240, 200])


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    img, xx, yy = sky(780, 1688, 7, [13, 13, 51], [25, 30, 90], 520)
    crescent(img, xx, yy, 560, 420, 90)
    write_png(OUT / "SplashImage.png", np.clip(img, 0, 255).astype(np.uint8))
    img, _, _ = sky(780, 1688, 11, [10, 14, 46], [40, 55, 120], 700)
    write_png(OUT / "DreamySkyBg.png", np.clip(img, 0, 255).astype(np.uint8))


if __name__ == "__main__":
    main()
