# Walks the program's accessible tree over AT-SPI, as a screen reader does, and checks the
# roles, names and states of each window's controls and the events it hears as keys are pressed. Run by accessibility_test.sh with the
# window to check as its argument; exits non-zero naming every mismatch.
import subprocess
import sys
import time

import pyatspi

failures = []


# Only a program that hangs takes this long to show what the walk waits for, on any load.
HANG_GUARD = 120


def polls():
    """Rounds of a poll every 0.1 s until the hang guard is over."""
    deadline = time.monotonic() + HANG_GUARD
    while time.monotonic() < deadline:
        yield


def app():
    for _ in polls():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "muralo":
                return a
        time.sleep(0.1)
    sys.exit("the program is not on the accessibility bus")


def window(title):
    for _ in polls():
        a = app()
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            if w is not None and w.name == title and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        time.sleep(0.1)
    sys.exit("no window %r on the accessibility bus" % title)


def walk(node, path, found):
    """Every descendant, by (role, name); a null child is a failure."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            failures.append("null child %d of %s" % (i, path))
            continue
        found.setdefault((child.getRoleName(), child.name), []).append(child)
        walk(child, path + "/" + child.name, found)
    return found


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def expect(found, role, name, having=(), lacking=()):
    nodes = found.get((role, name))
    if not nodes:
        failures.append("no %s named %r" % (role, name))
        return
    s = states(nodes[0])
    for state in having:
        if state not in s:
            failures.append("%s %r is not %s (%s)" % (role, name, state, sorted(s)))
    for state in lacking:
        if state in s:
            failures.append("%s %r is %s" % (role, name, state))


def expect_labelled(found, role, label):
    for node in [n for (r, _), nodes in found.items() if r == role for n in nodes]:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                if any(relation.getTarget(i).name == label for i in range(relation.getNTargets())):
                    return
    failures.append("no %s labelled by %r" % (role, label))


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True)
    time.sleep(0.4)


def check_main():
    w = window("ＭＵＲＡＬＯ")
    if w.getRoleName() != "frame":
        failures.append("the main window is a %s" % w.getRoleName())
    found = walk(w, "ＭＵＲＡＬＯ", {})
    for caption in ("参照", "ｽﾗｲﾄﾞｼｮｰ", "終了"):
        expect(found, "push button", caption, having=("enabled", "focusable"), lacking=("is default",))
    expect(found, "push button", "参照", having=("focused",))
    for n in (1, 2, 3):
        expect(found, "radio button", "P%d.BMP" % n, having=("enabled",), lacking=("checked",))
        expect(found, "image", "P%d.BMP %d/ 3" % (n, n))
        expect(found, "label", " %d/ 3" % n)
    expect(found, "scroll bar", " 1- 3/ 3")
    for caption in ("操作(K)", "ｵﾌﾟｼｮﾝ(O)", "ﾍﾙﾌﾟ(H)", "参照(B)...", "ｽﾗｲﾄﾞｼｮｰ(S)", "終了(X)",
                    "環境設定(E)...", "ﾊﾞｰｼﾞｮﾝ情報(A)..."):
        expect(found, "menu item", caption)
    # Tab enters the group, the arrow keys turn the next button on.
    key("Tab", "Tab")
    found = walk(window("ＭＵＲＡＬＯ"), "ＭＵＲＡＬＯ", {})
    expect(found, "radio button", "P1.BMP", having=("focused",))
    key("Right")
    found = walk(window("ＭＵＲＡＬＯ"), "ＭＵＲＡＬＯ", {})
    expect(found, "radio button", "P2.BMP", having=("focused", "checked"))
    expect(found, "radio button", "P1.BMP", lacking=("checked",))


def heard(keys, *kinds):
    """The events of these kinds that a screen reader hears while the keys are pressed, as
    (kind, role, name, detail1)."""
    from gi.repository import GLib

    events = []

    def on_event(event):
        source = event.source
        events.append((event.type, source.getRoleName() if source else None,
                       source.name if source else None, event.detail1))

    def press():
        subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), check=True)
        GLib.timeout_add(800, stop)
        return False

    def stop():
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, *kinds)
    GLib.timeout_add(200, press)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, *kinds)
    return events


def check_announced(events, kind, role, name, detail1=None):
    for event in events:
        if event[0].startswith(kind) and event[1] == role and event[2] == name and (
                detail1 is None or event[3] == detail1):
            return
    failures.append("no %s of the %s %r was heard: %s" % (kind, role, name, events))


def check_dialog(title, keys, checks, close, labelled=()):
    key(*keys[:1])
    key(*keys[1:])
    w = window(title)
    if w.getRoleName() != "dialog":
        failures.append("%s is a %s" % (title, w.getRoleName()))
    found = walk(w, title, {})
    for role, name, having in checks:
        expect(found, role, name, having=having)
    for role, label in labelled:
        expect_labelled(found, role, label)
    if close:
        key(close)


def check_dialogs():
    check_dialog("環境設定", ["alt+o", "e"], [
        ("push button", "OK", ("focused",)), ("push button", "ｷｬﾝｾﾙ", ()),
        ("radio button", "3 ", ()), ("radio button", "9 ", ("checked",)),
        ("radio button", "24 ", ()), ("scroll bar", "ｽﾗｲﾄﾞｼｮｰ表示間隔", ()),
        ("check box", "ﾗﾝﾀﾞﾑに表示 ", ()), ("check box", "画像の縦横比を保って表示 ", ()),
        ("panel", "表示するｲﾒｰｼﾞ数", ()), ("label", "ｽﾗｲﾄﾞｼｮｰ表示間隔 ", ()),
        ("combo box", "中央に表示", ())], None, [("combo box", "壁紙の配置(P):")])
    # From OK the third Tab reaches the interval's scroll bar, whose Right moves it by one.
    key("Tab", "Tab")
    events = heard(["Tab", "Right"], "object:state-changed:focused",
                   "object:property-change:accessible-value")
    check_announced(events, "object:state-changed:focused", "scroll bar", "ｽﾗｲﾄﾞｼｮｰ表示間隔", 1)
    check_announced(events, "object:property-change:accessible-value", "scroll bar",
                    "ｽﾗｲﾄﾞｼｮｰ表示間隔")
    key("Escape")
    check_dialog("ＭＵＲＡＬＯについて", ["alt+h", "a"], [
        ("push button", "OK", ("focused",)), ("image", "ＭＵＲＡＬＯ", ()),
        ("separator", "", ()), ("label", "Version 1.04 ", ())], "Return")
    check_dialog("参照ディレクトリの指定", ["alt+k", "b"], [
        ("push button", "OK", ("focused",)), ("list", "ディレクトリ(D):", ()),
        ("combo box", "ビットマップ (*.bmp)", ()), ("label", "ディレクトリ(D):", ())],
        "Escape", [("combo box", "ドライブ(V):"), ("combo box", "ファイルの種類(T):")])


def check_message():
    a = app()
    for i in range(a.childCount):
        w = a.getChildAtIndex(i)
        if w is not None and w.getRoleName() == "alert" and w.name == "エラー":
            found = walk(w, "エラー", {})
            expect(found, "push button", "OK", having=("is default", "focused"))
            return
    failures.append("no alert named エラー")


if sys.argv[1] == "main":
    check_main()
    check_dialogs()
else:
    check_message()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
