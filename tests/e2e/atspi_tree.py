"""Prints what a screen reader learns of the running editor through AT-SPI: the window, each
control in the order it is exposed with its role, name and label relations, and then the control
that has the focus after each press of Tab (pressed with xdotool).
Usage: /usr/bin/python3 atspi_tree.py APPLICATION_NAME TABS"""
import subprocess
import sys
import time

import pyatspi

RELATIONS = {
    pyatspi.RELATION_LABELLED_BY: "labelled-by",
    pyatspi.RELATION_LABEL_FOR: "label-for",
}


def application(name):
    for _ in range(300):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    sys.exit(f"no application {name!r} on the accessibility bus")


def described(accessible):
    words = [accessible.getRoleName(), repr(accessible.name)]
    for relation in accessible.getRelationSet():
        kind = RELATIONS.get(relation.getRelationType())
        if kind:
            targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
            words.append(f"{kind} " + ",".join(repr(t.name) for t in targets))
    return " ".join(words)


def focused(window):
    for child in window:
        if child.getState().contains(pyatspi.STATE_FOCUSED):
            return child
    return None


def main():
    name, tabs = sys.argv[1], int(sys.argv[2])
    window = application(name)[0]
    print("window", described(window))
    for child in window:
        print("control", described(child))
    for _ in range(tabs):
        now = None
        for _ in range(50):
            now = focused(window)
            if now is not None:
                break
            time.sleep(0.1)
        print("focus", described(now) if now is not None else "none")
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        time.sleep(0.3)


main()
