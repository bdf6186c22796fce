#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws every picture of the client's resource bundle into client/resources.
#
# Regenerate (needs python3-pil):
#     python3 tools/gen-sprites.py [--preview contact-sheet.png]
#
# Writes actor1..4.png (220 x 120 figure sheets), actor1icon..4icon.png
# (16 x 14), block0..4.png (320 x 16 wall pieces, one per neighbour mask),
# points.png (16 x 16), bonuspoints.png (80 x 20), appicon.ico (one 32 x 32
# two-colour image), soundon.xpm and soundoff.xpm (12 x 10, two colours).
# Each player colour's figures, icon and blocks also carry its shape
# (PLAYER_SHAPES), so that they differ without colour vision too.
# The figure, wall, point and bonus sheets also come as larger copies with
# the same layout, every coordinate times 2, 4 or 8 (actor1-x2.png ...
# bonuspoints-x8.png), so that the game can draw sharp sprites on screens
# that show a maze cell on many pixels.
# With --preview it also writes every picture enlarged four times onto one
# contact sheet.
#
# Everything is drawn from shape functions and sampled 5 x 5 times per pixel,
# so edges are smooth and the output is the same on every run.

import math
import os
import struct
import sys

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "client", "resources")
SS = 5  # samples per pixel along each axis, at zoom 1
ZOOMS = (2, 4, 8)  # the larger copies of the sheets

# Player colours by resource number: 1 red, 2 blue, 3 green, 4 yellow.
PLAYER_COLOURS = {
    1: (232, 44, 44),
    2: (44, 104, 240),
    3: (46, 196, 64),
    4: (246, 212, 30),
}
WALL_COLOUR = (122, 128, 146)

# Each player colour also has a shape, drawn on the figure's face and on the
# colour's blocks, so that no player needs to tell the colours apart:
# red a disc, blue a triangle, green a square, yellow a star.
PLAYER_SHAPES = {1: "disc", 2: "triangle", 3: "square", 4: "star"}

LIGHT = (-0.45, -0.62, 0.64)
_ll = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _ll for c in LIGHT)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def scale(c, f):
    return tuple(x * f for x in c)


def render(width, height, shade, zoom=1):
    """Samples shade(x, y) -> (r, g, b, a) with r, g, b in 0..255 and a in
    0..1 over the pixel grid; averages premultiplied colour. The picture
    is zoom times as large, each of its pixels 1 / zoom of a unit of x, y."""
    ss = max(2, round(SS / zoom))
    img = Image.new("RGBA", (width * zoom, height * zoom), (0, 0, 0, 0))
    px = img.load()
    inv = 1.0 / (ss * ss)
    for py in range(height * zoom):
        for pxl in range(width * zoom):
            r = g = b = a = 0.0
            for sy in range(ss):
                y = (py + (sy + 0.5) / ss) / zoom
                for sx in range(ss):
                    x = (pxl + (sx + 0.5) / ss) / zoom
                    c = shade(x, y)
                    if c is None or c[3] <= 0.0:
                        continue
                    r += c[0] * c[3]
                    g += c[1] * c[3]
                    b += c[2] * c[3]
                    a += c[3]
            if a > 0.0:
                px[pxl, py] = (round(r / a), round(g / a), round(b / a), round(255 * a * inv))
    return img


def lit(base, nx, ny, nz, ambient=0.38, diffuse=0.78, gloss=0.55, shine=24):
    d = max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
    # Blinn half vector between the light and the viewer (0, 0, 1).
    hx, hy, hz = LIGHT[0], LIGHT[1], LIGHT[2] + 1.0
    hl = math.sqrt(hx * hx + hy * hy + hz * hz)
    s = max(0.0, (nx * hx + ny * hy + nz * hz) / hl) ** shine
    col = scale(base, ambient + diffuse * d)
    return tuple(clamp(c + 255 * gloss * s, 0, 255) for c in col)


