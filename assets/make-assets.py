#!/usr/bin/env python3
"""Draws Tarvenna's window icon and tool-bar pictures.

Run from the repository root:  python3 assets/make-assets.py
It needs only the Python standard library and always writes the same bytes,
so the pictures can be rebuilt and compared at any time.

Writes into assets/:
  globe.ico, globe.png            the window icon, 32 x 32, also the launcher's
  icons/globe-N.png, icons/globe.svg
                                  the launcher icon at the desktop's other sizes
                                  (16, 24, 48, 64, 128, 256) and scalable
  back.gif, forward.gif, refresh.gif, stop.gif, home.gif
                                  pictures for the tool-bar buttons
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The colour of a button face.  Half-covered edge pixels are mixed toward it,
# because a GIF has only on/off transparency and the picture sits on a button.
FACE = (0xE8, 0xE8, 0xE7)

SAMPLES = 4  # samples per pixel side when measuring how much of a pixel a shape covers


# ---------------------------------------------------------------- colour helpers

def mix(a, b, t):
    """a where t is 0, b where t is 1."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def ramp(stops, t):
    """A colour along a gradient given as [(position, colour), ...]."""
    t = min(max(t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def to_bytes(c):
    return tuple(int(min(max(round(v), 0), 255)) for v in c)


# ---------------------------------------------------------------- shapes
# A shape is a function (x, y) -> bool on picture coordinates in pixels, where
# pixel (i, j) covers the square from (i, j) to (i + 1, j + 1).

def polygon(points):
    pts = list(points)

    def inside(x, y):
        hit = False
        n = len(pts)
        for k in range(n):
            x0, y0 = pts[k]
            x1, y1 = pts[(k + 1) % n]
            if (y0 > y) != (y1 > y):
                if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                    hit = not hit
        return hit
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_in, r_out):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def arc(cx, cy, r_in, r_out, a0, a1):
    """Part of a ring between two angles in degrees; angles grow clockwise on screen."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not r_in * r_in <= d2 <= r_out * r_out:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx))
        return (a - a0) % 360.0 <= (a1 - a0) % 360.0
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


# ---------------------------------------------------------------- canvas

class Canvas:
    """An RGB picture where a pixel is either a colour or None (transparent)."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[None] * width for _ in range(height)]

    def layer(self, shape, fill, outline, bevel=0.35, soft=True):
        """Paints one shape on top of what is there.

        The shape's edge pixels get the outline colour, a pixel just inside
        the upper-left edge is lightened and one inside the lower-right edge
        darkened, so that the shape looks raised like a classic tool-bar icon.
        With soft set, edge pixels the shape only partly covers are mixed with
        what lies beneath (or the button face), which smooths curves a little.
        """
        w, h, n = self.w, self.h, SAMPLES
        cover = [[0.0] * w for _ in range(h)]
        colour = [[None] * w for _ in range(h)]
        for j in range(h):
            for i in range(w):
                hits, acc = 0, [0.0, 0.0, 0.0]
                for b in range(n):
                    for a in range(n):
                        x, y = i + (a + 0.5) / n, j + (b + 0.5) / n
                        if shape(x, y):
                            c = fill(x, y)
                            hits += 1
                            acc[0] += c[0]
                            acc[1] += c[1]
                            acc[2] += c[2]
                if hits:
                    cover[j][i] = hits / (n * n)
                    colour[j][i] = (acc[0] / hits, acc[1] / hits, acc[2] / hits)

        def solid(i, j):
            return 0 <= i < w and 0 <= j < h and cover[j][i] >= 0.5

        edge = [[solid(i, j) and not (solid(i - 1, j) and solid(i + 1, j) and
                                     solid(i, j - 1) and solid(i, j + 1))
                 for i in range(w)] for j in range(h)]

        out = [row[:] for row in self.px]
        for j in range(h):
            for i in range(w):
                c = cover[j][i]
                under = self.px[j][i]
                if not solid(i, j):
                    # A thin sliver over something already painted softens the
                    # join between parts; over the button face it is left out.
                    if soft and under is not None and c > 0.15:
                        out[j][i] = mix(under, outline, c)
                    continue
                if edge[j][i]:
                    back = under if under is not None else FACE
                    out[j][i] = mix(back, outline, 0.4 + 0.6 * c) if soft else outline
                    continue
                lit = (edge[j - 1][i] + edge[j][i - 1]) - (edge[j + 1][i] + edge[j][i + 1])
                p = colour[j][i]
                if lit > 0:
                    p = mix(p, (255, 255, 255), bevel)
                elif lit < 0:
                    p = mix(p, (0, 0, 0), bevel * 0.45)
                out[j][i] = p
        self.px = out

    def rgba(self):
        """Rows of (r, g, b, a) with alpha either 0 or 255."""
        return [[(0, 0, 0, 0) if p is None else to_bytes(p) + (255,) for p in row]
                for row in self.px]


def vertical(stops, top, bottom):
    """A fill that runs through the gradient from top to bottom."""
    return lambda x, y: ramp(stops, (y - top) / (bottom - top))


def diagonal(stops, x0, y0, x1, y1):
    """A fill that runs through the gradient from (x0, y0) to (x1, y1), for light from the upper left."""
    dx, dy = x1 - x0, y1 - y0
    d2 = dx * dx + dy * dy
    return lambda x, y: ramp(stops, ((x - x0) * dx + (y - y0) * dy) / d2)


# ---------------------------------------------------------------- the pictures

GREEN = [(0.0, (178, 240, 130)), (0.45, (82, 190, 58)), (1.0, (24, 118, 24))]
GREEN_LINE = (18, 84, 18)


def draw_back():
    c = Canvas(31, 33)
    top, bottom, mid = 4.0, 29.0, 16.5
    arrow = polygon([(2.0, mid), (15.0, top), (15.0, 11.0), (29.0, 11.0),
                     (29.0, 22.0), (15.0, 22.0), (15.0, bottom)])
    c.layer(arrow, vertical(GREEN, top, bottom), GREEN_LINE)
    return c


def draw_forward():
    c = Canvas(31, 32)
    top, bottom, mid = 4.0, 28.0, 16.0
    arrow = polygon([(29.5, mid), (16.0, top), (16.0, 10.0), (2.0, 10.0),
                     (2.0, 22.0), (16.0, 22.0), (16.0, bottom)])
    c.layer(arrow, vertical(GREEN, top, bottom), GREEN_LINE)
    return c


def curved_arrow(cx, cy, r_in, r_out, start, head, width, length, bend):
    """A ring segment running clockwise from start to head, then an arrow head.

    The head points along the ring, its tip pulled `bend` pixels inward so it
    follows the curve instead of flying off it.
    """
    a = math.radians(head)
    mid = (r_in + r_out) / 2.0
    bx, by = cx + mid * math.cos(a), cy + mid * math.sin(a)
    nx, ny = math.cos(a), math.sin(a)    # across the ring
    tx, ty = -math.sin(a), math.cos(a)   # the way the arrow goes
    body = arc(cx, cy, r_in, r_out, start, head + 2.0)
    point = polygon([(bx + nx * width / 2.0, by + ny * width / 2.0),
                     (bx + tx * length - nx * bend, by + ty * length - ny * bend),
                     (bx - nx * width / 2.0, by - ny * width / 2.0)])
    return union(body, point)


def draw_refresh():
    c = Canvas(27, 35)
    cx, cy = 13.5, 17.5
    # One arrow sweeps round the bottom and points up to the left, the other
    # sweeps round the top and points down to the right: a reload sign.
    lower = curved_arrow(cx, cy, 6.6, 11.4, 18.0, 135.0, 10.6, 8.4, 1.0)
    upper = curved_arrow(cx, cy, 6.6, 11.4, 198.0, 315.0, 10.6, 8.4, 1.0)
    fill = vertical(GREEN, 6.0, 29.0)
    c.layer(upper, fill, GREEN_LINE)
    c.layer(lower, fill, GREEN_LINE)
    return c


def draw_stop():
    c = Canvas(24, 24)
    cx, cy = 12.0, 12.0
    band = lambda x, y: abs((x - cx) - (y - cy)) <= 2.1 * math.sqrt(2.0)
    sign = union(ring(cx, cy, 7.0, 10.7), both(band, disc(cx, cy, 7.5)))
    red = [(0.0, (255, 140, 120)), (0.45, (232, 30, 20)), (1.0, (150, 0, 0))]
    c.layer(sign, diagonal(red, 4.0, 2.0, 20.0, 22.0), (105, 0, 0), bevel=0.15)
    return c


def draw_home():
    c = Canvas(32, 35)
    grey = [(0.0, (200, 200, 200)), (1.0, (120, 120, 120))]
    white = [(0.0, (255, 255, 255)), (1.0, (218, 218, 222))]
    roof_green = [(0.0, (170, 236, 120)), (0.5, (70, 178, 50)), (1.0, (30, 120, 26))]
    brown = [(0.0, (226, 140, 62)), (1.0, (150, 74, 20))]
    # The chimney goes first so that the roof hides its lower part.
    c.layer(rect(7.0, 7.0, 11.0, 16.0), vertical(grey, 7.0, 14.0), (80, 80, 80))
    c.layer(rect(6.0, 15.0, 26.0, 30.0), vertical(white, 15.0, 30.0), (128, 128, 128), bevel=0.0)
    c.layer(polygon([(16.0, 5.0), (30.0, 17.0), (2.0, 17.0)]),
            vertical(roof_green, 5.0, 17.0), (22, 86, 20))
    c.layer(rect(13.0, 20.0, 19.0, 30.0), vertical(brown, 20.0, 30.0), (98, 48, 12), bevel=0.25)
    # A brass knob makes the brown block read as a door.
    c.px[25][17] = (250, 214, 110)
    return c


# The globe, one design at every size: a sphere of radius 15.3 in a square of
# 32, turned to show the Atlantic, lit from the upper left, with a dark rim.
GLOBE_RADIUS = 15.3 / 32.0  # of the picture's side
FACING = (-35.0, 22.0)  # the longitude and latitude in the middle, in degrees
OCEAN = (34, 104, 222)
LAND = (58, 168, 52)
RIM = (12, 32, 92)
LIGHT = (-0.55, -0.62, 0.56)  # towards the light; x to the right, y down, z out of the screen


def globe_lands():
    """A test (longitude, latitude) -> bool for each continent, with a quick
    look at its bounds first, which large pictures need."""
    def bounded(points):
        inside = polygon(points)
        lo_x, hi_x = min(p[0] for p in points), max(p[0] for p in points)
        lo_y, hi_y = min(p[1] for p in points), max(p[1] for p in points)
        return lambda x, y: lo_x <= x <= hi_x and lo_y <= y <= hi_y and inside(x, y)
    return [bounded(p) for p in CONTINENTS]


def globe_ground(nx, ny, lands):
    """LAND or OCEAN at (nx, ny) on the unit disc (y down)."""
    lon, lat = unproject(nx, -ny, math.radians(FACING[0]), math.radians(FACING[1]))
    p = (math.degrees(lon), math.degrees(lat))
    return LAND if any(s(*p) for s in lands) else OCEAN


def globe_lit(base, nx, ny):
    """base as the light falls on it at (nx, ny) on the unit disc: diffuse
    light and a glossy highlight."""
    light = norm(LIGHT)
    half = norm((light[0], light[1], light[2] + 1.0))
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    diffuse = max(0.0, nx * light[0] + ny * light[1] + nz * light[2])
    gloss = max(0.0, nx * half[0] + ny * half[1] + nz * half[2]) ** 18
    k = 0.34 + 0.86 * diffuse
    col = tuple(v * k for v in base)
    return mix(col, (255, 255, 255), 0.65 * gloss)


def draw_globe():
    """The window icon: 32 x 32, each pixel either the globe's or clear."""
    size = 32
    r = size * GLOBE_RADIUS
    cx = cy = size / 2.0
    lands = globe_lands()

    def on_globe(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def shade(x, y):
        nx, ny = (x - cx) / r, (y - cy) / r
        return globe_lit(globe_ground(nx, ny, lands), nx, ny)

    c = Canvas(size, size)
    # Crisp edges: the icon lands on panels and title bars of any colour.
    c.layer(on_globe, shade, RIM, bevel=0.0, soft=False)
    return c


def draw_small_globe(size):
    """The globe under 32 pixels, as RGBA rows, drawn pixel by pixel so that
    it stays sharp: a pixel is the globe's when its middle is, a rim pixel
    is the rim's colour, and any other is wholly land or wholly sea, lit at
    its middle. (Mixed coasts and a half-covered rim blur at this size.)"""
    r, c, n = size * GLOBE_RADIUS, size / 2.0, SAMPLES
    lands = globe_lands()
    solid = [[(i + 0.5 - c) ** 2 + (j + 0.5 - c) ** 2 <= r * r for i in range(size)] for j in range(size)]

    def on(i, j):
        return 0 <= i < size and 0 <= j < size and solid[j][i]

    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            if not solid[j][i]:
                row.append((0, 0, 0, 0))
            elif not (on(i - 1, j) and on(i + 1, j) and on(i, j - 1) and on(i, j + 1)):
                row.append(RIM + (255,))
            else:
                land = sum(globe_ground((i + (a + 0.5) / n - c) / r, (j + (b + 0.5) / n - c) / r, lands) == LAND
                           for b in range(n) for a in range(n))
                base = LAND if 2 * land >= n * n else OCEAN
                row.append(to_bytes(globe_lit(base, (i + 0.5 - c) / r, (j + 0.5 - c) / r)) + (255,))
        rows.append(row)
    return rows


def draw_large_globe(size):
    """The globe from 48 pixels up, as RGBA rows: each pixel the mean of the
    samples on the globe, its opacity the share of them, so the rim (as wide
    as one pixel of 32) and the coasts come out smooth."""
    r, c, n = size * GLOBE_RADIUS, size / 2.0, SAMPLES
    rim = size / 32.0
    lands = globe_lands()
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            hits, acc = 0, [0.0, 0.0, 0.0]
            for b in range(n):
                for a in range(n):
                    x, y = i + (a + 0.5) / n, j + (b + 0.5) / n
                    d2 = (x - c) ** 2 + (y - c) ** 2
                    if d2 > r * r:
                        continue
                    hits += 1
                    if d2 > (r - rim) ** 2:
                        col = RIM
                    else:
                        nx, ny = (x - c) / r, (y - c) / r
                        col = globe_lit(globe_ground(nx, ny, lands), nx, ny)
                    for k in range(3):
                        acc[k] += col[k]
            if hits:
                row.append(to_bytes([v / hits for v in acc]) + (int(round(255.0 * hits / (n * n))),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def project(lon, lat):
    """Where (longitude, latitude) in degrees shows on the unit disc (y down);
    a point on the far side is put on the disc's edge, so that outlines that
    pass behind the globe follow its rim."""
    lon0, lat0 = math.radians(FACING[0]), math.radians(FACING[1])
    lon, lat = math.radians(lon), math.radians(lat)
    x = math.cos(lat) * math.sin(lon - lon0)
    y = math.cos(lat0) * math.sin(lat) - math.sin(lat0) * math.cos(lat) * math.cos(lon - lon0)
    seen = math.sin(lat0) * math.sin(lat) + math.cos(lat0) * math.cos(lat) * math.cos(lon - lon0)
    if seen < 0.0:
        d = math.hypot(x, y)
        x, y = x / d, y / d
    return x, -y


def globe_svg():
    """The globe as a scalable picture of 32 units: the same sea, land, rim
    and light as the pixels, the light as gradients fitted to globe_lit."""
    size = 32.0
    r, c = size * GLOBE_RADIUS, size / 2.0
    light = norm(LIGHT)
    half = norm((light[0], light[1], light[2] + 1.0))

    def colour(rgb):
        return "#%02x%02x%02x" % rgb

    def number(v):
        return ("%.2f" % v).rstrip("0").rstrip(".")

    paths = []
    for outline in CONTINENTS:
        points = []
        for (x0, y0), (x1, y1) in zip(outline, outline[1:] + outline[:1]):
            # Straight in longitude and latitude, as the pixels have them.
            steps = max(1, int(math.ceil(max(abs(x1 - x0), abs(y1 - y0)) / 2.0)))
            for k in range(steps):
                t = k / steps
                nx, ny = project(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)
                points.append("%s %s" % (number(c + r * nx), number(c + r * ny)))
        paths.append('    <path d="M%sZ"/>' % " L".join(points))

    # The diffuse light falls off with the distance from the point that faces
    # the light: a gradient round that point darkens the sea and land
    # (black) or brightens them a little (white) by globe_lit's mean amount
    # at each distance, out to the far rim.
    fx, fy = c + r * light[0], c + r * light[1]
    reach = math.hypot(fx - c, fy - c) + r
    shade_stops = []
    for k in range(11):
        t = k / 10.0
        seen = []
        for j in range(64):
            for i in range(64):
                x, y = (i + 0.5) / 2.0, (j + 0.5) / 2.0
                nx, ny = (x - c) / r, (y - c) / r
                if nx * nx + ny * ny <= 1.0 and abs(math.hypot(x - fx, y - fy) / reach - t) <= 0.05:
                    nz = math.sqrt(1.0 - nx * nx - ny * ny)
                    seen.append(0.34 + 0.86 * max(0.0, nx * light[0] + ny * light[1] + nz * light[2]))
        bright = sum(seen) / len(seen) if seen else 0.34
        tint, opacity = ("#ffffff", min(0.2, bright - 1.0)) if bright > 1.0 else ("#000000", 1.0 - bright)
        shade_stops.append('      <stop offset="%s" stop-color="%s" stop-opacity="%s"/>'
                           % (number(t), tint, number(opacity)))
    # The highlight is round about the point that faces the half vector.
    gx, gy = c + r * half[0], c + r * half[1]
    spread = 0.6 * r
    gloss_stops = []
    for k in range(7):
        t = k / 6.0
        # The angle from the highlight's middle, seen on a sphere of radius r.
        angle = math.asin(min(1.0, t * spread / r))
        gloss_stops.append('      <stop offset="%s" stop-color="#ffffff" stop-opacity="%s"/>'
                           % (number(t), number(0.65 * math.cos(angle) ** 18)))
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        '  <defs>',
        '    <clipPath id="globe"><circle cx="%s" cy="%s" r="%s"/></clipPath>' % (number(c), number(c), number(r)),
        '    <radialGradient id="light" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">'
        % (number(fx), number(fy), number(reach)),
        *shade_stops,
        '    </radialGradient>',
        '    <radialGradient id="gloss" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">'
        % (number(gx), number(gy), number(spread)),
        *gloss_stops,
        '    </radialGradient>',
        '  </defs>',
        '  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (number(c), number(c), number(r), colour(OCEAN)),
        '  <g clip-path="url(#globe)" fill="%s">' % colour(LAND),
        *paths,
        '  </g>',
        '  <circle cx="%s" cy="%s" r="%s" fill="url(#light)"/>' % (number(c), number(c), number(r)),
        '  <circle cx="%s" cy="%s" r="%s" fill="url(#gloss)"/>' % (number(c), number(c), number(r)),
        '  <circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="1"/>'
        % (number(c), number(c), number(r - 0.5), colour(RIM)),
        '</svg>',
    ]
    return ("\n".join(lines) + "\n").encode("utf-8")


def norm(v):
    m = math.sqrt(sum(a * a for a in v))
    return tuple(a / m for a in v)


def unproject(x, y, lon0, lat0):
    """Longitude and latitude seen at (x, y) on a unit globe facing (lon0, lat0)."""
    rho = math.hypot(x, y)
    if rho < 1e-9:
        return lon0, lat0
    cang = math.asin(min(rho, 1.0))
    lat = math.asin(math.cos(cang) * math.sin(lat0) + y * math.sin(cang) * math.cos(lat0) / rho)
    lon = lon0 + math.atan2(x * math.sin(cang),
                            rho * math.cos(cang) * math.cos(lat0) - y * math.sin(cang) * math.sin(lat0))
    lon = (lon + math.pi) % (2 * math.pi) - math.pi
    return lon, lat


# Rough outlines, (longitude, latitude) in degrees: enough for 32 pixels.
CONTINENTS = [
    # Africa
    [(-17, 21), (-10, 30), (-6, 36), (10, 37), (20, 32), (32, 31), (35, 28), (43, 12),
     (51, 12), (42, -2), (40, -15), (35, -25), (27, -34), (19, -35), (13, -20), (12, -5),
     (9, 4), (-8, 5), (-17, 14)],
    # Europe
    [(-10, 36), (-9, 43), (-2, 44), (-5, 48), (2, 51), (8, 54), (10, 57), (5, 62),
     (15, 69), (28, 71), (40, 67), (45, 45), (28, 41), (20, 40), (15, 38), (12, 44),
     (8, 44), (3, 43), (-2, 37)],
    # South America
    [(-80, 8), (-77, -2), (-81, -5), (-70, -18), (-71, -30), (-74, -45), (-68, -55),
     (-65, -40), (-57, -35), (-48, -27), (-40, -22), (-35, -7), (-50, 0), (-60, 8), (-72, 12)],
    # North America
    [(-168, 65), (-140, 70), (-95, 72), (-80, 65), (-62, 58), (-55, 50), (-66, 44),
     (-76, 35), (-81, 25), (-83, 30), (-90, 29), (-97, 26), (-97, 18), (-88, 15),
     (-83, 9), (-79, 8), (-92, 15), (-105, 20), (-112, 29), (-117, 33), (-124, 40),
     (-125, 48), (-135, 58), (-150, 60), (-165, 60)],
    # Greenland
    [(-55, 60), (-42, 60), (-20, 70), (-20, 80), (-60, 82), (-70, 76)],
]


# ---------------------------------------------------------------- palettes

def quantise(colours, limit):
    """Median cut: at most `limit` colours standing for the given {colour: count}."""
    boxes = [sorted(colours.items())]
    while len(boxes) < limit:
        best, best_key = None, None
        for k, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][ch] for c in box) - min(c[0][ch] for c in box) for ch in range(3)]
            key = (max(spans), sum(n for _, n in box), -k)
            if best_key is None or key > best_key:
                best, best_key = k, key
        if best is None:
            break
        box = boxes[best]
        spans = [max(c[0][ch] for c in box) - min(c[0][ch] for c in box) for ch in range(3)]
        ch = spans.index(max(spans))
        box = sorted(box, key=lambda e: (e[0][ch], e[0]))
        total, run, cut = sum(n for _, n in box), 0, 1
        for idx, (_, n) in enumerate(box):
            run += n
            if run * 2 >= total:
                cut = min(max(idx + 1, 1), len(box) - 1)
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        palette.append(tuple(int(round(sum(c[ch] * n for c, n in box) / total)) for ch in range(3)))
    return palette


