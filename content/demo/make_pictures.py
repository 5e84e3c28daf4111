#!/usr/bin/env python3
"""Draws the demo's pictures at the size the scenes show them (one pixel a scene unit):
sky.png (1080x1920, the dusk sky), sun.png (240x240), clouds.png (1080x240, a band that
wraps from its right edge to its left one as it scrolls), hero.png (400x800, the reader's
figure in a blue festival robe), drum.png (480x400, the stage's drum) and lantern.png (96x128,
a lit paper lantern, the sprite of the festival show the build makes). Plain Python, no
packages; run it after changing a picture here, then make_media.sh for sky.webp."""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, rows):
    """Writes RGBA rows (each a bytearray of width * 4 bytes, top row first)."""
    raw = bytearray()
    previous = bytearray(width * 4)
    for row in rows:
        # The "up" filter: rows that repeat the one above pack to almost nothing.
        raw.append(2)
        raw.extend((row[i] - previous[i]) & 255 for i in range(len(row)))
        previous = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smooth(edge0, edge1, x):
    t = clamp((x - edge0) / (edge1 - edge0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


class Canvas:
    """Straight-alpha RGBA floats, painted shape by shape with anti-aliased edges."""

    def __init__(self, width, height, fill=(0.0, 0.0, 0.0, 0.0)):
        self.width = width
        self.height = height
        self.px = [list(fill) for _ in range(width * height)]

    def paint(self, coverage, colour, box=None):
        """Lays `colour` (r, g, b in 0..255, alpha 0..1) over each pixel by `coverage(x, y)`
        (0..1 at the pixel's centre), within box (x0, y0, x1, y1) when given."""
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        r, g, b, a = colour
        for y in range(y0, y1):
            for x in range(x0, x1):
                c = coverage(x + 0.5, y + 0.5) * a
                if c <= 0.0:
                    continue
                p = self.px[y * self.width + x]
                out = c + p[3] * (1.0 - c)
                if out <= 0.0:
                    continue
                for i, v in enumerate((r, g, b)):
                    p[i] = (v * c + p[i] * p[3] * (1.0 - c)) / out
                p[3] = out

    def rows(self):
        for y in range(self.height):
            row = bytearray(self.width * 4)
            for x in range(self.width):
                p = self.px[y * self.width + x]
                row[x * 4 : x * 4 + 4] = bytes(
                    (int(clamp(p[0], 0, 255) + 0.5), int(clamp(p[1], 0, 255) + 0.5), int(clamp(p[2], 0, 255) + 0.5),
                     int(clamp(p[3]) * 255 + 0.5)))
            yield row

    def save(self, name):
        write_png(os.path.join(HERE, name), self.width, self.height, list(self.rows()))


# Coverage of shapes from signed distances (negative inside), one pixel of soft edge.
def edge(distance, softness=1.0):
    return clamp(0.5 - distance / softness)


def ellipse(cx, cy, rx, ry, softness=1.0):
    def coverage(x, y):
        dx, dy = (x - cx) / rx, (y - cy) / ry
        d = math.hypot(dx, dy)
        return edge((d - 1.0) * min(rx, ry), softness)
    return coverage


def polygon(points, softness=1.0):
    """A convex or concave polygon by the even-odd rule, its edge softened by the distance to
    the nearest side."""
    def coverage(x, y):
        inside = False
        nearest = 1e9
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
            ex, ey = bx - ax, by - ay
            t = clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey or 1.0))
            nearest = min(nearest, math.hypot(x - ax - t * ex, y - ay - t * ey))
        return edge(-nearest if inside else nearest, softness)
    return coverage


def capsule(ax, ay, bx, by, radius, softness=1.0):
    def coverage(x, y):
        ex, ey = bx - ax, by - ay
        t = clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey or 1.0))
        return edge(math.hypot(x - ax - t * ex, y - ay - t * ey) - radius, softness)
    return coverage


