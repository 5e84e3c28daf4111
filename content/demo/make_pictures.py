#!/usr/bin/env python3
"""Draws the demo's pictures at the size the scenes show them (one pixel a scene unit):
sky.png (1080x1920, the dusk sky), sun.png (240x240), clouds.png (1080x240, a band that
wraps from its right edge to its left one as it scrolls), shadow.png (520x120) and glow.png
(360x360, the shadow under the reader's figure and the light round it), hero.png (400x800, the
reader's figure in a blue festival robe), drum.png (480x400, the stage's drum) and lantern.png
(96x128, a lit paper lantern, the sprite of the festival show the build makes). Plain Python,
no packages; run it after changing a picture here, then make_media.sh for sky.webp."""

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


def shadow():
    """The soft shadow under the reader's figure (520x120), pale so that its node's colour
    sets its shade when it is multiplied over the ground."""
    w, h = 520, 120
    c = Canvas(w, h)

    def soft(x, y):
        d = math.hypot((x - w / 2.0) / (w / 2.0), (y - h / 2.0) / (h / 2.0))
        return 1.0 - smooth(0.45, 1.0, d)
    c.paint(soft, (236, 224, 214, 1.0))
    c.save("shadow.png")


def glow():
    """The lanterns' warm light round the reader's figure (360x360): brightest in the middle,
    fading to nothing with no edge."""
    size = 360
    c = Canvas(size, size)
    centre = size / 2.0

    def light(x, y):
        d = math.hypot(x - centre, y - centre) / centre
        return (1.0 - smooth(0.0, 1.0, d)) ** 1.5
    c.paint(light, (255, 214, 150, 1.0))
    c.save("glow.png")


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


class Atlas:
    """A texture atlas page: regions painted one by one into a canvas of their own, then
    placed at their place on the page."""

    def __init__(self, width, height):
        self.page = Canvas(width, height)

    def place(self, region, x, y):
        for row in range(region.height):
            for col in range(region.width):
                self.page.px[(y + row) * self.page.width + x + col] = list(region.px[row * region.width + col])

    def save(self, name):
        self.page.save(name)


def turned(world, turn):
    """The region a skeleton's bone shows upright in the world: `world` drawn as it stands,
    turned so that the region's width runs along the bone. turn "up": the bone points up (the
    region's right edge at the top, its top edge at the left); "down": the bone points down
    (its left edge at the top, its top edge at the right)."""
    out = Canvas(world.height, world.width)
    for v in range(out.height):
        for u in range(out.width):
            if turn == "up":
                src = world.px[(world.height - 1 - u) * world.width + v]
            else:
                src = world.px[u * world.width + (world.width - 1 - v)]
            out.px[v * out.width + u] = list(src)
    return out