def sphere(base, cx, cy, r, x, y, **kw):
    nx, ny = (x - cx) / r, (y - cy) / r
    q = nx * nx + ny * ny
    if q > 1.0:
        return None
    return lit(base, nx, ny, math.sqrt(1.0 - q), **kw) + (1.0,)


# --- colour shapes ---------------------------------------------------------

def inside_shape(kind, x, y, cx, cy, r):
    """Whether (x, y) lies in the shape of that kind with centre (cx, cy) and
    outer radius r. The triangle points up, the star has five points."""
    dx, dy = (x - cx) / r, (y - cy) / r
    if kind == "disc":
        return dx * dx + dy * dy <= 0.64
    if kind == "square":
        return abs(dx) <= 0.88 and abs(dy) <= 0.88
    if kind == "triangle":
        dy -= 0.2
        return dy <= 0.62 and dy >= -1.0 + 1.62 * abs(dx) / 1.1
    ang = math.atan2(dy, dx) + math.pi / 2.0
    sector = 2.0 * math.pi / 5.0
    a = (ang % sector) - sector / 2.0
    # Between a point (radius 1) and a notch (radius 0.42) the edge is straight.
    t = abs(a) / (sector / 2.0)
    edge = 1.0 / (1.0 + t * (1.0 / 0.42 - 1.0))
    return math.hypot(dx, dy) <= edge * 1.3


def shape_mark(kind, cx, cy, r, ink, outline):
    """The colour's shape in ink with a thin outline, or None outside it."""
    def shade(x, y):
        if inside_shape(kind, x, y, cx, cy, r):
            return ink + (1.0,)
        if inside_shape(kind, x, y, cx, cy, r + 0.75):
            return outline + (1.0,)
        return None
    return shade


# --- figures ---------------------------------------------------------------

FACING = {  # unit vector of the mouth for Left, Right, Up, Down
    "left": (-1.0, 0.0),
    "right": (1.0, 0.0),
    "up": (0.0, -1.0),
    "down": (0.0, 1.0),
}


def eye(x, y, ex, ey, look, r=1.95, pr=1.05):
    """White of an eye at (ex, ey) with its pupil pushed toward look."""
    dx, dy = x - ex, y - ey
    if dx * dx + dy * dy > r * r:
        return None
    px, py = ex + look[0] * 0.75, ey + look[1] * 0.75
    if (x - px) ** 2 + (y - py) ** 2 <= pr * pr:
        return (16, 16, 28, 1.0)
    if dx * dx + dy * dy > (r - 0.35) ** 2:
        return (50, 50, 70, 1.0)
    return (250, 250, 255, 1.0)


def cross_eye(x, y, ex, ey, r=1.6):
    dx, dy = x - ex, y - ey
    if abs(dx) > r or abs(dy) > r:
        return None
    if abs(dx - dy) < 0.62 or abs(dx + dy) < 0.62:
        return (20, 20, 30, 1.0)
    return None


def body(base, x, y, cx, cy, rx, ry):
    """Shaded ellipsoid body with a darker rim so it reads on any background."""
    nx, ny = (x - cx) / rx, (y - cy) / ry
    q = nx * nx + ny * ny
    if q > 1.0:
        return None
    col = lit(base, nx, ny, math.sqrt(1.0 - q))
    edge = 1.0 - math.sqrt(q)
    rim = 0.9 / min(rx, ry)
    if edge < rim:
        col = scale(col, 0.62)
    return col + (1.0,)


FACE_INK = (250, 250, 255)


def face_outline(base):
    """The rim of the shape on a face: a deep tone of the body, so that the
    figure keeps as much of its colour as it can."""
    return scale(base, 0.55)


