"""What a screen reader meets in Tarvenna's window: every control's role,
name and value over AT-SPI, and the order in which Tab visits them.

Run under dbus-run-session, so that the session bus, the accessibility bus
it starts and everything on them belong to this test alone:
    accessibility_test.py TARVENNA_BINARY
"""

import http.server
import os
import subprocess
import sys
import threading

import pyatspi

from program import Program, fail, wait_for

R = pyatspi

BUTTONS = ["后退", "前进", "刷新", "停止", "主页"]
GO = "转到"
ADDRESS = "地址"
PROGRESS = "下载进度"
DOWNLOADED = "下载完成"
LINKS_PAGE = b"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Links</title></head>
<body><p><a href="/one">one</a> <a href="/two">two</a></p></body></html>"""


class Pages(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(LINKS_PAGE)))
        self.end_headers()
        self.wfile.write(LINKS_PAGE)

    def log_message(self, *args):
        pass


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def has_state(accessible, state):
    return accessible.getState().contains(state)


def find(accessible, predicate):
    return pyatspi.findDescendant(accessible, predicate)


def describe(accessible):
    if accessible is None:
        return "nothing"
    return "%s %r" % (accessible.getRoleName(), accessible.name)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def in_page(accessible):
    """Whether it lies inside the browser area (the page's own tree)."""
    while accessible is not None:
        if accessible.getRole() == R.ROLE_SCROLL_PANE:
            return True
        if accessible.getRole() == R.ROLE_FRAME:
            return False
        accessible = accessible.parent
    return False


def focused(surface):
    """What has the keyboard focus: one of the window's own controls or,
    failing that, the deepest focused thing in the page. (A page keeps its
    focused link when the focus leaves the browser area, as browsers do.)"""
    found = None
    for accessible in pyatspi.findAllDescendants(surface, lambda a: has_state(a, R.STATE_FOCUSED)):
        if not in_page(accessible):
            return accessible
        found = accessible
    return found


def application_of(pid):
    for application in children(pyatspi.Registry.getDesktop(0)):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def check(condition, message):
    if not condition:
        fail(message)


def main(binary):
    server = http.server.HTTPServer(("127.0.0.1", 0), Pages)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    links_address = "127.0.0.1:%d/links" % server.server_port

    env = dict(os.environ)
    # The other tests keep GTK off the accessibility bus; here it must be on it.
    env.pop("NO_AT_BRIDGE", None)
    with Program(binary, env) as program:
        wid = program.window()
        application = wait_for("tarvenna on the accessibility bus", lambda: application_of(program.process.pid))
        frame = wait_for("the window's frame", lambda: find(application, lambda a: a.getRole() == R.ROLE_FRAME))
        # The controls lie on one surface, the frame's only child.
        surface = children(frame)[0]
        wait_for("the status bar to say the start page has loaded",
                 lambda: find(surface, lambda a: a.getRole() == R.ROLE_STATUS_BAR and a.name == DOWNLOADED))
        controls = children(surface)
        check(len(controls) == 10, "the surface holds %s" % [describe(c) for c in controls])
        back, go, status = controls[0], controls[6], controls[8]

        # Picture buttons and Go: focusable push buttons named by their text.
        for control, name in zip(controls[0:5] + [go], BUTTONS + [GO]):
            check(control.getRole() == R.ROLE_PUSH_BUTTON and control.name == name,
                  "expected push button %r, found %s" % (name, describe(control)))
            check(has_state(control, R.STATE_FOCUSABLE), "%s cannot take the focus" % describe(control))

        # The address box: an editable text, the box and its text named by
        # what they are for.
        combo = controls[5]
        check(combo.getRole() == R.ROLE_COMBO_BOX and combo.name == ADDRESS,
              "expected the address box %r, found %s" % (ADDRESS, describe(combo)))
        address = find(combo, lambda a: a.getRole() == R.ROLE_TEXT)
        check(address is not None and has_state(address, R.STATE_EDITABLE), "the address box has no editable text")
        check(address.name == ADDRESS, "the address box's text is %s, not named %r" % (describe(address), ADDRESS))

        # The browser area: the page as a document, named by its title, whose
        # address the address box holds.
        def document():
            return find(controls[7], lambda a: a.getRole() == R.ROLE_DOCUMENT_WEB)

        def check_page():
            page = document()
            check(page is not None, "the browser area shows no document")
            check(frame.name == page.name + " - Tarvenna",
                  "the document is named %r under the caption %r" % (page.name, frame.name))
            uri = page.queryDocument().getAttributeValue("URI")
            check(text_of(address) == uri, "the address box says %r for the page %r" % (text_of(address), uri))
            return page

        check_page()

        # The status bar names itself by its text, which a label shows.
        check(status.getRole() == R.ROLE_STATUS_BAR and status.name == DOWNLOADED,
              "expected the status bar saying %r, found %s" % (DOWNLOADED, describe(status)))
        label = find(status, lambda a: a.getRole() == R.ROLE_LABEL and has_state(a, R.STATE_SHOWING))
        check(label is not None and text_of(label) == DOWNLOADED, "the status bar shows %s" % describe(label))

        # The progress bar: full once the page has loaded.
        bar = find(controls[9], lambda a: a.getRole() == R.ROLE_PROGRESS_BAR)
        check(bar is not None and bar.name == PROGRESS,
              "expected the progress bar %r, found %s" % (PROGRESS, describe(bar or controls[9])))
        value = bar.queryValue()
        check(value.minimumValue == 0 and value.currentValue == value.maximumValue > 0,
              "the progress bar holds %s of %s..%s" % (value.currentValue, value.minimumValue, value.maximumValue))

        # Tab from the first button visits the controls in the window's order.
        def press(key, expected):
            subprocess.run(["xdotool", "key", key], check=True)
            wait_for("%s to reach %s (the focus is on %s)" % (key, describe(expected), describe(focused(surface))),
                     lambda: focused(surface) == expected, deadline=10)

        def enter_page(key, leaving, link):
            """The page takes the focus a moment after the browser area does,
            and a key that comes before it may only focus the page itself; the
            focus stays in the page until it reaches the link."""
            subprocess.run(["xdotool", "key", key], check=True)
            wait_for("%s to take the focus into the browser area" % key,
                     lambda: not has_state(leaving, R.STATE_FOCUSED), deadline=10)
            for attempt in range(3):
                now = focused(surface)
                check(now is None or in_page(now), "%s into the page went to %s" % (key, describe(now)))
                if now == link:
                    return
                subprocess.run(["xdotool", "key", key], check=True)
                wait_for("the link", lambda: focused(surface) == link, deadline=3, required=False)
            check(focused(surface) == link, "%s in the page reached %s, not %s" % (key, describe(focused(surface)), describe(link)))

        subprocess.run(["wmctrl", "-ia", wid], check=True)
        wait_for("the first button to have the focus", lambda: focused(surface) == back)
        for expected in controls[1:5] + [address]:
            press("Tab", expected)

        # The user types an address and goes there: what is typed reads back,
        # and the document and the address box follow the new page.
        subprocess.run(["xdotool", "type", links_address], check=True)
        wait_for("the address box to read back the typed text (it says %r)" % text_of(address),
                 lambda: text_of(address) == links_address, deadline=10)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for("the page with links", lambda: document() is not None and document().name == "Links")
        wait_for("the status bar to say the page has loaded", lambda: status.name == DOWNLOADED)
        page = check_page()
        links = pyatspi.findAllDescendants(page, lambda a: a.getRole() == R.ROLE_LINK)
        check([link.name for link in links] == ["one", "two"], "the page's links are %s" % [describe(l) for l in links])

        # Go, then the browser area, then the page's links; from the last
        # link Tab comes round to the first button, passing over the progress
        # bar and the status bar, which take no focus.
        check(focused(surface) == address, "the address box lost the focus to %s" % describe(focused(surface)))
        press("Tab", go)
        enter_page("Tab", go, links[0])
        press("Tab", links[1])
        press("Tab", back)
        # And back again: into the page at its last link, out of it at Go.
        enter_page("shift+Tab", back, links[1])
        press("shift+Tab", links[0])
        press("shift+Tab", go)

        status_code = program.close(wid)
        check(status_code == 0, "tarvenna ended with %d" % status_code)
        program.check_quiet()
    server.shutdown()
    print("roles, names, values and the Tab order are as a screen reader needs them")


if __name__ == "__main__":
    main(sys.argv[1])
