"""What `cmake --install` lays out for the desktop, checked with the
desktop's own tools (desktop-file-utils, appstream) and against the program.

    installed_files_test.py install BUILD_DIR PREFIX
    installed_files_test.py layout PREFIX
    installed_files_test.py desktop-entry PREFIX
    installed_files_test.py metainfo PREFIX VERSION SOURCE_DIR
    installed_files_test.py icon PREFIX ASSETS_DIR
    installed_files_test.py manual PREFIX VERSION
    installed_files_test.py licence PREFIX SOURCE_DIR
"""

import configparser
import datetime
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

APP_ID = "org.tarvenna.Tarvenna"
DESKTOP_ENTRY = "share/applications/%s.desktop" % APP_ID
METAINFO = "share/metainfo/%s.metainfo.xml" % APP_ID
# The manual page, and beside it the same in Simplified Chinese.
MANUALS = {"en": "share/man/man1/tarvenna.1.gz", "zh_CN": "share/man/zh_CN/man1/tarvenna.1.gz"}
DEBIAN_CHANGELOG = "share/doc/tarvenna/changelog.Debian.gz"
# The launcher icon at each size of the theme (32 is the window icon's),
# and scalable.
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
ICONS = {size: "share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID) for size in ICON_SIZES}
SCALABLE_ICON = "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID
INSTALLED = {
    "bin/tarvenna",
    DESKTOP_ENTRY,
    METAINFO,
    *ICONS.values(),
    SCALABLE_ICON,
    *MANUALS.values(),
    "share/doc/tarvenna/copyright",
    "share/doc/tarvenna/changelog.gz",
    "share/doc/tarvenna/changelog.Debian.gz",
    "share/lintian/overrides/tarvenna",
}
CJK = re.compile(r"[\u4e00-\u9fff]")
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def run(*command, silent=False):
    """Runs a checker; it must succeed, and with silent, say nothing at all."""
    result = subprocess.run(command, capture_output=True, text=True)
    print("$ %s\n%s%s" % (" ".join(command), result.stdout, result.stderr), end="")
    if result.returncode != 0:
        fail("%s exited with %d" % (command[0], result.returncode))
    if silent and (result.stdout or result.stderr):
        fail("%s found something to say" % command[0])


def install(build_dir, prefix):
    shutil.rmtree(prefix, ignore_errors=True)
    run("cmake", "--install", build_dir, "--prefix", prefix)
    layout(prefix)


def layout(prefix):
    """Exactly the files the desktop needs, and nothing else."""
    found = {os.path.relpath(os.path.join(top, name), prefix)
             for top, _, names in os.walk(prefix) for name in names}
    if found != INSTALLED:
        fail("installed %s; missing %s" % (sorted(found - INSTALLED), sorted(INSTALLED - found)))
    if not os.access(os.path.join(prefix, "bin/tarvenna"), os.X_OK):
        fail("bin/tarvenna is not executable")


def desktop_entry(prefix):
    path = os.path.join(prefix, DESKTOP_ENTRY)
    run("desktop-file-validate", path, silent=True)
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    entry = parser["Desktop Entry"]
    expected = {"Type": "Application", "Name": "Tarvenna", "Categories": "Network;WebBrowser;",
                "Icon": APP_ID, "Exec": "tarvenna", "Terminal": "false"}
    for key, value in expected.items():
        if entry.get(key) != value:
            fail("%s=%r, not %r" % (key, entry.get(key), value))
    # The program reads no command line, so the launcher hands it no address.
    if "%" in entry["Exec"]:
        fail("Exec has a field code: " + entry["Exec"])
    for key in ("Name[zh_CN]", "Comment[zh_CN]", "GenericName[zh_CN]"):
        if not CJK.search(entry.get(key, "")):
            fail("%s is not in Chinese: %r" % (key, entry.get(key)))
    if not entry.get("Comment"):
        fail("no Comment")
    if not os.path.isfile(os.path.join(prefix, "bin", entry["Exec"])):
        fail("Exec names %r, which is not installed in bin/" % entry["Exec"])
    icons = glob.glob(os.path.join(prefix, "share/icons/hicolor/*/apps/%s.png" % entry["Icon"]))
    if not icons:
        fail("Icon names %r, which no installed theme icon is" % entry["Icon"])


def appstream_version():
    found = re.search(r"(\d+)\.(\d+)", subprocess.run(["appstreamcli", "--version"], capture_output=True,
                                                      text=True).stdout)
    return (int(found.group(1)), int(found.group(2)))


# What the strictest validation may say. The component id keeps its
# capitals: it is also the desktop entry's name and the Wayland app id.
# AppStream 1.0 wants the developer block, which AppStream before it
# (Debian 12's 0.16) does not know yet and notes as an unknown tag.
ALLOWED = re.compile(r"P: %s:\d+: cid-contains-uppercase-letter " % re.escape(APP_ID))
BEFORE_1_0_ALLOWED = re.compile(r"I: %s:\d+: unknown-tag developer$" % re.escape(APP_ID))


def validate(*command):
    """Validation that fails on any note at all, but the ones above."""
    result = subprocess.run(command, capture_output=True, text=True)
    print("$ %s\n%s%s" % (" ".join(command), result.stdout, result.stderr), end="")
    if result.returncode == 0:
        return
    issues = [line.strip() for line in result.stdout.splitlines() if re.match(r"\s*[EWIP]: ", line)]
    allowed = [ALLOWED] + ([BEFORE_1_0_ALLOWED] if appstream_version() < (1, 0) else [])
    if not issues or not all(any(a.match(i) for a in allowed) for i in issues):
        fail("%s exited with %d" % (command[0], result.returncode))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG picture" % path)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def last_change_date(prefix):
    """The date of the newest entry of the installed Debian changelog."""
    if not os.path.isfile(os.path.join(prefix, DEBIAN_CHANGELOG)):
        fail("no Debian changelog: " + DEBIAN_CHANGELOG)
    with gzip.open(os.path.join(prefix, DEBIAN_CHANGELOG), "rt", encoding="utf-8") as f:
        found = re.search(r"^ -- .*?  \w{3}, (\d{1,2} \w{3} \d{4}) ", f.read(), re.MULTILINE)
    if not found:
        fail("the Debian changelog has no dated entry")
    return datetime.datetime.strptime(found.group(1), "%d %b %Y").date().isoformat()


def metainfo(prefix, version, sources):
    path = os.path.join(prefix, METAINFO)
    validate("appstreamcli", "validate", "--no-net", "--strict", "--pedantic", path)
    # The metainfo with the desktop entry and icon it refers to, as installed.
    validate("appstreamcli", "validate-tree", "--no-net", "--strict", "--pedantic", prefix)
    component = ElementTree.parse(path).getroot()
    if component.get("type") != "desktop-application" or component.findtext("id") != APP_ID:
        fail("not the desktop application %s" % APP_ID)
    launchable = component.find("launchable")
    if launchable is None or os.path.join("share/applications", launchable.text) != DESKTOP_ENTRY:
        fail("the launchable is not the installed desktop entry")
    for tag in ("name", "summary"):
        if not any(CJK.search(e.text or "") for e in component.findall(tag) if e.get(XML_LANG) == "zh_CN"):
            fail("no Chinese %s" % tag)
    if not any(p.get(XML_LANG) == "zh_CN" for p in component.findall("description/p")):
        fail("no Chinese description")
    releases = component.findall("releases/release")
    if not releases or releases[0].get("version") != version:
        fail("the newest release is %s, but the program is %s" % ([r.get("version") for r in releases[:1]], version))
    # A software centre shows the rating and the README's picture with its
    # caption, in English and in Chinese.
    rating = component.find("content_rating")
    if rating is None or not (rating.get("type") or "").startswith("oars-"):
        fail("no OARS content rating")
    screenshot = component.find("screenshots/screenshot[@type='default']")
    if screenshot is None:
        fail("no default screenshot")
    with open(os.path.join(sources, "README.md"), encoding="utf-8") as f:
        picture = re.search(r"!\[([^]]+)\]\((docs/[^)]+\.png)\)", f.read())
    captions = {c.get(XML_LANG): c.text for c in screenshot.findall("caption")}
    if captions.get(None) != picture.group(1):
        fail("the screenshot's caption is %r, the README's %r" % (captions.get(None), picture.group(1)))
    if not CJK.search(captions.get("zh_CN") or ""):
        fail("the screenshot has no Chinese caption")
    image = screenshot.find("image")
    if image is None or not image.text.startswith("https://") or not image.text.endswith("/" + picture.group(2)):
        fail("the screenshot is not the README's picture %s on the web: %r" % (picture.group(2), image.text))
    width, height = png_size(os.path.join(sources, picture.group(2)))
    if (image.get("width"), image.get("height")) != (str(width), str(height)):
        fail("the screenshot says %sx%s, the picture is %dx%d" % (image.get("width"), image.get("height"),
                                                                  width, height))
    # The release as dated where the package says what changed.
    if releases[0].get("date") != last_change_date(prefix):
        fail("the newest release is dated %s, its changelog entry %s" % (releases[0].get("date"),
                                                                          last_change_date(prefix)))


def pixels(pixbuf):
    """Colour of each opaque pixel, None for each transparent one."""
    pixbuf = pixbuf if pixbuf.get_has_alpha() else pixbuf.add_alpha(False, 0, 0, 0)
    data, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
    return [[tuple(data[y * stride + 4 * x:y * stride + 4 * x + 3]) if data[y * stride + 4 * x + 3] else None
             for x in range(pixbuf.get_width())] for y in range(pixbuf.get_height())]


def alphas(pixbuf):
    pixbuf = pixbuf if pixbuf.get_has_alpha() else pixbuf.add_alpha(False, 0, 0, 0)
    data, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
    return [[data[y * stride + 4 * x + 3] for x in range(pixbuf.get_width())] for y in range(pixbuf.get_height())]


def unlike(picture, window_icon):
    """How far a picture, brought to 32 x 32, is from the window icon: the
    share of pixels where one is clear and the other not, and the mean
    colour difference (0 to 255) where both show the globe."""
    small = picture.scale_simple(32, 32, GdkPixbuf.InterpType.HYPER)
    colours, seen, shown = pixels(window_icon), pixels(small), alphas(small)
    near, wrong_shape = [], 0
    for y in range(32):
        for x in range(32):
            if (colours[y][x] is None) != (shown[y][x] < 128):
                wrong_shape += 1
            elif colours[y][x] is not None:
                near.append(sum(abs(a - b) for a, b in zip(colours[y][x], seen[y][x])) / 3.0)
    return wrong_shape / (32.0 * 32.0), sum(near) / max(1, len(near))


def icon(prefix, assets):
    window_icon = GdkPixbuf.Pixbuf.new_from_file(os.path.join(assets, "globe.ico"))
    pictures = {}
    for size, path in ICONS.items():
        if not os.path.isfile(os.path.join(prefix, path)):
            fail("no %dx%d icon in the theme: %s" % (size, size, path))
        pictures[size] = GdkPixbuf.Pixbuf.new_from_file(os.path.join(prefix, path))
        if (pictures[size].get_width(), pictures[size].get_height()) != (size, size):
            fail("the %dx%d theme icon is %dx%d" % (size, size, pictures[size].get_width(),
                                                    pictures[size].get_height()))
    # The launcher shows the very picture the window shows as its icon.
    if pixels(pictures[32]) != pixels(window_icon):
        fail("the theme icon's pixels at 32x32 are not the window icon's")
    # Drawn, not scaled, at the other sizes: large enough for a dock.
    svg = os.path.join(prefix, SCALABLE_ICON)
    if not os.path.isfile(svg):
        fail("no scalable icon in the theme: " + SCALABLE_ICON)
    pictures["scalable"] = GdkPixbuf.Pixbuf.new_from_file_at_size(svg, 256, 256)
    if (pictures["scalable"].get_width(), pictures["scalable"].get_height()) != (256, 256):
        fail("the scalable icon does not draw at 256x256")
    for size, picture in pictures.items():
        # The same globe: its outline and colours, seen at 32 x 32.
        wrong_shape, colour_difference = unlike(picture, window_icon)
        print("%-8s differs from the window icon in %.1f %% of its outline, by %.1f in colour"
              % (size, 100 * wrong_shape, colour_difference))
        if wrong_shape > 0.12 or colour_difference > 16:
            fail("the %s icon is not the window icon's globe" % size)
        shown = alphas(picture)
        if size != "scalable" and size < 32:
            # Every pixel is the globe's or clear: a small icon is not a blur.
            if any(0 < a < 255 for row in shown for a in row):
                fail("the %dx%d icon has half-clear pixels, so it shows blurred" % (size, size))
        elif size == "scalable" or size > 32:
            # A sharp rim: from clear to the globe within two pixels, as one
            # drawn at its size has it, where a 32 scaled up takes many.
            middle = shown[len(shown) // 2]
            for side in (middle, middle[::-1]):
                opaque = next(i for i, a in enumerate(side) if a == 255)
                blurred = sum(1 for a in side[:opaque] if a > 0)
                if blurred > 2:
                    fail("the %s icon's rim fades over %d pixels: it is blurred" % (size, blurred))


# Every key of the page and of the address box, as both pages name it.
KEYS = ("F5", "Ctrl+R", "Alt+Left", "Alt+Right", "Esc", "Ctrl+P", "Ctrl+plus", "Ctrl+=", "Ctrl+minus",
        "Ctrl+0", "Ctrl+F", "Enter", "Shift+Enter", "Ctrl+L", "Alt+D", "F6", "Down", "Up", "Alt+Down")
# The headings of each page, and which of them lists the keys.
HEADINGS = {"en": ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "EXIT STATUS", "ENVIRONMENT", "FILES"),
            "zh_CN": ("名称", "概述", "描述", "选项", "按键", "退出状态", "环境", "文件")}


def read_manual(path):
    """The page as man shows it at 80 columns, by its headings; groff must
    have nothing to say about it (as lintian runs it)."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    check = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path], env=env,
                           capture_output=True, text=True)
    if check.returncode != 0 or check.stderr:
        fail("man finds fault with %s:\n%s" % (path, check.stderr))
    shown = subprocess.run(["man", "-E", "UTF-8", "-l", path], env=env, capture_output=True, text=True)
    if shown.returncode != 0 or shown.stderr:
        fail("man does not show %s:\n%s" % (path, shown.stderr))
    text = re.sub(r".\x08", "", shown.stdout)
    sections, heading = {}, None
    for line in text.splitlines()[1:-1]:
        if line and not line[0].isspace():
            heading = line.strip()
            sections[heading] = ""
        elif heading:
            sections[heading] += line + "\n"
    return text, sections


def manual(prefix, version):
    for language, page in MANUALS.items():
        path = os.path.join(prefix, page)
        if not os.path.isfile(path):
            fail("no manual page %s" % page)
        text, sections = read_manual(path)
        print("%s: %s" % (page, ", ".join(sections)))
        if list(sections) != list(HEADINGS[language]):
            fail("%s has the sections %s, not %s" % (page, list(sections), list(HEADINGS[language])))
        if "Tarvenna %s" % version not in text.splitlines()[-1]:
            fail("%s is not the page of Tarvenna %s: %r" % (page, version, text.splitlines()[-1]))
        keys = sections[HEADINGS[language][4]]
        missing = [key for key in KEYS if not re.search(r"(?<![\w+])%s(?![\w+])" % re.escape(key), keys)]
        if missing:
            fail("the keys of %s do not name %s" % (page, ", ".join(missing)))
        if language == "zh_CN" and not all(CJK.search(sections[h]) for h in HEADINGS[language] if h != "概述"):
            fail("%s is not all in Chinese" % page)
    # man finds each page by the reader's language (in the tree MANPATH
    # names: -M would look in no language's folder).
    env = dict(os.environ, MANPATH=os.path.join(prefix, "share/man"))
    for language, page in (("C", MANUALS["en"]), ("zh_CN", MANUALS["zh_CN"])):
        found = subprocess.run(["man", "-L", language, "-w", "tarvenna"], env=env,
                               capture_output=True, text=True).stdout.strip()
        if os.path.realpath(found) != os.path.realpath(os.path.join(prefix, page)):
            fail("in %s, man finds %r, not %s" % (language, found, page))


def licence(prefix, sources):
    """The installed copyright file grants what LICENSE in the sources does:
    the same holder and year, and word for word the same licence."""
    with open(os.path.join(prefix, "share/doc/tarvenna/copyright"), encoding="utf-8") as f:
        stanzas = [dict(re.findall(r"^([\w-]+): ?(.*(?:\n .*)*)", stanza, re.MULTILINE))
                   for stanza in f.read().split("\n\n")]
    with open(os.path.join(sources, "LICENSE"), encoding="utf-8") as f:
        holder, _, text = f.read().partition("\n\n")
    files = next((s for s in stanzas if s.get("Files") == "*"), None)
    if files is None or files.get("License") != "Expat":
        fail("the copyright file puts no Expat licence on every file")
    if "Copyright " + files.get("Copyright", "") != holder:
        fail("the copyright file says %r, LICENSE says %r" % (files.get("Copyright"), holder))
    granted = next((s["License"] for s in stanzas if s.get("License", "").startswith("Expat\n")), None)
    if granted is None:
        fail("the copyright file does not give the Expat licence's text")
    body = "\n".join("" if line == " ." else line[1:] for line in granted.split("\n")[1:])
    if body.strip() != text.strip():
        fail("the licence in the copyright file is not word for word LICENSE's")


if __name__ == "__main__":
    checks = {"install": install, "layout": layout, "desktop-entry": desktop_entry, "metainfo": metainfo, "icon": icon,
              "manual": manual, "licence": licence}
    checks[sys.argv[1]](*sys.argv[2:])
    print("%s: as a desktop expects" % sys.argv[1])
