#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the application icon of the desktop integration into
# client/resources/icons: chompo.svg (scalable) and chompo-N.png for the
# hicolor sizes 16, 22, 24, 32, 48, 64, 128 and 256.
#
# Regenerate (needs python3-pil):
#     python3 tools/gen-icons.py [--preview sheet.png]
#
# One description of the picture (shapes given by signed distance functions,
# painted with flat colours and SVG-style gradients) is written out as SVG
# and sampled 4 x 4 times per pixel into the PNG files, so both show the same
# picture and every run writes the same files. The small sizes leave out the
# maze walls and draw the figure larger, so it still reads at 16 px.
#
# The picture: the yellow figure with its mouth open towards two points, on a
# dark maze tile with two wall pieces.

import math
import os
import sys

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "client", "resources", "icons")
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SS = 4  # samples per pixel along each axis
VIEW = 256.0  # the picture is described on a 256 x 256 canvas


def hexcolour(c):
    return "#%02x%02x%02x" % c


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# --- paints ----------------------------------------------------------------

class Solid:
    def __init__(self, colour):
        self.colour = colour

    def at(self, x, y):
        return self.colour

    def svg_def(self, ident):
        return ""

    def svg_ref(self, ident):
        return hexcolour(self.colour)


def stop_colour(stops, t):
    t = min(1.0, max(0.0, t))
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, 0.0 if t1 == t0 else (t - t0) / (t1 - t0))
    return stops[-1][1]


def svg_stops(stops):
    return "".join('<stop offset="%g" stop-color="%s"/>' % (t, hexcolour(c)) for t, c in stops)


class Linear:
    """A gradient from (x1, y1) to (x2, y2) in canvas units."""

    def __init__(self, x1, y1, x2, y2, stops):
        self.p1, self.p2, self.stops = (x1, y1), (x2, y2), stops

    def at(self, x, y):
        dx, dy = self.p2[0] - self.p1[0], self.p2[1] - self.p1[1]
        t = ((x - self.p1[0]) * dx + (y - self.p1[1]) * dy) / (dx * dx + dy * dy)
        return stop_colour(self.stops, t)

    def svg_def(self, ident):
        return ('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g">%s'
                '</linearGradient>' % (ident, *self.p1, *self.p2, svg_stops(self.stops)))

    def svg_ref(self, ident):
        return "url(#%s)" % ident


class Radial:
    """A gradient around (cx, cy) out to radius r, in canvas units."""

    def __init__(self, cx, cy, r, stops):
        self.c, self.r, self.stops = (cx, cy), r, stops

    def at(self, x, y):
        return stop_colour(self.stops, math.hypot(x - self.c[0], y - self.c[1]) / self.r)

    def svg_def(self, ident):
        return ('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%g" cy="%g" r="%g">%s'
                '</radialGradient>' % (ident, *self.c, self.r, svg_stops(self.stops)))

    def svg_ref(self, ident):
        return "url(#%s)" % ident


# --- shapes: signed distance (negative inside) and SVG path ----------------

