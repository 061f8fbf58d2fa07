"""Tarvenna on a display scaled by two (GDK_SCALE=2), as on a HiDPI screen:
the whole layout doubles in device pixels, and the pictures and the icon
are scaled, not cut.

Run on a 2048 x 1536 virtual display, the 1024 x 768 layout doubled:
    scaled_display_test.py TARVENNA_BINARY ASSETS_DIR
"""

import os
import subprocess
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from program import Program, fail, wait_for  # noqa: E402

SCALE = 2
SCREEN = (2048, 1536)
# Where the layout puts things, in logical pixels of the client area.
BUTTONS = [("back.gif", 8), ("forward.gif", 48), ("refresh.gif", 96), ("stop.gif", 144), ("home.gif", 192)]
BUTTON_TOP, BUTTON_WIDTH, BUTTON_HEIGHT = 8, 33, 41
LINES_X, LINES_TOP, LINES_BOTTOM = (88, 184, 232), 8, 48
PROGRESS_BAR = (680, 696, 112, 17)
# Device pixels may differ by this much where scaling blends edges: a
# picture's outermost pixels, blended half with the button face, may fall
# under the colour threshold on either side.
SLACK = 3
PICTURE_SLACK = 2 * SCALE


class Image:
    def __init__(self, pixbuf):
        self.width, self.height = pixbuf.get_width(), pixbuf.get_height()
        self._channels, self._stride = pixbuf.get_n_channels(), pixbuf.get_rowstride()
        self._alpha = pixbuf.get_has_alpha()
        self._pixels = pixbuf.get_pixels()

    def rgba(self, x, y):
        at = y * self._stride + x * self._channels
        p = self._pixels[at:at + self._channels]
        return (p[0], p[1], p[2], p[3] if self._alpha else 255)

    def bbox(self, wanted, left=0, top=0, right=None, bottom=None):
        """(x0, y0, x1, y1), inclusive, of the pixels for which wanted(r, g, b) holds."""
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        xs, ys = [], []
        for y in range(top, bottom):
            for x in range(left, right):
                r, g, b, a = self.rgba(x, y)
                if a and wanted(r, g, b):
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def coloured(r, g, b):
    """The pictures' own colours, as against the grey button face and the text."""
    return max(r, g, b) - min(r, g, b) > 60


def filled(r, g, b):
    """The progress bar's fill: the theme's selection blue."""
    return b > r + 80


def screenshot(window_id):
    png = subprocess.run(["import", "-window", window_id, "png:-"], capture_output=True, check=True).stdout
    loader = GdkPixbuf.PixbufLoader.new_with_type("png")
    loader.write(png)
    loader.close()
    return Image(loader.get_pixbuf())


def close_to(actual, expected, slack=SLACK):
    return all(abs(a - e) <= slack for a, e in zip(actual, expected))


def check_window(window_id):
    state = subprocess.run(["xprop", "-id", window_id, "_NET_WM_STATE"], capture_output=True, text=True).stdout
    if "MAXIMIZED_VERT" not in state or "MAXIMIZED_HORZ" not in state:
        fail("the window is not maximised: " + state)
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, check=True).stdout
    geometry = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        if value.strip().lstrip("-").isdigit():
            geometry[key] = int(value)
    if geometry["Absolute upper-left X"] != 0 or geometry["Width"] != SCREEN[0]:
        fail("the maximised window does not span the screen: " + info)
    if geometry["Absolute upper-left Y"] + geometry["Height"] != SCREEN[1]:
        fail("the maximised window does not reach the bottom of the screen: " + info)