def bounds(points, pad=2):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def sky():
    """The dusk sky: blue at the top to warm at the horizon, smooth from row to row."""
    width, height = 1080, 1920
    stops = [(70, 120, 220), (250, 200, 150)]
    rows = []
    for y in range(height):
        # The gradient runs between the centres of the first and last of sixteen bands.
        t = clamp(((y + 0.5) / height * 16.0 - 0.5) / 15.0)
        r, g, b = mix(stops[0], stops[1], t)
        rows.append(bytearray((int(r + 0.5), int(g + 0.5), int(b + 0.5), 255)) * width)
    write_png(os.path.join(HERE, "sky.png"), width, height, rows)


def sun():
    """A warm disc with a soft rim and a faint glow around it."""
    size = 240
    c = Canvas(size, size)
    centre = size / 2.0
    glow = (255, 236, 170)

    def halo(x, y):
        d = math.hypot(x - centre, y - centre) / centre
        return 0.35 * (1.0 - smooth(0.78, 1.0, d))
    c.paint(halo, glow + (1.0,))
    c.paint(ellipse(centre, centre, 96, 96, 2.0), (255, 230, 120, 1.0))

    def light(x, y):
        d = math.hypot(x - centre + 18, y - centre + 18) / 70.0
        return 0.45 * (1.0 - smooth(0.0, 1.0, d))
    c.paint(light, (255, 246, 200, 1.0), (0, 0, size, size))
    c.save("sun.png")


def clouds():
    """Soft clouds along a band; the band wraps, so its puffs cross the right edge into the
    left one."""
    width, height = 1080, 240
    c = Canvas(width, height)
    puffs = [
        # x, y, rx, ry of the puffs of each cloud
        [(120, 150, 110, 40), (190, 120, 80, 52), (260, 150, 100, 38)],
        [(520, 110, 90, 32), (590, 90, 70, 40), (650, 115, 80, 28)],
        [(880, 165, 120, 36), (960, 135, 90, 48), (1050, 160, 110, 34)],
    ]
    for cloud in puffs:
        for (x, y, rx, ry) in cloud:
            for shift in (-width, 0, width):
                cx = x + shift
                if cx + rx < 0 or cx - rx > width:
                    continue

                def puff(px, py, cx=cx, cy=y, rx=rx, ry=ry):
                    d = math.hypot((px - cx) / rx, (py - cy) / ry)
                    return 1.0 - smooth(0.55, 1.0, d)
                c.paint(puff, (236, 236, 244, 0.85), (cx - rx, y - ry, cx + rx, y + ry))
    c.save("clouds.png")