def indexed(canvas, reserved):
    """Palette (256 entries, entry 0 = `reserved`, for transparent pixels) and index rows."""
    rgba = canvas.rgba()
    counts = {}
    for row in rgba:
        for p in row:
            if p[3]:
                counts[p[:3]] = counts.get(p[:3], 0) + 1
    if len(counts) <= 255:
        colours = sorted(counts)
    else:
        colours = quantise(counts, 255)
    palette = [reserved] + colours
    lookup = {}

    def nearest(c):
        if c not in lookup:
            lookup[c] = min(range(1, len(palette)),
                            key=lambda k: (sum((palette[k][ch] - c[ch]) ** 2 for ch in range(3)), k))
        return lookup[c]
    rows = [[nearest(p[:3]) if p[3] else 0 for p in row] for row in rgba]
    palette += [(0, 0, 0)] * (256 - len(palette))
    return palette, rows


# ---------------------------------------------------------------- GIF

def lzw_encode(indices, min_size=8):
    """GIF-flavoured LZW: variable code width from min_size + 1 up to 12 bits, LSB first."""
    clear, stop = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def put(code, width):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def fresh():
        return {(k,): k for k in range(1 << min_size)}, stop + 1, min_size + 1

    table, next_code, width = fresh()
    put(clear, width)
    current = ()
    for value in indices:
        grown = current + (value,)
        if grown in table:
            current = grown
            continue
        put(table[current], width)
        if next_code < 4096:
            table[grown] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            # The table is full: start again so the codes stay within 12 bits.
            put(clear, width)
            table, next_code, width = fresh()
        current = (value,)
    if current:
        put(table[current], width)
        # The reader adds an entry on this code too, which may widen the end code.
        if next_code < 4096:
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
    put(stop, width)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def lzw_decode(data, min_size, count):
    """The reading side of lzw_encode, used to check every picture written."""
    clear, stop = 1 << min_size, (1 << min_size) + 1
    pos, bits, nbits = 0, 0, 0
    width = min_size + 1
    table = [(k,) for k in range(1 << min_size)] + [(), ()]
    prev = None
    out = []
    while True:
        while nbits < width:
            if pos >= len(data):
                raise ValueError("LZW data ends without an end code")
            bits |= data[pos] << nbits
            pos += 1
            nbits += 8
        code = bits & ((1 << width) - 1)
        bits >>= width
        nbits -= width
        if code == clear:
            width = min_size + 1
            table = table[:stop + 1]
            prev = None
            continue
        if code == stop:
            break
        if code < len(table):
            entry = table[code]
            if prev is not None and len(table) < 4096:
                table.append(prev + entry[:1])
        elif code == len(table) and prev is not None:
            entry = prev + prev[:1]
            table.append(entry)
        else:
            raise ValueError("bad LZW code %d" % code)
        out.extend(entry)
        prev = entry
        if len(table) == (1 << width) and width < 12:
            width += 1
    if len(out) != count:
        raise ValueError("LZW gave %d pixels, wanted %d" % (len(out), count))
    return out