def chomper(base, kind, facing, mouth):
    """A figure facing a direction with its mouth open by half-angle mouth
    (degrees), its colour's shape on the back of its head."""
    cx, cy, r = 8.0, 8.0, 7.4
    fx, fy = FACING[facing]
    half = math.radians(mouth)
    # Side views carry the eye on top, views up and down on the left side,
    # clear of the mouth in every frame.
    if facing in ("left", "right"):
        eyes = [(cx + fx * 0.3, cy - 4.0)]
    else:
        eyes = [(cx - 3.9, cy - fy * 1.2)]
    # The hinge of the jaw sits a little behind the centre, so a nearly shut
    # mouth is still a visible slit.
    hx, hy = cx - fx * 1.2, cy - fy * 1.2
    # Behind the hinge, so no mouth opening ever cuts into it.
    if facing in ("left", "right"):
        mark = shape_mark(kind, cx - fx * 3.0, cy + 2.6, 3.2, FACE_INK, face_outline(base))
    else:
        mark = shape_mark(kind, cx + 2.6, cy - fy * 3.0, 3.2, FACE_INK, face_outline(base))

    def shade(x, y):
        # The eye stays whole even when the mouth opens wide beneath it.
        for ex, ey in eyes:
            e = eye(x, y, ex, ey, (fx, fy))
            if e:
                return e
        m = mark(x, y)
        if m:
            return m
        dx, dy = x - hx, y - hy
        dist = math.hypot(dx, dy)
        if dist > 0.0:
            cosang = (dx * fx + dy * fy) / dist
            if cosang >= math.cos(half + 0.09) and dist > 0.4:
                if cosang >= math.cos(half):
                    return None
                # Lip line along the edge of the mouth.
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    return scale(base, 0.42) + (1.0,)
        return body(base, x, y, cx, cy, r, r)

    return shade


def idle_face(base, kind, cx=8.0, cy=8.0, r=7.4):
    """Front view: two eyes over the colour's shape in a smile."""
    mark = shape_mark(kind, cx, cy + r * 0.34, r * 0.46, FACE_INK, face_outline(base))

    def shade(x, y):
        for ex in (cx - 2.6, cx + 2.6):
            e = eye(x, y, ex, cy - 2.0, (0.0, 0.3), r=r * 0.25, pr=r * 0.13)
            if e:
                return e
        m = mark(x, y)
        if m:
            return m
        dx, dy = x - cx, y - (cy + 0.2)
        d = math.hypot(dx, dy)
        if dy > 0.0 and abs(d - r * 0.5) < 0.7 and abs(dx) < r * 0.46:
            return scale(base, 0.22) + (1.0,)
        return body(base, x, y, cx, cy, r, r)
    return shade


def death_frame(base, i):
    """Eleven steps: shock, the body sags and melts into a puddle, the
    puddle shrinks and a last wisp rises and fades."""
    dark = scale(base, 0.8)
    bottom = 15.4
    if i <= 6:
        squash = [1.0, 0.9, 0.78, 0.64, 0.5, 0.38, 0.27][i]
        ry = 7.4 * squash
        rx = 7.4 * (1.0 + (1.0 - squash) * 0.45)
        cy = bottom - ry
        cx = 8.0
        eyes_y = cy - ry * 0.35
        eye_dx = rx * 0.36
        eye_r = 1.6 * (0.55 + 0.45 * squash)
        mouth_r = 1.7 * squash

        def shade(x, y):
            if i < 6:
                for ex in (cx - eye_dx, cx + eye_dx):
                    e = cross_eye(x, y, ex, eyes_y, eye_r)
                    if e:
                        return e
                mx, my = x - cx, y - (cy + ry * 0.3)
                if mouth_r > 0.5 and (mx / (mouth_r * 0.8)) ** 2 + (my / mouth_r) ** 2 <= 1.0:
                    return (40, 10, 14, 1.0)
            return body(mix(base, dark, i / 6.0), x, y, cx, cy, rx, ry)
        return shade
    if i <= 8:
        rx = [9.5, 6.4][i - 7] * 0.78
        ry = [1.7, 1.25][i - 7]
        cy = bottom - ry
        col = scale(base, [0.7, 0.58][i - 7])
        return lambda x, y: body(col, x, y, 8.0, cy, rx, ry)
    # Wisp: a fading ring with a few sparks, rising out of the puddle.
    t = float(i - 9)
    ring_y = 10.5 - 4.0 * t
    ring_r = 2.2 + 2.4 * t
    alpha = 0.9 - 0.3 * t
    glow = mix(base, (255, 255, 255), 0.55)

    def shade(x, y):
        d = math.hypot(x - 8.0, y - ring_y)
        if abs(d - ring_r) < 0.6:
            return glow + (alpha,)
        for k in range(4):
            ang = math.radians(45 + 90 * k + 30 * t)
            sx, sy = 8.0 + math.cos(ang) * (ring_r + 2.4), ring_y + math.sin(ang) * (ring_r + 2.4)
            if abs(x - sx) + abs(y - sy) < 0.9:
                return (255, 255, 240, alpha)
        if i == 9 and abs(y - 15.0) < 0.5 and abs(x - 8.0) < 2.6:
            return scale(base, 0.5) + (0.8,)
        return None
    return shade


