#!/usr/bin/python3
"""What a screen reader reads: the app runs under Xvfb with its own session
bus and AT-SPI bus, and pyatspi walks the accessibility tree it exposes.

The bus asks for accessibility the way an assistive technology does
(org.a11y.Status IsEnabled), so the app must turn its bridge on by itself.
Checked: the window, the four tabs, the note field, the notes list with a
card per note, the main buttons, the page shown in the browser tab (the web
content is exposed too), and that no control on show that takes focus lacks
a name, on the browser tab and on the notes tab.

Usage: atspi_tree.py KESTROVA_APP KESTROVA_CLI
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, no D-Bus, no AT-SPI bus
launcher or no pyatspi here, or a bus that does not come up).
"""
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TIMEOUT_S = 40


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


class Children:
    """The processes this check starts, each in a session of its own, so that
    ending one ends what it started (the launcher's bus and registry)."""

    def __init__(self):
        self.running = []

    def start(self, args, env, **kw):
        p = subprocess.Popen(args, env=env, start_new_session=True, **kw)
        self.running.append(p)
        return p

    def end_all(self):
        for p in reversed(self.running):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(p.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    p.wait(timeout=3)
                    break
                except subprocess.TimeoutExpired:
                    continue


def read_line(fd, seconds):
    """One line written by a child to the pipe `fd`, or None in time."""
    import select
    data = b""
    end = time.monotonic() + seconds
    while not data.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 256)
        if not chunk:
            return None
        data += chunk
    return data.decode().strip()


def start_display(children, env):
    """An Xvfb of its own on a display number no other server holds: a
    server that finds its number taken ends at once, and the next is tried."""
    for number in range(180, 240):
        if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
            continue
        r, w = os.pipe()
        server = children.start(["Xvfb", ":%d" % number, "-displayfd", str(w), "-screen", "0", "1280x900x24",
                                 "-nolisten", "tcp"],
                                env, pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        ready = read_line(r, 15)
        os.close(r)
        if ready and server.poll() is None:
            return ":%d" % number
    return None


def start_session_bus(children, env):
    r, w = os.pipe()
    children.start(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % w],
                   env, pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    address = read_line(r, 15)
    os.close(r)
    return address


def ask_for_accessibility(address):
    """Waits for the AT-SPI bus launcher on the session bus and sets
    org.a11y.Status IsEnabled, as an assistive technology does."""
    from gi.repository import Gio, GLib
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    end = time.monotonic() + 15
    while time.monotonic() < end:
        owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
        if owned:
            bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                          None, Gio.DBusCallFlags.NONE, 2000, None)
            return True
        time.sleep(0.1)
    return False


PAGE = ("<!DOCTYPE html><html lang=de><head><meta charset=utf-8><title>Testseite</title></head>"
        "<body><h1>Ein Turmfalke am Fenster</h1><p>Der Falke r\u00fcttelt \u00fcber dem Feld.</p></body></html>")


def serve_page():
    """A page of our own on a free loopback port, served from a thread."""
    import http.server
    import threading

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = PAGE.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    server.address = "http://127.0.0.1:%d/falke" % server.server_address[1]
    return server


def walk(node, visit, depth=0):
    if node is None or depth > 40:
        return
    visit(node, depth)
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, visit, depth + 1)


def ancestors(node):
    found = []
    while node is not None and len(found) < 60:
        node = node.parent
        if node is not None:
            found.append(node)
    return found


def nodes_of(root):
    found = []
    walk(root, lambda n, d: found.append(n))
    return found


def has_state(pyatspi, node, state):
    return node.getState().contains(state)