def gif_bytes(canvas):
    palette, rows = indexed(canvas, FACE)
    w, h = canvas.w, canvas.h
    flat = [k for row in rows for k in row]
    data = lzw_encode(flat, 8)
    if lzw_decode(data, 8, w * h) != flat:
        raise SystemExit("GIF LZW round trip failed")
    g = bytearray(b"GIF89a")
    # Global colour table present, 8 bits per primary, 256 entries.
    g += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    for c in palette:
        g += bytes(c)
    # Graphic control: entry 0 is transparent so the button face shows through.
    g += b"\x21\xF9\x04" + struct.pack("<BHB", 0x01, 0, 0) + b"\x00"
    g += b"\x2C" + struct.pack("<HHHHB", 0, 0, w, h, 0)
    g += b"\x08"
    for k in range(0, len(data), 255):
        chunk = data[k:k + 255]
        g += bytes([len(chunk)]) + chunk
    g += b"\x00\x3B"
    return bytes(g)


def read_gif(blob):
    """Width, height, palette, transparent index and pixel indices of a one-frame GIF."""
    if blob[:6] != b"GIF89a":
        raise ValueError("not a GIF89a file")
    w, h, packed, _background, _ratio = struct.unpack("<HHBBB", blob[6:13])
    pos = 13
    palette = []
    if packed & 0x80:
        n = 2 << (packed & 7)
        palette = [tuple(blob[pos + 3 * k:pos + 3 * k + 3]) for k in range(n)]
        pos += 3 * n
    transparent, frames, pixels = None, 0, None
    while True:
        tag = blob[pos]
        pos += 1
        if tag == 0x3B:
            break
        if tag == 0x21:
            label = blob[pos]
            pos += 1
            blocks = []
            while blob[pos]:
                blocks.append(blob[pos + 1:pos + 1 + blob[pos]])
                pos += 1 + blob[pos]
            pos += 1
            if label == 0xF9 and blocks and blocks[0][0] & 1:
                transparent = blocks[0][3]
            continue
        if tag != 0x2C:
            raise ValueError("unknown block 0x%02x" % tag)
        _x, _y, fw, fh, fpacked = struct.unpack("<HHHHB", blob[pos:pos + 9])
        pos += 9
        if fpacked & 0x80:
            raise ValueError("unexpected local colour table")
        min_size = blob[pos]
        pos += 1
        data = bytearray()
        while blob[pos]:
            data += blob[pos + 1:pos + 1 + blob[pos]]
            pos += 1 + blob[pos]
        pos += 1
        pixels = lzw_decode(bytes(data), min_size, fw * fh)
        frames += 1
    if frames != 1 or pos != len(blob):
        raise ValueError("expected exactly one frame and nothing after the trailer")
    return w, h, palette, transparent, pixels