WALK_MOUTH = [4.0, 24.0, 46.0, 24.0]
STAND_MOUTH = 28.0


def actor_sheet(base, kind, zoom=1):
    sheet = Image.new("RGBA", (220 * zoom, 120 * zoom), (0, 0, 0, 0))

    def put(col, row, shade):
        sheet.paste(render(16, 16, shade, zoom), ((2 + 20 * col) * zoom, (2 + 20 * row) * zoom))

    put(0, 0, idle_face(base, kind))
    for d, facing in enumerate(["left", "right", "up", "down"], start=1):
        put(d, 0, chomper(base, kind, facing, STAND_MOUTH))
        for k, m in enumerate(WALK_MOUTH):
            put(k, d, chomper(base, kind, facing, m))
    for i in range(11):
        put(i, 5, death_frame(base, i))
    return sheet


def actor_icon(base, kind):
    return render(16, 14, idle_face(base, kind, 8.0, 7.0, 6.6))


# --- walls -----------------------------------------------------------------

TUBE_R = 5.0


def squircle(dx, dy):
    return (dx ** 4 + dy ** 4) ** 0.25


def wall_distance(mask, x, y):
    """Distance from (x, y) to the wall's centre lines: a node in the middle of
    the cell and an arm to each side that holds a neighbouring wall. Arms run
    past the cell edge, so along a joined edge the distance depends only on
    the offset across the arm and neighbouring pieces meet without a seam."""
    c = 8.0
    reach = TUBE_R + 2.0
    x0 = -reach if mask & 1 else c
    x1 = 16.0 + reach if mask & 2 else c
    y0 = -reach if mask & 4 else c
    y1 = 16.0 + reach if mask & 8 else c
    across = squircle(x - min(x1, max(x0, x)), y - c)
    along = squircle(x - c, y - min(y1, max(y0, y)))
    if not mask & 12:
        return across
    if not mask & 3:
        return along
    # Smooth minimum of the horizontal and the vertical bar: where they meet,
    # the inner corner gets a small fillet instead of a crease.
    k = 2.2
    h = clamp(0.5 + 0.5 * (along - across) / k)
    return along * (1 - h) + across * h - k * h * (1 - h)


BLOCK_INK = (20, 20, 28)
BLOCK_OUTLINE = (250, 250, 255)