def knight():
    """The knight's DragonBones pages at the size the scenes show them: hero_tex.png (a blue
    tabard over mail, a steel helmet round his face with a brow band, eyes open, closed and happy, a smile and a
    frown, an arm) and hero_winter_tex.png (the green winter coat over his boots, and its sleeve). The regions
    are those of hero_tex.json and hero_winter_tex.json."""
    steel, steel_dark, steel_light = (170, 180, 196, 1.0), (104, 112, 130, 1.0), (222, 228, 238, 1.0)
    blue, blue_dark, gold = (48, 96, 192, 1.0), (34, 70, 150, 1.0), (232, 190, 80, 1.0)
    skin, boots = (255, 220, 180, 1.0), (70, 50, 40, 1.0)
    page = Atlas(384, 384)
    # The body, 120 x 180: mail legs and boots under a tabard with a lion's gold crest.
    body = Canvas(120, 180)
    for x in (38, 82):
        body.paint(polygon([(x - 17, 120), (x + 17, 120), (x + 16, 168), (x - 16, 168)]), steel_dark, (x - 20, 118, x + 20, 170))
        body.paint(polygon([(x - 19, 160), (x + 19, 160), (x + 21, 180), (x - 21, 180)]), boots, (x - 23, 158, x + 23, 180))
    body.paint(polygon([(14, 0), (106, 0), (112, 138), (8, 138)]), steel, (6, 0, 114, 140))
    body.paint(polygon([(24, 0), (96, 0), (100, 150), (60, 160), (20, 150)]), blue, (18, 0, 102, 162))
    body.paint(polygon([(24, 0), (30, 0), (26, 150), (20, 150)]), blue_dark, (18, 0, 32, 152))
    body.paint(polygon([(8, 92), (112, 92), (112, 104), (8, 104)]), (92, 60, 40, 1.0), (6, 90, 114, 106))
    body.paint(polygon([(54, 92), (66, 92), (66, 104), (54, 104)]), gold, (52, 90, 68, 106))
    body.paint(ellipse(60, 50, 20, 22), gold, (38, 26, 82, 74))
    body.paint(ellipse(60, 50, 13, 15), blue, (45, 33, 75, 67))
    body.paint(polygon([(60, 38), (68, 54), (60, 64), (52, 54)]), gold, (50, 36, 70, 66))
    page.place(body, 0, 0)
    # The head, 108 x 108: the face inside a round helmet with a nose guard and cheek plates.
    head = Canvas(108, 108)
    head.paint(ellipse(54, 56, 52, 52), steel, (0, 2, 108, 108))
    head.paint(ellipse(54, 62, 37, 42), skin, (15, 18, 93, 106))
    head.paint(polygon([(8, 18), (100, 18), (100, 27), (8, 27)]), steel_dark, (6, 16, 102, 29))
    head.paint(ellipse(40, 10, 22, 6), steel_light, (16, 2, 64, 18))
    for x in (14, 94):
        head.paint(ellipse(x, 22, 3, 3), steel_light, (x - 4, 18, x + 4, 26))
    page.place(head, 120, 0)
    # The eyes (60 x 24, 60 x 12, 60 x 18) and the mouths (48 x 18).
    open_eyes = Canvas(60, 24)
    for x in (15, 45):
        open_eyes.paint(ellipse(x, 12, 6, 8), (32, 32, 32, 1.0), (x - 8, 2, x + 8, 22))
        open_eyes.paint(ellipse(x + 2, 9, 2, 2.5), (255, 255, 255, 1.0), (x - 1, 5, x + 5, 13))
    page.place(open_eyes, 228, 0)
    closed = Canvas(60, 12)
    for x in (15, 45):
        closed.paint(capsule(x - 7, 6, x + 7, 6, 2.2), (96, 96, 96, 1.0), (x - 10, 2, x + 10, 10))
    page.place(closed, 228, 24)
    happy = Canvas(60, 18)
    for x in (15, 45):
        def arc(px, py, x=x):
            d = math.hypot(px - x, py - 14) - 9
            return edge(abs(d) - 2.6) if py < 14 else 0.0
        happy.paint(arc, (128, 64, 32, 1.0))
    page.place(happy, 228, 36)
    smile = Canvas(48, 18)
    smile.paint(lambda px, py: edge(abs(math.hypot(px - 24, py + 2) - 14) - 2.5) if py > 6 else 0.0, (224, 32, 32, 1.0))
    page.place(smile, 288, 0)
    frown = Canvas(48, 18)
    frown.paint(lambda px, py: edge(abs(math.hypot(px - 24, py - 24) - 14) - 2.5) if py < 14 else 0.0, (128, 16, 16, 1.0))
    page.place(frown, 288, 18)
    # The arm, 36 x 120: the tabard's sleeve, a steel vambrace and a gauntlet.
    arm = Canvas(36, 120)
    arm.paint(polygon([(4, 0), (32, 0), (30, 58), (6, 58)]), blue, (2, 0, 34, 60))
    arm.paint(polygon([(6, 56), (30, 56), (29, 96), (7, 96)]), steel, (4, 54, 32, 98))
    arm.paint(polygon([(6, 56), (30, 56), (30, 62), (6, 62)]), steel_light, (4, 54, 32, 64))
    arm.paint(ellipse(18, 106, 12, 13), steel_dark, (4, 92, 32, 120))
    page.place(arm, 0, 180)
    page.save("hero_tex.png")

    green, green_dark, fur = (32, 96, 48, 1.0), (22, 70, 36, 1.0), (240, 236, 226, 1.0)
    winter = Atlas(192, 192)
    coat = Canvas(120, 180)
    # The boots under the coat's fur hem, as under the tabard.
    for x in (38, 82):
        coat.paint(polygon([(x - 19, 160), (x + 19, 160), (x + 21, 180), (x - 21, 180)]), boots, (x - 23, 158, x + 23, 180))
    coat.paint(polygon([(12, 0), (108, 0), (116, 150), (4, 150)]), green, (2, 0, 118, 152))
    coat.paint(polygon([(4, 144), (116, 144), (118, 162), (2, 162)]), fur, (0, 142, 120, 164))
    coat.paint(ellipse(60, 4, 40, 12), fur, (18, 0, 102, 18))
    for y in (40, 70, 100, 130):
        for x in (34, 86):
            coat.paint(ellipse(x, y, 4, 4), (200, 170, 90, 1.0), (x - 6, y - 6, x + 6, y + 6))
    coat.paint(polygon([(58, 14), (62, 14), (62, 144), (58, 144)]), green_dark, (56, 12, 64, 146))
    winter.place(coat, 0, 0)
    sleeve = Canvas(36, 120)
    sleeve.paint(polygon([(3, 0), (33, 0), (31, 100), (5, 100)]), green, (1, 0, 35, 102))
    sleeve.paint(polygon([(3, 92), (33, 92), (33, 106), (3, 106)]), fur, (1, 90, 35, 108))
    sleeve.paint(ellipse(18, 110, 11, 9), (150, 40, 40, 1.0), (5, 100, 31, 120))
    winter.place(sleeve, 132, 0)
    winter.save("hero_winter_tex.png")