class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def distance(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.r

    def svg(self, attributes):
        return '<circle cx="%g" cy="%g" r="%g" %s/>' % (self.cx, self.cy, self.r, attributes)


class RoundRect:
    def __init__(self, x, y, w, h, r):
        self.x, self.y, self.w, self.h, self.r = x, y, w, h, r

    def distance(self, x, y):
        qx = abs(x - (self.x + self.w / 2)) - (self.w / 2 - self.r)
        qy = abs(y - (self.y + self.h / 2)) - (self.h / 2 - self.r)
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - self.r

    def svg(self, attributes):
        return '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>' % (
            self.x, self.y, self.w, self.h, self.r, attributes)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


class Chomper:
    """A disc with a wedge cut out towards the right, its tip at the hinge
    (a little behind the centre, so the mouth reads as a mouth)."""

    def __init__(self, cx, cy, r, half_angle, hinge_back):
        self.cx, self.cy, self.r = cx, cy, r
        self.hx, self.hy = cx - hinge_back, cy
        self.half = math.radians(half_angle)
        # Where the mouth's edges meet the rim.
        self.corners = []
        for sign in (-1, 1):
            # Intersect the ray from the hinge at angle sign*half with the circle.
            ux, uy = math.cos(self.half), sign * math.sin(self.half)
            bx, by = self.hx - cx, self.hy - cy
            b = bx * ux + by * uy
            t = -b + math.sqrt(b * b - (bx * bx + by * by - r * r))
            self.corners.append((self.hx + t * ux, self.hy + t * uy))

    def in_mouth(self, x, y):
        dx, dy = x - self.hx, y - self.hy
        return dx > 0.0 and abs(math.atan2(dy, dx)) < self.half

    def distance(self, x, y):
        rim = math.hypot(x - self.cx, y - self.cy) - self.r
        edges = min(segment_distance(x, y, self.hx, self.hy, cx, cy) for cx, cy in self.corners)
        # Points of the rim that border the mouth are no boundary.
        angle = math.atan2(y - self.cy, x - self.cx)
        a_top = math.atan2(self.corners[0][1] - self.cy, self.corners[0][0] - self.cx)
        a_bottom = math.atan2(self.corners[1][1] - self.cy, self.corners[1][0] - self.cx)
        if a_top < angle < a_bottom:
            rim_distance = min(math.hypot(x - cx, y - cy) for cx, cy in self.corners)
        else:
            rim_distance = abs(rim)
        magnitude = min(rim_distance, edges)
        inside = rim < 0.0 and not self.in_mouth(x, y)
        return -magnitude if inside else magnitude

    def svg(self, attributes):
        (tx, ty), (bx, by) = self.corners
        return '<path d="M%g,%g L%g,%g A%g,%g 0 1 0 %g,%g Z" %s/>' % (
            self.hx, self.hy, tx, ty, self.r, self.r, bx, by, attributes)


# --- the picture -----------------------------------------------------------

YELLOW = (246, 212, 30)
WALL = (122, 128, 146)


def layers(detailed):
    """(shape, fill paint or None, stroke paint or None, stroke width),
    painted in order."""
    tile = RoundRect(8, 8, 240, 240, 52)
    result = [(tile, Linear(0, 8, 0, 248, [(0.0, (38, 46, 86)), (1.0, (12, 15, 32))]),
               Solid((72, 84, 140)), 6.0)]
    if detailed:
        wall = Linear(0, 30, 0, 230, [(0.0, (168, 174, 192)), (1.0, WALL)])
        for piece in (RoundRect(34, 34, 84, 20, 10), RoundRect(34, 34, 20, 60, 10),
                      RoundRect(146, 204, 76, 20, 10), RoundRect(202, 162, 20, 62, 10)):
            result.append((piece, wall, None, 0.0))
        cx, cy, r, dots = 112, 136, 70, ((198, 136, 10), (226, 136, 10))
        eye = (114, 94, 12, 7)
    else:
        cx, cy, r, dots = 112, 128, 92, ((222, 128, 18),)
        eye = (116, 74, 16, 10)
    point = Radial(0, 0, 1, [(0.0, (255, 255, 255)), (1.0, (255, 232, 190))])
    for x, y, pr in dots:
        result.append((Circle(x, y, pr),
                       Radial(x - pr * 0.3, y - pr * 0.3, pr * 1.3, point.stops), None, 0.0))
    body = Radial(cx - r * 0.35, cy - r * 0.4, r * 1.45,
                  [(0.0, (255, 246, 170)), (0.35, YELLOW), (1.0, (178, 130, 10))])
    result.append((Chomper(cx, cy, r, 36, r * 0.16), body, Solid((110, 76, 6)), r * 0.07))
    ex, ey, er, pr = eye
    result.append((Circle(ex, ey, er), Solid((250, 250, 255)), Solid((50, 50, 70)), er * 0.22))
    result.append((Circle(ex + er * 0.35, ey + er * 0.1, pr), Solid((16, 16, 28)), None, 0.0))
    return result


def coverage(shape, fill, stroke, width, x, y):
    """The colour a layer paints at a canvas point and whether it paints."""
    d = shape.distance(x, y)
    if stroke is not None and abs(d) <= width / 2:
        return stroke.at(x, y)
    if fill is not None and d <= 0.0:
        return fill.at(x, y)
    return None


def render(size):
    picture = layers(detailed=size >= 32)
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pixels = image.load()
    step = VIEW / size
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SS):
                y = (py + (sy + 0.5) / SS) * step
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) * step
                    colour = None
                    for layer in picture:
                        painted = coverage(*layer, x, y)
                        if painted is not None:
                            colour = painted
                    if colour is not None:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1.0
            if a > 0.0:
                pixels[px, py] = (round(r / a), round(g / a), round(b / a), round(255 * a / (SS * SS)))
    return image


def svg():
    defs, body = [], []
    for i, (shape, fill, stroke, width) in enumerate(layers(detailed=True)):
        attributes = []
        for kind, paint in (("fill", fill), ("stroke", stroke)):
            if paint is None:
                attributes.append('%s="none"' % kind)
                continue
            ident = "%s%d" % (kind, i)
            definition = paint.svg_def(ident)
            if definition:
                defs.append(definition)
            attributes.append('%s="%s"' % (kind, paint.svg_ref(ident)))
        if stroke is not None:
            attributes.append('stroke-width="%g" stroke-linejoin="round"' % width)
        body.append(shape.svg(" ".join(attributes)))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">\n'
            '<title>Chompo</title>\n<defs>%s</defs>\n%s\n</svg>\n' % ("".join(defs), "\n".join(body)))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "chompo.svg"), "w") as f:
        f.write(svg())
    images = []
    for size in SIZES:
        image = render(size)
        image.save(os.path.join(OUT, "chompo-%d.png" % size), optimize=True)
        images.append(image)
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        width = sum(im.width for im in images) + 8 * (len(images) + 1)
        sheet = Image.new("RGBA", (width, 2 * (256 + 16)), (236, 236, 236, 255))
        sheet.paste((40, 40, 44, 255), (0, 256 + 16, width, 2 * (256 + 16)))
        x = 8
        for im in images:
            for y in (8, 256 + 24):
                sheet.alpha_composite(im, (x, y))
            x += im.width + 8
        sheet.save(sys.argv[2])


if __name__ == "__main__":
    main()