def wall_piece(mask, base, kind):
    """A wall piece, or with a kind of shape a block of a player's colour:
    that shape sits on the node in the middle of every piece."""
    coloured = kind is not None
    mark = shape_mark(kind, 8.0, 8.0, 3.4, BLOCK_INK, BLOCK_OUTLINE) if coloured else None

    def height(x, y):
        d = wall_distance(mask, x, y)
        q = clamp(d / TUBE_R)
        return math.sqrt(max(0.0, 1.0 - q * q)) * TUBE_R * 0.75, d

    def shade(x, y):
        if mark:
            m = mark(x, y)
            if m:
                return m
        h, d = height(x, y)
        if d > TUBE_R:
            return None
        e = 0.05
        hx = (height(x + e, y)[0] - height(x - e, y)[0]) / (2 * e)
        hy = (height(x, y + e)[0] - height(x, y - e)[0]) / (2 * e)
        nl = math.sqrt(hx * hx + hy * hy + 1.0)
        nx, ny, nz = -hx / nl, -hy / nl, 1.0 / nl
        if coloured:
            col = lit(base, nx, ny, nz, ambient=0.55, diffuse=0.62, gloss=0.65, shine=18)
            # A bright core along the centre line marks the block as charged.
            core = clamp(1.0 - d / 2.2)
            col = mix(col, mix(base, (255, 255, 255), 0.7), core * 0.85)
        else:
            col = lit(base, nx, ny, nz, ambient=0.32, diffuse=0.8, gloss=0.35, shine=14)
        if d > TUBE_R - 0.85:
            col = scale(col, 0.55 if not coloured else 0.7)
        return col + (1.0,)
    return shade


def block_sheet(base, kind, zoom=1):
    sheet = Image.new("RGBA", (320 * zoom, 16 * zoom), (0, 0, 0, 0))
    for m in range(16):
        sheet.paste(render(16, 16, wall_piece(m, base, kind), zoom), (20 * m * zoom, 0))
    return sheet


# --- points ----------------------------------------------------------------

def point_picture(zoom=1):
    base = (255, 226, 190)

    def shade(x, y):
        s = sphere(base, 8.0, 8.0, 2.3, x, y, ambient=0.6, diffuse=0.5, gloss=0.6)
        if s:
            return s
        d = math.hypot(x - 8.0, y - 8.0)
        if d < 3.6:
            return base + (0.22 * (3.6 - d) / 1.3,)
        return None
    return render(16, 16, shade, zoom)


def stroke(x, y, pts, width):
    """Distance test against a polyline."""
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        vx, vy = bx - ax, by - ay
        t = clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy))
        if math.hypot(x - ax - t * vx, y - ay - t * vy) <= width:
            return True
    return False


def cherries(x, y):
    stem = (96, 150, 40)
    leaf = (70, 170, 60)
    for cx, cy in ((5.0, 11.2), (11.0, 11.8)):
        s = sphere((225, 20, 50), cx, cy, 3.3, x, y, gloss=0.8, shine=30)
        if s:
            return s
    if stroke(x, y, [(5.0, 8.2), (7.0, 4.5), (9.6, 2.4)], 0.55) or \
       stroke(x, y, [(11.0, 8.8), (10.4, 5.0), (9.6, 2.4)], 0.55):
        return stem + (1.0,)
    lx, ly = x - 12.0, y - 2.8
    if (lx * 0.8 + ly * 0.6) ** 2 / 6.0 + (-lx * 0.6 + ly * 0.8) ** 2 / 1.2 <= 1.0:
        return leaf + (1.0,)
    return None


def apple(x, y):
    base = (90, 205, 60)
    dx, dy = x - 8.0, y - 9.4
    # Two overlapping spheres give the dent at the top.
    s = None
    for ox in (-1.7, 1.7):
        if (dx - ox) ** 2 + dy * dy <= 25.0:
            s = sphere(base, 8.0 + ox, 9.4, 5.0, x, y, gloss=0.75, shine=28)
            break
    if s and abs(dx) < 0.6 and dy < -3.4:
        return scale(base, 0.5) + (1.0,)
    if s:
        return s
    if stroke(x, y, [(8.0, 5.0), (8.6, 2.2)], 0.6):
        return (120, 80, 40, 1.0)
    lx, ly = x - 10.8, y - 3.0
    if (lx * 0.85 - ly * 0.5) ** 2 / 4.0 + (lx * 0.5 + ly * 0.85) ** 2 / 0.9 <= 1.0:
        return (60, 160, 50, 1.0)
    return None


