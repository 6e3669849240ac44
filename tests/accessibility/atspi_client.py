#!/usr/bin/python3
"""What a screen reader sees of a running program, read from the accessibility bus (AT-SPI).

Prints one JSON document on stdout; exit status 0 when the program was found and the command did
its work, 1 otherwise (the reason on stderr). Commands:
  tree PID                 the program's windows and their controls (roles, names, states, extents),
                           the web page's documents summarised (role, name, text)
  page PID TEXT            waits until a document of the program contains TEXT; its text
  focus PID NAME KEY...    gives the focus to the button named NAME, then for each KEY (xdotool key
                           names, e.g. Tab, shift+Tab) presses it and reports the object that has
                           the focus afterwards
  press PID NAME TEXT      presses the button named NAME as a screen reader does and waits for a
                           change of an accessible name to one containing TEXT; the change seen
  follow PID NAME TEXT     clicks the page's link named NAME where the bus places it and waits
                           for a new window of the program whose document contains TEXT; that
                           window
  roles ROLE...            the names this AT-SPI library gives the roles (Atspi.Role members, e.g.
                           PUSH_BUTTON), as "role" in the other commands' output reads them: they
                           differ between versions ("push button" became "button")
Each wait has a limit that fits what it waits for (the program on the bus, a page, a key's focus);
--timeout SECONDS sets one limit for all of them instead. A program that exits or leaves the bus
while it is waited for fails at once, with that reason.
"""
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Seconds each kind of wait may take on a busy machine.
ON_BUS = 20.0     # the program's first window on the bus, from its start
CONTROL = 10.0    # a control of a window that is already there
PAGE = 30.0       # a page loaded and its text exposed, or a new window with its page
FOCUS = 10.0      # the focus after a key
EVENT = 20.0      # a name change after a button was pressed (a page load)
OVERRIDE = None   # --timeout: one limit for every wait
CACHED = []  # applications whose objects are read
WATCHED = []  # (pid, application) whose presence every wait checks


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def limit(seconds):
    return OVERRIDE if OVERRIDE is not None else seconds


def registered(pid):
    """The program's application object on the bus, once it has a window there; or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
            return app
    return None


def check_watched(what):
    """Fails at once when a watched program has exited or left the bus: nothing would come."""
    for pid, _ in WATCHED:
        if not os.path.exists("/proc/%d" % pid):
            fail("the program (pid %d) exited while waiting for %s" % (pid, what))
        if registered(pid) is None:
            fail("the program (pid %d) left the accessibility bus while waiting for %s" % (pid, what))


def wait_for(predicate, what, seconds, required=True):
    """Polls predicate until it returns something true; its value. After the limit: fails, or None
    when not required."""
    deadline = time.monotonic() + limit(seconds)
    while True:
        # What the library keeps of the program's objects is brought up to date by events that
        # only a main loop receives: every look asks the program itself.
        while GLib.MainContext.default().iteration(False):
            pass
        for app in list(CACHED):
            app.clear_cache()
        try:
            value = predicate()
        except GLib.Error:
            value = None  # an object went away while it was read: ask again
        if value:
            return value
        check_watched(what)
        if time.monotonic() > deadline:
            if not required:
                return None
            fail("timed out waiting for " + what)
        time.sleep(0.1)


def application(pid):
    def find():
        if not os.path.exists("/proc/%d" % pid):
            fail("the program (pid %d) is not running" % pid)
        return registered(pid)
    app = wait_for(find, "the program (pid %d) on the accessibility bus" % pid, ON_BUS)
    CACHED.append(app)
    WATCHED.append((pid, app))
    return app


def children(obj):
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child is not None:  # gone while it was read
            yield child


def states(obj):
    state_set = obj.get_state_set()
    return sorted(Atspi.StateType(s).value_nick for s in state_set.get_states())


def text_of(obj):
    if "Text" not in obj.get_interfaces():
        return ""
    # Children of a text object stand in its text as object replacement characters.
    return Atspi.Text.get_text(obj, 0, Atspi.Text.get_character_count(obj)).replace("\ufffc", " ")


def document_text(obj, depth=0):
    """The text a screen reader reads in a document, in order."""
    if depth > 60:
        return ""
    # The engine gives a run of text as an object named by it, or as a text object.
    parts = [text_of(obj) or (obj.get_name() or "" if obj.get_child_count() == 0 else "")]
    for child in children(obj):
        parts.append(document_text(child, depth + 1))
    return " ".join(p for p in parts if p.strip())


def describe(obj):
    extents = obj.get_extents(Atspi.CoordType.SCREEN)
    return {
        "role": obj.get_role_name(),
        "name": obj.get_name() or "",
        "description": obj.get_description() or "",
        "states": states(obj),
        "extents": [extents.x, extents.y, extents.width, extents.height],
    }


def node(obj, depth=0):
    entry = describe(obj)
    if obj.get_role() == Atspi.Role.DOCUMENT_WEB:
        entry["text"] = document_text(obj)
        return entry  # the page's own tree is the engine's, summarised by its text
    entry["children"] = [node(child, depth + 1) for child in children(obj)] if depth < 30 else []
    return entry


def documents(obj, found, depth=0):
    if depth > 30:
        return found
    if obj.get_role() == Atspi.Role.DOCUMENT_WEB:
        found.append(obj)
        return found
    for child in children(obj):
        documents(child, found, depth + 1)
    return found


def focused_under(obj, pages, depth=0):
    """The deepest showing object under obj that has the focus, or None. pages: whether to look
    into documents."""
    if depth > 60:
        return None
    state_set = obj.get_state_set()
    if not state_set.contains(Atspi.StateType.SHOWING) and obj.get_role() != Atspi.Role.APPLICATION:
        return None
    if obj.get_role() == Atspi.Role.DOCUMENT_WEB and not pages:
        return None
    for child in children(obj):
        inner = focused_under(child, pages, depth + 1)
        if inner is not None:
            return inner
    return obj if state_set.contains(Atspi.StateType.FOCUSED) else None


def focused(app):
    """The object with the keyboard focus: a control of the program's own, or when the web view
    has it, the page's focused element (a page keeps that while the focus is elsewhere)."""
    own = focused_under(app, False)
    if own is not None and not documents(own, []):
        return own
    # The web view has it: the page's focused element, or the page itself.
    return focused_under(own or app, True) or own