def hero():
    """The reader's figure, facing us: dark hair, a blue robe with white collar and a red sash,
    wide sleeves and sandals."""
    w, h = 400, 800
    c = Canvas(w, h)
    skin = (240, 200, 170, 1.0)
    hair = (62, 42, 38, 1.0)
    robe = (60, 90, 160, 1.0)
    sleeve = (52, 78, 146, 1.0)
    collar = (236, 234, 242, 1.0)
    sash = (196, 70, 58, 1.0)
    # Sandals and feet under the hem.
    for x in (168, 232):
        c.paint(ellipse(x, 780, 24, 10), (70, 48, 40, 1.0), (x - 26, 768, x + 26, 792))
        c.paint(ellipse(x, 770, 14, 9), skin, (x - 16, 760, x + 16, 780))
    # Wide sleeves behind the body.
    left = [(120, 250), (78, 290), (62, 520), (92, 560), (132, 540), (140, 300)]
    right = [(w - x, y) for (x, y) in left]
    for arm in (left, right):
        c.paint(polygon(arm), sleeve, bounds(arm))
    for x in (88, w - 88):
        c.paint(ellipse(x, 560, 16, 14), skin, (x - 18, 544, x + 18, 576))
    # The robe, widening a little to the hem.
    body = [(122, 240), (278, 240), (292, 320), (290, 770), (110, 770), (108, 320)]
    c.paint(polygon(body), robe, bounds(body))
    # A pattern of pale rings along the hem and the sleeves.
    for (x, y) in [(150, 640), (250, 690), (200, 730), (140, 720), (262, 600), (84, 470), (316, 450)]:
        c.paint(ellipse(x, y, 14, 14), (120, 150, 210, 1.0), (x - 16, y - 16, x + 16, y + 16))
        c.paint(ellipse(x, y, 8, 8), robe, (x - 10, y - 10, x + 10, y + 10))
    # The neck and the collar crossing left over right.
    c.paint(polygon([(184, 200), (216, 200), (218, 252), (182, 252)]), skin, (180, 198, 220, 254))
    c.paint(capsule(160, 238, 208, 340, 9), collar, (148, 228, 220, 352))
    c.paint(capsule(240, 238, 196, 330, 9), collar, (186, 228, 252, 342))
    # The sash with its knot.
    c.paint(polygon([(108, 400), (292, 400), (292, 458), (108, 458)], 1.0), sash, (106, 398, 294, 460))
    c.paint(ellipse(200, 429, 20, 16), (226, 96, 78, 1.0), (178, 411, 222, 447))
    c.paint(polygon([(120, 452), (280, 452), (280, 458), (120, 458)]), (150, 50, 44, 1.0), (118, 450, 282, 460))
    # The head: hair behind, the face, a fringe, eyes, cheeks and a small smile.
    c.paint(ellipse(200, 128, 82, 86), hair, (116, 40, 284, 216))
    c.paint(ellipse(200, 150, 64, 70), skin, (134, 78, 266, 222))
    c.paint(ellipse(200, 92, 76, 40), hair, (122, 50, 278, 134))
    c.paint(polygon([(130, 100), (150, 96), (142, 168), (128, 150)]), hair, (124, 94, 154, 170))
    c.paint(polygon([(270, 100), (250, 96), (258, 168), (272, 150)]), hair, (246, 94, 276, 170))
    for x in (176, 224):
        c.paint(ellipse(x, 156, 7, 10), (44, 34, 36, 1.0), (166, 144, 234, 168))
        c.paint(ellipse(x + 2, 152, 2.5, 3), (255, 255, 255, 1.0), (x - 2, 147, x + 6, 157))
        c.paint(ellipse(x, 180, 12, 7), (236, 150, 140, 0.45), (x - 14, 172, x + 14, 188))

    def smile(x, y):
        d = math.hypot(x - 200, y - 182) - 14
        return edge(abs(d) - 1.6) if y > 188 else 0.0
    c.paint(smile, (170, 80, 76, 1.0), (184, 186, 216, 200))
    c.save("hero.png")