def grapes(x, y):
    base = (150, 70, 215)
    berries = [(5.2, 6.4), (8.0, 6.0), (10.8, 6.4), (6.6, 9.2), (9.4, 9.2), (8.0, 12.0)]
    for cx, cy in reversed(berries):
        s = sphere(base, cx, cy, 2.2, x, y, ambient=0.4, gloss=0.85, shine=34)
        if s:
            if math.hypot(x - cx, y - cy) > 1.75:
                return scale(s[:3], 0.6) + (1.0,)
            return s
    if stroke(x, y, [(8.0, 4.0), (8.4, 1.6)], 0.6):
        return (110, 140, 50, 1.0)
    return None


def diamond(x, y):
    base = (90, 220, 245)
    top, girdle, bottom = 3.0, 6.8, 14.2
    if y < top or y > bottom:
        return None
    if y <= girdle:
        w = 3.4 + (6.6 - 3.4) * (y - top) / (girdle - top)
    else:
        w = 6.6 * (bottom - y) / (bottom - girdle)
    dx = x - 8.0
    if abs(dx) > w:
        return None
    # Facets: each band gets its own brightness, like cut faces catching light.
    if y <= girdle:
        f = 1.15 if dx < -1.2 else 0.95 if dx < 1.2 else 0.75
    else:
        u = dx / max(w, 0.01)
        f = 1.0 if u < -0.45 else 0.8 if u < 0.1 else 0.6 if u < 0.55 else 0.45
    col = tuple(clamp(c * f, 0, 255) for c in base)
    if abs(abs(dx) - w) < 0.5 or abs(y - girdle) < 0.35:
        col = scale(base, 0.45)
    if math.hypot(x - 6.0, y - 4.8) < 0.9:
        col = (255, 255, 255)
    return col + (1.0,)


def bonus_sheet(zoom=1):
    sheet = Image.new("RGBA", (80 * zoom, 20 * zoom), (0, 0, 0, 0))
    for r, shape in enumerate((cherries, apple, grapes, diamond)):
        sheet.paste(render(16, 16, shape, zoom), ((2 + 20 * r) * zoom, 2 * zoom))
    return sheet


# --- application icon ------------------------------------------------------

def app_icon_bits():
    """A 32 x 32 yellow figure with a black eye, as rows of 'Y', 'K' and '.'."""
    rows = []
    cx, cy, r = 15.5, 15.5, 14.6
    for y in range(32):
        row = ""
        for x in range(32):
            dx, dy = x - cx, y - cy
            d = math.hypot(dx, dy)
            ang = math.degrees(math.atan2(-dy, dx))
            if d > r or (abs(ang) < 34 and dx > 0.0):
                row += "."
            elif math.hypot(x - 17.0, y - 7.5) < 2.6:
                row += "K"
            elif d > r - 1.3:
                row += "K"
            elif abs(abs(ang) - 34) < 4.0 and dx > 1.0:
                row += "K"
            else:
                row += "Y"
        rows.append(row)
    return rows


def write_ico(path, rows, palette):
    """One 1-bit image with its transparency mask, in the icon file format."""
    size = len(rows)
    stride = 4  # 32 pixels per row, 1 bit each, padded to 4 bytes
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps run bottom-up
        xbits = 0
        mbits = 0
        for x, ch in enumerate(row):
            bit = 1 << (31 - x)
            if ch == ".":
                mbits |= bit
            elif ch == "Y":
                xbits |= bit
        xor += xbits.to_bytes(stride, "big")
        mask += mbits.to_bytes(stride, "big")
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0,
                       len(xor) + len(mask), 0, 0, 2, 0)
    pal = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    image = info + pal + bytes(xor) + bytes(mask)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 2, 0, 1, 1, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


# --- sound toggle ----------------------------------------------------------

SOUND_ON = [
    "....#....#..",
    "...##.....#.",
    "..###..#...#",
    "#####...#..#",
    "#####.#.#..#",
    "#####.#.#..#",
    "#####...#..#",
    "..###..#...#",
    "...##.....#.",
    "....#....#..",
]
SOUND_OFF = [
    "....#.......",
    "...##.......",
    "..###..#...#",
    "#####...#.#.",
    "#####....#..",
    "#####...#.#.",
    "#####..#...#",
    "..###.......",
    "...##.......",
    "....#.......",
]