def wait_for(what, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = what()
        if value:
            return value
        time.sleep(0.2)
    return None


def check_tree(pyatspi, app):
    faults = []
    everything = nodes_of(app)
    by_role = lambda role: [n for n in everything if n.getRoleName() == role]

    frames = by_role("frame")
    if not any("Kestrova" in f.name for f in frames):
        faults.append("no window named Kestrova: %s" % [f.name for f in frames])

    tabs = [t.name for t in by_role("page tab")]
    for wanted in ("Browser ..", ".. my Notes (local file)", ".. published, on Web.", "Notes + Comments"):
        if wanted not in tabs:
            faults.append("no tab named %r (tabs: %s)" % (wanted, tabs))

    notes = [n for n in by_role("text") if n.name == "Notiz"]
    if not notes or not has_state(pyatspi, notes[0], pyatspi.STATE_EDITABLE):
        faults.append("no editable note field named Notiz")

    lists = [n for n in by_role("list") if n.name == "Notizen"]
    if not lists:
        faults.append("no notes list named Notizen")
    else:
        cards = [c for c in nodes_of(lists[0])[1:] if c.getRoleName() == "list item"]
        named = [c for c in cards if "Gute Quelle" in c.name or "Zweite Notiz" in c.name]
        if len(named) < 2:
            faults.append("the notes list does not name its two cards: %s" % [c.name for c in cards])

    buttons = [b.name for b in by_role("push button")]
    for wanted in ("Save to my Notes", "Menü"):
        if wanted not in buttons:
            faults.append("no button named %r" % wanted)

    faults += unnamed_controls(pyatspi, everything)
    return faults, len(everything)


def unnamed_controls(pyatspi, nodes):
    """The controls on show that take focus but have no name. (Hidden ones,
    such as the message bar's action, get their text when they are shown.)"""
    faults = []
    for n in nodes:
        if (has_state(pyatspi, n, pyatspi.STATE_FOCUSABLE) and has_state(pyatspi, n, pyatspi.STATE_SHOWING)
                and not n.name.strip()):
            parent = n.parent.getRoleName() + " " + repr(n.parent.name) if n.parent else "-"
            faults.append("a focusable %s without a name (in %s)" % (n.getRoleName(), parent))
    return faults


def open_tab(pyatspi, app, name, shown):
    """Presses the tab `name` through its accessible action, as a screen
    reader user does, and waits until the node `shown` finds is on show."""
    tabs = [n for n in nodes_of(app) if n.getRoleName() == "page tab" and n.name == name]
    if not tabs:
        return None
    action = tabs[0].queryAction()
    if action.nActions < 1 or not action.doAction(0):
        return None
    return wait_for(lambda: next((n for n in nodes_of(app) if shown(n)
                                  and has_state(pyatspi, n, pyatspi.STATE_SHOWING)), None), 10)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    app_bin, cli_bin = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "dbus-daemon"):
        if not shutil.which(tool):
            skip(tool + " is not installed")
    if not os.access(LAUNCHER, os.X_OK):
        skip("at-spi2-core (at-spi-bus-launcher) is not installed")
    if importlib.util.find_spec("pyatspi") is None or importlib.util.find_spec("gi") is None:
        skip("python3-pyatspi is not installed")

    children = Children()
    home = tempfile.mkdtemp(prefix="kestrova-atspi-")
    try:
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                            "QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY")}
        env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
                   XDG_RUNTIME_DIR=home, LANG="C.UTF-8", LANGUAGE="")
        display = start_display(children, env)
        if not display:
            skip("Xvfb did not start")
        address = start_session_bus(children, env)
        if not address:
            skip("no D-Bus session bus could be started")
        env.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address)
        children.start([LAUNCHER, "--launch-immediately"], env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if not ask_for_accessibility(address):
            skip("the AT-SPI bus did not come up")

        # Two notes in the file the app opens by default.
        notes = os.path.join(home, "Documents", "kestrova.notelist.txt")
        os.makedirs(os.path.dirname(notes))
        for url, text in (("https://example.org/a", "Gute Quelle"), ("https://example.org/b", "Zweite Notiz")):
            subprocess.run([cli_bin, "add", notes, "--url", url, "--note-file", "-"], env=env, check=True,
                           input=text.encode(), stdout=subprocess.DEVNULL, timeout=60)

        app_env = dict(env, QT_QPA_PLATFORM="xcb", QTWEBENGINE_DISABLE_SANDBOX="1")
        page = serve_page()
        app_log = open(os.path.join(home, "app.log"), "wb")
        app = children.start([app_bin, page.address], app_env, stdout=app_log, stderr=subprocess.STDOUT)

        # pyatspi finds the bus through this process's environment.
        os.environ.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address)
        import pyatspi

        def kestrova():
            desktop = pyatspi.Registry.getDesktop(0)
            for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
                if a is not None and a.name == "kestrova":
                    lists = [n for n in nodes_of(a) if n.getRoleName() == "list" and n.name == "Notizen"]
                    if lists and any(c.getRoleName() == "list item" for c in nodes_of(lists[0])[1:]):
                        return a
            return None

        found = wait_for(kestrova, TIMEOUT_S)
        if app.poll() is not None:
            print("FAIL: the app ended with code %s; its last output:" % app.returncode)
            with open(os.path.join(home, "app.log"), "rb") as log:
                print(log.read()[-3000:].decode(errors="replace"))
            return 1
        if not found:
            print("FAIL: the app's accessibility tree with its notes did not appear within %d s" % TIMEOUT_S)
            return 1
        if os.environ.get("KESTROVA_ATSPI_DUMP"):
            walk(found, lambda n, d: print("  " * d + "%s %r %s" % (
                n.getRoleName(), n.name, [pyatspi.stateToString(s) for s in n.getState().getStates()])))
        faults, count = check_tree(pyatspi, found)
        # The page in the browser tab, read through the web view.
        heading = wait_for(lambda: next((n for n in nodes_of(found) if n.getRoleName() == "heading"
                                         and n.name == "Ein Turmfalke am Fenster"), None), TIMEOUT_S)
        if not heading:
            faults.append("the page's heading is not in the tree: the web content is not exposed")
        elif not any(a.getRoleName() == "document web" for a in ancestors(heading)):
            faults.append("the page's heading lies outside a web document")
        # The notes tab on show: its search field, list and buttons.
        if not open_tab(pyatspi, found, ".. my Notes (local file)",
                        lambda n: n.getRoleName() == "list" and n.name == "Notizen"):
            faults.append("the notes tab did not come into view through its tab's action")
        else:
            faults += ["notes tab: " + f for f in unnamed_controls(pyatspi, nodes_of(found))]
        for f in faults:
            print("FAIL: " + f)
        print("%d nodes read, %d faults" % (count, len(faults)))
        return 1 if faults else 0
    finally:
        children.end_all()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