def drum():
    """The stage's drum: a barrel of red wood with black hoops and studs, its cream head
    tilted towards us, on a low stand."""
    w, h = 480, 400
    c = Canvas(w, h)
    wood = (168, 52, 40, 1.0)
    dark = (40, 26, 24, 1.0)
    # The stand's legs.
    for leg in ([(120, 300), (150, 300), (110, 396), (80, 396)], [(330, 300), (360, 300), (400, 396), (370, 396)]):
        c.paint(polygon(leg), (92, 60, 40, 1.0), bounds(leg))
    # The barrel, bulging between the heads and rounded at its foot, lit from the left.
    top, bottom, cx = 96, 330, 240

    def half_width(y):
        return 170 + 26 * math.sin(math.pi * clamp((y - top) / (bottom - top)))

    def barrel(x, y):
        body = edge(abs(x - cx) - half_width(y)) if top <= y <= bottom else 0.0
        foot = ellipse(cx, bottom, 170, 34)(x, y) if y > bottom else 0.0
        return max(body, foot)
    c.paint(barrel, wood, (40, top, 440, bottom + 36))
    c.paint(lambda x, y: barrel(x, y) * 0.35 * smooth(cx - 60, cx + 200, x), (60, 14, 12, 1.0),
            (40, top, 440, bottom + 36))
    # Black hoops round its front.
    for y0 in (128, 298):
        half = half_width(y0)

        def hoop(x, y, y0=y0, half=half):
            if y < y0:
                return 0.0
            d = (math.hypot((x - cx) / half, (y - y0) / 30.0) - 1.0) * 30.0
            return min(edge(abs(d) - 3.5), barrel(x, y))
        c.paint(hoop, dark, (cx - half - 4, y0 - 2, cx + half + 4, y0 + 36))
    # The head: a cream skin with a rim of studs.
    c.paint(ellipse(cx, top, 172, 40), dark, (66, top - 42, 414, top + 42))
    c.paint(ellipse(cx, top - 2, 160, 34), (244, 226, 190, 1.0), (78, top - 38, 402, top + 34))
    c.paint(ellipse(cx - 30, top - 8, 90, 16), (252, 242, 218, 0.7), (148, top - 26, 302, top + 10))
    for i in range(18):
        a = 2.0 * math.pi * i / 18.0
        x, y = cx + 166 * math.cos(a), top + 37 * math.sin(a) + 6
        if math.sin(a) > -0.2:
            c.paint(ellipse(x, y, 6, 5), (210, 180, 110, 1.0), (x - 8, y - 7, x + 8, y + 7))
    # A painted crest on the barrel's face.
    c.paint(ellipse(cx, 214, 54, 54), (240, 196, 90, 1.0), (cx - 56, 158, cx + 56, 270))
    c.paint(ellipse(cx, 214, 40, 40), wood, (cx - 42, 172, cx + 42, 256))
    for i in range(3):
        a = 2.0 * math.pi * i / 3.0 - math.pi / 2.0
        x, y = cx + 16 * math.cos(a), 214 + 16 * math.sin(a)
        c.paint(ellipse(x, y, 14, 14), (240, 196, 90, 1.0), (x - 16, y - 16, x + 16, y + 16))
    c.save("drum.png")


def lantern():
    """A lit paper lantern with a warm glow, the festival show's sprite (content/CMakeLists.txt
    makes the show from it)."""
    w, h = 96, 128
    c = Canvas(w, h)
    cx, cy = w / 2.0, 66.0

    def glow(x, y):
        d = math.hypot((x - cx) / 46.0, (y - cy) / 58.0)
        return 0.45 * (1.0 - smooth(0.5, 1.0, d))
    c.paint(glow, (255, 190, 110, 1.0))
    c.paint(polygon([(cx - 1.5, 0), (cx + 1.5, 0), (cx + 1.5, 24), (cx - 1.5, 24)]), (60, 40, 30, 1.0), (0, 0, w, 26))
    c.paint(ellipse(cx, cy, 30, 38), (232, 88, 52, 1.0), (cx - 32, cy - 40, cx + 32, cy + 40))
    c.paint(ellipse(cx - 6, cy - 6, 16, 24), (255, 178, 96, 0.8), (cx - 24, cy - 32, cx + 12, cy + 20))
    for dx in (-18, 0, 18):
        def rib(x, y, dx=dx):
            inner = ellipse(cx, cy, 30, 38)(x, y)
            curve = cx + dx * math.sqrt(max(0.0, 1.0 - ((y - cy) / 38.0) ** 2))
            return min(inner, edge(abs(x - curve) - 0.8))
        c.paint(rib, (170, 50, 36, 0.7), (cx - 30, cy - 38, cx + 30, cy + 38))
    for y in (cy - 38, cy + 36):
        c.paint(polygon([(cx - 14, y - 4), (cx + 14, y - 4), (cx + 14, y + 4), (cx - 14, y + 4)]), (50, 34, 30, 1.0),
                (cx - 16, y - 6, cx + 16, y + 6))
    c.paint(capsule(cx, cy + 40, cx, h - 6, 2.0), (240, 190, 80, 1.0), (cx - 4, cy + 38, cx + 4, h))
    c.save("lantern.png")


if __name__ == "__main__":
    makers = {"sky": sky, "sun": sun, "clouds": clouds, "hero": hero, "drum": drum, "lantern": lantern}
    for name in sys.argv[1:] or makers:
        makers[name]()