def write_xpm(path, name, rows):
    """Colour 0 is transparent, colour 1 is the black ink that the client
    recolours to the menu bar's text colour."""
    lines = ["/* XPM */", "static const char *const %s[] = {" % name,
             '"%d %d 2 1",' % (len(rows[0]), len(rows)),
             '"  c None",', '". c #000000",']
    body_rows = ['"%s"' % r.replace(".", " ").replace("#", ".") for r in rows]
    lines += [r + "," for r in body_rows[:-1]] + [body_rows[-1], "};"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# --- contact sheet ---------------------------------------------------------

def contact_sheet(path, images):
    zoom = 4
    pad = 8
    width = max(im.width for _, im in images) * zoom + 2 * pad
    height = sum(im.height * zoom + pad for _, im in images) + pad
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 255))
    y = pad
    for i, (name, im) in enumerate(images):
        big = im.resize((im.width * zoom, im.height * zoom), Image.NEAREST)
        if i % 2:
            sheet.paste((24, 24, 28, 255), (0, y - pad // 2, width, y + big.height + pad // 2))
        if name.endswith(".xpm"):
            # Black ink: show it on a menu-like light ground.
            sheet.paste((236, 236, 236, 255), (pad, y, pad + big.width, y + big.height))
        sheet.alpha_composite(big, (pad, y))
        y += big.height + pad
    sheet.save(path)


def main():
    os.makedirs(OUT, exist_ok=True)
    images = []

    def save(name, im):
        im.save(os.path.join(OUT, name), optimize=True)
        images.append((name, im))

    for n, base in PLAYER_COLOURS.items():
        save("actor%d.png" % n, actor_sheet(base, PLAYER_SHAPES[n]))
    for n, base in PLAYER_COLOURS.items():
        save("actor%dicon.png" % n, actor_icon(base, PLAYER_SHAPES[n]))
    save("block0.png", block_sheet(WALL_COLOUR, None))
    for n, base in PLAYER_COLOURS.items():
        save("block%d.png" % n, block_sheet(base, PLAYER_SHAPES[n]))
    save("points.png", point_picture())
    save("bonuspoints.png", bonus_sheet())
    for zoom in ZOOMS:
        x = "-x%d" % zoom
        for n, base in PLAYER_COLOURS.items():
            save("actor%d%s.png" % (n, x), actor_sheet(base, PLAYER_SHAPES[n], zoom))
        save("block0%s.png" % x, block_sheet(WALL_COLOUR, None, zoom))
        for n, base in PLAYER_COLOURS.items():
            save("block%d%s.png" % (n, x), block_sheet(base, PLAYER_SHAPES[n], zoom))
        save("points%s.png" % x, point_picture(zoom))
        save("bonuspoints%s.png" % x, bonus_sheet(zoom))

    icon_rows = app_icon_bits()
    write_ico(os.path.join(OUT, "appicon.ico"), icon_rows, [(0, 0, 0), PLAYER_COLOURS[4]])
    write_xpm(os.path.join(OUT, "soundon.xpm"), "soundon", SOUND_ON)
    write_xpm(os.path.join(OUT, "soundoff.xpm"), "soundoff", SOUND_OFF)

    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        images.append(("appicon.ico", Image.open(os.path.join(OUT, "appicon.ico")).convert("RGBA")))
        for name, rows in (("soundon.xpm", SOUND_ON), ("soundoff.xpm", SOUND_OFF)):
            ink = Image.new("RGBA", (len(rows[0]), len(rows)), (0, 0, 0, 0))
            for y, row in enumerate(rows):
                for x, ch in enumerate(row):
                    if ch == "#":
                        ink.putpixel((x, y), (0, 0, 0, 255))
            images.append((name, ink))
        contact_sheet(sys.argv[2], images)


if __name__ == "__main__":
    main()