def in_document(obj):
    while obj is not None:
        if obj.get_role() == Atspi.Role.DOCUMENT_WEB:
            return True
        obj = obj.get_parent()
    return False


def focus_entry(obj):
    entry = describe(obj)
    entry["inPage"] = in_document(obj)
    del entry["states"]
    return entry


def command_tree(pid):
    app = application(pid)
    print(json.dumps(node(app), ensure_ascii=False))


def command_page(pid, expected):
    app = application(pid)

    def find():
        for document in documents(app, []):
            text = document_text(document)
            if expected in text:
                return {"name": document.get_name() or "", "text": text}
        return None
    print(json.dumps(wait_for(find, "a document containing " + repr(expected), PAGE), ensure_ascii=False))


def settled(app, now):
    """The focused object once two looks a moment apart agree."""
    for _ in range(int(limit(FOCUS) / 0.25)):
        time.sleep(0.25)
        again = wait_for(lambda: focused(app), "the focus", FOCUS)
        if json.dumps(focus_entry(again)) == json.dumps(focus_entry(now)):
            return again
        now = again
    fail("the focus never settled")


def bring_to_front(pid):
    """The program's window comes to the front as a screen reader's focus command brings it."""
    subprocess.run(["xdotool", "search", "--pid", str(pid), "--onlyvisible", "--name", ".",
                    "windowfocus"], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def command_focus(pid, start, keys):
    app = application(pid)
    button = wait_for(lambda: find_named(app, start), "a button named " + repr(start), CONTROL)
    bring_to_front(pid)
    Atspi.Component.grab_focus(button)
    wait_for(lambda: (focused(app) or app).get_name() == start, "the focus on " + repr(start), FOCUS)
    steps = []
    for key in keys:
        before = focused(app)
        before_key = None if before is None else json.dumps(focus_entry(before))
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)

        def moved():
            now = focused(app)
            if now is None:
                return None
            return now if json.dumps(focus_entry(now)) != before_key else None
        now = wait_for(moved, "the focus to move on " + key, FOCUS, required=False)
        if now is not None:
            # Entering a page, the engine focuses the document on its way to its first element.
            now = settled(app, now)
        if now is None:
            # What was seen so far tells where the focus got stuck.
            print(json.dumps(steps, ensure_ascii=False))
            fail("the focus did not move on %s (step %d) from %s" % (key, len(steps) + 1, before_key))
        entry = focus_entry(now)
        entry["key"] = key
        steps.append(entry)
    print(json.dumps(steps, ensure_ascii=False))