def dancer():
    """The dancer Mira's Spine page (dancer.png, the regions of dancer.atlas) at the size the
    scene shows her: legs, her day and night tops, her head, an arm and her sleeve's ribbon.
    Each part is drawn as it stands in the world and turned along its bone."""
    skin, navy = (220, 180, 140, 1.0), (40, 50, 110, 1.0)
    page = Atlas(512, 512)
    # A leg, 60 wide and 300 long in the world, hip at the top: leggings and a slipper.
    leg = Canvas(60, 300)
    leg.paint(polygon([(6, 0), (54, 0), (46, 270), (14, 270)]), navy, (4, 0, 56, 272))
    leg.paint(ellipse(30, 282, 22, 14), (170, 50, 60, 1.0), (6, 266, 54, 298))
    page.place(turned(leg, "down"), 0, 0)
    # The tops, 170 wide and 260 tall, waist at the bottom: a fitted top with a sash.
    for i, (top, trim) in enumerate([((235, 140, 40, 1.0), (250, 210, 110, 1.0)), ((120, 60, 170, 1.0), (220, 190, 240, 1.0))]):
        torso = Canvas(170, 260)
        torso.paint(polygon([(20, 16), (150, 16), (132, 130), (138, 250), (32, 250), (38, 130)]), top, (18, 14, 152, 252))
        torso.paint(ellipse(85, 12, 30, 18), skin, (53, 0, 117, 32))
        torso.paint(lambda x, y: edge(abs(math.hypot(x - 85, y - 4) - 32) - 3.0) if y > 10 else 0.0, trim, (48, 8, 122, 40))
        torso.paint(polygon([(32, 222), (138, 222), (139, 240), (31, 240)]), trim, (29, 220, 141, 242))
        page.place(turned(torso, "up"), 0, 64 + i * 176)
    # The head, 150 x 150: her face, dark hair with a bun and a flower, and a smile.
    head = Canvas(150, 150)
    hair = (48, 30, 34, 1.0)
    head.paint(ellipse(75, 26, 26, 24), hair, (47, 0, 103, 52))
    head.paint(ellipse(75, 80, 52, 56), hair, (21, 22, 129, 138))
    head.paint(ellipse(75, 88, 44, 48), (245, 205, 175, 1.0), (29, 38, 121, 138))
    head.paint(ellipse(75, 54, 46, 20), hair, (27, 32, 123, 76))
    head.paint(ellipse(112, 34, 12, 12), (240, 110, 140, 1.0), (98, 20, 126, 48))
    head.paint(ellipse(112, 34, 4, 4), (255, 230, 120, 1.0), (106, 28, 118, 40))
    for x in (58, 92):
        head.paint(ellipse(x, 90, 5, 7), (44, 34, 36, 1.0), (x - 7, 81, x + 7, 99))
        head.paint(ellipse(x, 106, 9, 5), (236, 150, 140, 0.5), (x - 11, 99, x + 11, 113))
    head.paint(lambda x, y: edge(abs(math.hypot(x - 75, y - 100) - 14) - 1.8) if y > 108 else 0.0, (170, 70, 70, 1.0),
               (58, 104, 92, 118))
    page.place(turned(head, "up"), 264, 64)
    # The arm, 130 long and 44 wide, shoulder at the left: a bare arm, a bangle and a hand.
    arm = Canvas(130, 44)
    arm.paint(capsule(10, 22, 108, 22, 15), skin, (0, 4, 126, 40))
    arm.paint(ellipse(114, 22, 15, 13), skin, (98, 8, 130, 36))
    arm.paint(polygon([(86, 6), (94, 6), (94, 38), (86, 38)]), (232, 190, 80, 1.0), (84, 4, 96, 40))
    page.place(arm, 264, 220)
    # The sleeve's ribbon, stored turned a quarter in the page (24 x 72).
    ribbon = Canvas(24, 72)
    ribbon.paint(lambda x, y: 0.7 + 0.3 * math.sin(y / 9.0), (60, 170, 110, 1.0), (2, 0, 22, 72))
    page.place(ribbon, 420, 220)
    page.save("dancer.png")


if __name__ == "__main__":
    makers = {"sky": sky, "sun": sun, "clouds": clouds, "shadow": shadow, "glow": glow, "hero": hero, "drum": drum,
              "lantern": lantern, "knight": knight, "dancer": dancer}
    for name in sys.argv[1:] or makers:
        makers[name]()
