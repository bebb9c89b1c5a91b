"""Drives the program's window through AT-SPI, as a screen reader or a test robot would.

Usage: atspi_session.py EXPECTED_FIELDS_JSON NEW_DESCRIPTION

Waits for the window, checks that the fields and the record indicator show what EXPECTED_FIELDS
gives (accessible name -> text) and that the indicator says it takes a record's number, types a
character the archive lacks into "Descrizione" and checks that its description says so, types
NEW_DESCRIPTION there, presses "Fine", checks the question box and answers Yes. Prints what went
wrong and exits 1 on any failure.
"""

import json
import sys

from atspi_bus import application, wait_for

CAPTION = "Scadiario   by Valtrenza  "
STORE_TITLE = "Termina il programma"
YES = ("Yes", "Sì")  # Qt's own text, or its Italian translation
UNSTORABLE = "Carattere che l'archivio non ha: \u0151, sarà memorizzato come \"?\"."
# What "Record :" takes, told to a screen reader.
RECORD_HINT = "Scrivete il numero di un record e premete Invio per mostrarlo."


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def await_shown(find, what, seconds=30):
    found = wait_for(find, seconds)
    if not found:
        fail("no " + what + " after %d s" % seconds)
    return found


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def top_level(role, name):
    app = application("scadiario")
    if app is None:
        return None
    for child in app:
        if child is not None and child.getRoleName() == role and child.name == name:
            return child
    return None


def named(parent, role, names):
    for node in descendants(parent):
        if node.getRoleName() == role and node.name in names:
            return node
    return None


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def press(button):
    try:
        button.queryAction().doAction(0)
    except Exception:  # the press may open a modal box before the call has answered
        pass


def main():
    expected = json.loads(sys.argv[1])
    new_description = sys.argv[2]

    window = await_shown(lambda: top_level("frame", CAPTION), "window")
    # The record is on show once the indicator no longer holds its design text.
    record = await_shown(lambda: named(window, "text", ["Record"]), "record indicator")
    await_shown(lambda: text_of(record) != "Text5", "record shown")
    if record.description != RECORD_HINT:
        fail("Record is described as %r, expected %r" % (record.description, RECORD_HINT))
    for name, text in expected.items():
        field = named(window, "text", [name])
        if field is None:
            fail("no field named " + name)
        if text_of(field) != text:
            fail("%s shows %r, expected %r" % (name, text_of(field), text))

    description = named(window, "text", ["Descrizione"])
    description.queryEditableText().setTextContents("Bollo \u0151")
    await_shown(lambda: description.description.startswith(UNSTORABLE), "mark of \u0151")
    description.queryEditableText().setTextContents(new_description)
    await_shown(lambda: text_of(description) == new_description, "new description")

    press(named(window, "push button", ["Fine"]))
    box = await_shown(lambda: top_level("alert", STORE_TITLE), "question " + STORE_TITLE)
    await_shown(lambda: named(box, "label", ["Memorizzo i nuovi dati ? "]), "prompt")
    print("question box %dx%d" % box.queryComponent().getSize())
    yes = await_shown(lambda: named(box, "push button", YES), "Yes button")
    press(yes)


if __name__ == "__main__":
    main()