def check_icon(window_id, assets):
    """The window manager gets the whole 32 x 32 globe, however large it draws it."""
    out = subprocess.run(["xprop", "-id", window_id, "-notype", "32c", "_NET_WM_ICON"],
                         capture_output=True, text=True, check=True).stdout
    values = [int(v) for v in out.partition("=")[2].replace("\n", " ").split(",")]
    width, height, argb = values[0], values[1], values[2:]
    globe = Image(GdkPixbuf.Pixbuf.new_from_file(os.path.join(assets, "globe.ico")))
    if (width, height) != (globe.width, globe.height):
        fail("the window icon is %d x %d, not the globe's %d x %d" % (width, height, globe.width, globe.height))
    for y in range(height):
        for x in range(width):
            r, g, b, a = globe.rgba(x, y)
            v = argb[y * width + x]
            got = ((v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255)
            if (a == 0) != (got[3] == 0) or (a and got[:3] != (r, g, b)):
                fail("the window icon differs from the globe at %d,%d: %s, not %s" % (x, y, got, (r, g, b, a)))


def check_lines(shot):
    """Each separator is one logical pixel, two device pixels, wide."""
    top, bottom = LINES_TOP * SCALE, LINES_BOTTOM * SCALE
    for logical_x in LINES_X:
        x = logical_x * SCALE
        background = shot.rgba(x + SCALE + 2, (top + bottom) // 2)
        colour = shot.rgba(x, top)
        if colour == background:
            fail("no separator line at x=%d" % x)
        for column in (x, x + 1):
            for y in range(top, bottom):
                if shot.rgba(column, y) != colour:
                    fail("the separator at x=%d breaks at %d,%d" % (x, column, y))
        for column, y in ((x - 1, top), (x + SCALE, top), (x, top - 1), (x, bottom)):
            if shot.rgba(column, y) == colour:
                fail("the separator at x=%d spills over to %d,%d" % (x, column, y))
    print("separator lines at x=%s device pixels, rows %d to %d" %
          (",".join(str(x * SCALE) for x in LINES_X), top, bottom - 1))


def check_pictures(shot, assets):
    """Each button shows its whole picture at twice its size."""
    for name, logical_left in BUTTONS:
        picture = Image(GdkPixbuf.Pixbuf.new_from_file(os.path.join(assets, name)))
        px0, py0, px1, py1 = picture.bbox(coloured)
        left, top = logical_left * SCALE, BUTTON_TOP * SCALE
        right, bottom = left + BUTTON_WIDTH * SCALE, top + BUTTON_HEIGHT * SCALE
        seen = shot.bbox(coloured, left, top, right, bottom)
        if seen is None:
            fail("no picture on the %s button" % name)
        size = (seen[2] - seen[0] + 1, seen[3] - seen[1] + 1)
        expected_size = ((px1 - px0 + 1) * SCALE, (py1 - py0 + 1) * SCALE)
        # The picture is centred across the button.
        centre = (seen[0] + seen[2] + 1) / 2
        expected_centre = left + (BUTTON_WIDTH * SCALE) / 2 + ((px0 + px1 + 1) / 2 - picture.width / 2) * SCALE
        if not close_to(size, expected_size, PICTURE_SLACK) or not close_to((centre,), (expected_centre,)):
            fail("the %s picture shows %s device pixels centred at x=%.1f, not %s at x=%.1f" %
                 (name, size, centre, expected_size, expected_centre))
        print("%s: %dx%d device pixels of picture, as its %dx%d pixels doubled" %
              (name, size[0], size[1], px1 - px0 + 1, py1 - py0 + 1))


def progress_bar_at(shot):
    x, y, w, h = (v * SCALE for v in PROGRESS_BAR)
    seen = shot.bbox(filled, x - 40, y - 40, min(x + w + 40, shot.width), min(y + h + 40, shot.height))
    return seen if seen and close_to(seen, (x, y, x + w - 1, y + h - 1)) else None


def main(binary, assets):
    env = dict(os.environ, GDK_SCALE=str(SCALE))
    with Program(binary, env) as program:
        wid = program.window()
        check_window(wid)
        check_icon(wid, assets)
        # The start page has loaded when the progress bar is full: it lies at
        # the layout's place, doubled.
        wait_for("the full progress bar at %s logical pixels, doubled" % (PROGRESS_BAR,),
                 lambda: progress_bar_at(screenshot(wid)))
        shot = screenshot(wid)
        check_lines(shot)
        check_pictures(shot, assets)
        status = program.close(wid)
        if status != 0:
            fail("tarvenna ended with %d" % status)
        program.check_quiet()
    print("the layout, its pictures and the icon hold at GDK_SCALE=%d" % SCALE)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