def find_first(obj, matches, depth=0):
    """The first object under obj, depth first, that matches; or None."""
    if matches(obj):
        return obj
    if depth > 60:
        return None
    for child in children(obj):
        hit = find_first(child, matches, depth + 1)
        if hit is not None:
            return hit
    return None


def find_named(obj, name):
    return find_first(obj, lambda o: o.get_name() == name and o.get_role() == Atspi.Role.PUSH_BUTTON)


def command_press(pid, name, expected):
    app = application(pid)
    button = wait_for(lambda: find_named(app, name), "a button named " + repr(name), CONTROL)
    seen = []
    loop = GLib.MainLoop()

    def on_event(event):
        try:
            if event.source.get_process_id() != pid:
                return
            value = event.source.get_name() or ""
            seen.append({"role": event.source.get_role_name(), "name": value,
                         "description": event.source.get_description() or ""})
            if expected in value:
                loop.quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:property-change:accessible-name")
    action = button.get_action_iface()
    if action is None:
        fail("the button has no action")
    lost = []

    def still_there():
        if not os.path.exists("/proc/%d" % pid):
            lost.append("exited")
        elif registered(pid) is None:
            lost.append("left the accessibility bus")
        else:
            return True
        loop.quit()
        return False

    action.do_action(0)
    GLib.timeout_add(int(limit(EVENT) * 1000), loop.quit)
    GLib.timeout_add(500, still_there)
    loop.run()
    listener.deregister("object:property-change:accessible-name")
    if lost:
        fail("the program (pid %d) %s while waiting for a name change to %r" % (pid, lost[0], expected))
    if not seen or expected not in seen[-1]["name"]:
        fail("no name change to %r; seen: %s" % (expected, json.dumps(seen, ensure_ascii=False)))
    print(json.dumps(seen[-1], ensure_ascii=False))


def find_link(obj, name):
    return find_first(obj, lambda o: o.get_role() == Atspi.Role.LINK and (o.get_name() or "").strip() == name)


def command_follow(pid, name, expected):
    app = application(pid)
    before = {window.get_name() for window in children(app)}
    link = wait_for(lambda: find_link(app, name), "a link named " + repr(name), PAGE)
    # The engine offers no action on a link but its focus, which does not take the keyboard
    # focus into the page: the link is clicked where the bus says it is.
    bring_to_front(pid)
    extents = link.get_extents(Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)

    def opened():
        for window in children(app):
            if window.get_name() in before:
                continue
            if any(expected in document_text(d) for d in documents(window, [])):
                return window
        return None
    window = wait_for(opened, "a new window", PAGE, required=False)
    if window is None:
        seen = [(w.get_role_name(), w.get_name()) for w in children(app)]
        fail("no new window showing %r; the program's windows: %s" % (expected, json.dumps(seen, ensure_ascii=False)))
    print(json.dumps(node(window), ensure_ascii=False))


def command_roles(names):
    roles = {}
    for name in names:
        role = getattr(Atspi.Role, name, None)
        if role is None:
            fail("no role %r in this AT-SPI library" % name)
        roles[name] = Atspi.role_get_name(role)
    print(json.dumps(roles))


def main(argv):
    global OVERRIDE
    args = list(argv)
    if "--timeout" in args:
        at = args.index("--timeout")
        OVERRIDE = float(args[at + 1])
        del args[at:at + 2]
    if len(args) < 2:
        fail(__doc__)
    if args[0] == "roles":
        command_roles(args[1:])
        return
    Atspi.init()
    command, pid = args[0], int(args[1])
    if command == "tree":
        command_tree(pid)
    elif command == "page" and len(args) == 3:
        command_page(pid, args[2])
    elif command == "focus" and len(args) >= 4:
        command_focus(pid, args[2], args[3:])
    elif command == "press" and len(args) == 4:
        command_press(pid, args[2], args[3])
    elif command == "follow" and len(args) == 4:
        command_follow(pid, args[2], args[3])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