# ---------------------------------------------------------------- PNG and ICO

def png_bytes(rows, alpha=True):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for p in row:
            raw += bytes(p if alpha else p[:3])
    head = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico_bytes(canvas, palette, rows):
    """One 32 x 32 image, 256-colour palette, with a 1-bit mask marking the see-through pixels."""
    w, h = canvas.w, canvas.h
    colours = bytearray()
    for r, g, b in palette:
        colours += bytes((b, g, r, 0))
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((w + 31) // 32) * 4
    for row in reversed(rows):  # bitmaps are stored bottom row first
        line = bytes(row)
        pixels += line + b"\x00" * ((-len(line)) % 4)
        bits = bytearray(mask_stride)
        for i, k in enumerate(row):
            if k == 0:
                bits[i // 8] |= 0x80 >> (i % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0,
                         len(pixels) + len(mask), 0, 0, 256, 0)
    image = header + bytes(colours) + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


# ---------------------------------------------------------------- main

PICTURES = [
    ("back.gif", draw_back),
    ("forward.gif", draw_forward),
    ("refresh.gif", draw_refresh),
    ("stop.gif", draw_stop),
    ("home.gif", draw_home),
]


# The launcher's sizes besides the window icon's 32.
THEME_SIZES = (16, 24, 48, 64, 128, 256)


def write(name, blob):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(blob)
    print("%-18s %6d bytes" % (name, len(blob)))


def main():
    globe = draw_globe()
    palette, rows = indexed(globe, (0, 0, 0))
    write("globe.ico", ico_bytes(globe, palette, rows))
    # The PNG carries exactly the icon's pixels, for the desktop's icon theme.
    write("globe.png", png_bytes([[(0, 0, 0, 0) if k == 0 else palette[k] + (255,) for k in row]
                                  for row in rows]))
    # The same globe for the desktop's icon theme at its other sizes.
    for size in THEME_SIZES:
        rows = draw_small_globe(size) if size < 32 else draw_large_globe(size)
        write("icons/globe-%d.png" % size, png_bytes(rows))
    write("icons/globe.svg", globe_svg())
    for name, draw in PICTURES:
        canvas = draw()
        blob = gif_bytes(canvas)
        w, h, palette, clear, pixels = read_gif(blob)
        if (w, h) != (canvas.w, canvas.h) or len(palette) != 256 or clear != 0:
            raise SystemExit("%s came out wrong" % name)
        write(name, blob)
    return 0


if __name__ == "__main__":
    sys.exit(main())
