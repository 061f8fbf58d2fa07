"""The real Tarvenna on the virtual display, driven from outside as a
desktop would: start it, find its window, close the window, and see how
the process ended and what it said on the way."""

import re
import subprocess
import sys
import tempfile
import time

# What GLib prints for a warning or a critical of the program's own
# process, or what its error report prints; either fails a test. The web
# content processes are WebKit's and speak for themselves.
GLIB_COMPLAINT = re.compile(
    r"^(?:\*\* )?\(org\.tarvenna\.Tarvenna:\d+\): (?:[\w-]+-)?(?:WARNING|CRITICAL|ERROR) \*\*|^tarvenna: ", re.MULTILINE)


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, done, deadline=20.0, step=0.1, required=True):
    """Polls done() until it gives something true; after the deadline fails,
    or gives None when the wait is not required."""
    end = time.monotonic() + deadline
    while True:
        value = done()
        if value:
            return value
        if time.monotonic() > end:
            if not required:
                return None
            fail("gave up waiting for " + what)
        time.sleep(step)


def windows():
    """(window id, pid, title) of every managed window on the display."""
    listing = subprocess.run(["wmctrl", "-lp"], capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        parts = line.split(None, 4)
        if len(parts) >= 4:
            found.append((parts[0], int(parts[2]), parts[4] if len(parts) > 4 else ""))
    return found


class Program:
    def __init__(self, binary, env=None):
        self._log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([binary], stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, env=env)

    def window(self):
        """The id of its window once the start page's name is in the caption."""
        def loaded():
            if self.process.poll() is not None:
                fail("tarvenna ended before showing its window:\n" + self.output())
            for wid, pid, title in windows():
                if pid == self.process.pid and title.endswith(" - Tarvenna"):
                    return wid
            return None
        return wait_for("the window of tarvenna", loaded)

    def close(self, window_id):
        """Closes the window as its close button would; gives the exit status."""
        subprocess.run(["wmctrl", "-ic", window_id], check=True)
        try:
            return self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("tarvenna did not end when its last window was closed")

    def output(self):
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")

    def check_quiet(self):
        """GLib's warnings and criticals count as failures."""
        text = self.output()
        if GLIB_COMPLAINT.search(text):
            fail("tarvenna complained:\n" + text)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if exc[0] is not None:
            sys.stderr.write(self.output())


def window_class(window_id):
    """The class half of the window's WM_CLASS, by which desktops match it
    to its launcher's StartupWMClass."""
    out = subprocess.run(["xprop", "-id", window_id, "WM_CLASS"], capture_output=True, text=True).stdout
    names = re.findall(r'"([^"]*)"', out)
    return names[1] if len(names) == 2 else None


def startup_wm_class(desktop_entry):
    with open(desktop_entry, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("StartupWMClass="):
                return line.strip().partition("=")[2]
    return None


def run_and_close(binary, desktop_entry=None):
    """Starts binary, sees its window, closes it; the process must end with 0.
    With a desktop entry, the window must be the one its launcher expects."""
    with Program(binary) as program:
        wid = program.window()
        if desktop_entry and window_class(wid) != startup_wm_class(desktop_entry):
            fail("the window's class is %r, its launcher expects %r" %
                 (window_class(wid), startup_wm_class(desktop_entry)))
        status = program.close(wid)
        if status != 0:
            fail("tarvenna ended with status %d:\n%s" % (status, program.output()))
        program.check_quiet()
    print("%s showed its window %s and ended with 0 when it was closed" % (binary, wid))


if __name__ == "__main__":
    run_and_close(*sys.argv[1:3])
