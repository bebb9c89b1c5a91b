"""Prints what a screen reader learns of the running editor through AT-SPI: the window, each
control in the order it is exposed with its role, name and label relations, and then the control
that has the focus after each press of Tab (pressed with xdotool).
Usage: /usr/bin/python3 atspi_tree.py APPLICATION_NAME TABS"""
import subprocess
import sys
import time

import pyatspi

from atspi_bus import application, wait_for

RELATIONS = {
    pyatspi.RELATION_LABELLED_BY: "labelled-by",
    pyatspi.RELATION_LABEL_FOR: "label-for",
}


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
    app = wait_for(lambda: application(name), 30)
    if app is None:
        sys.exit(f"no application {name!r} on the accessibility bus")
    window = app[0]
    print("window", described(window))
    for child in window:
        print("control", described(child))
    for _ in range(tabs):
        now = wait_for(lambda: focused(window), 5)
        print("focus", described(now) if now is not None else "none")
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        time.sleep(0.3)


main()
