"""Drives the running editor with real key presses (xdotool) while Orca reads it, and checks what
Orca spoke, as its debug file gives it (the SPEECH OUTPUT lines), against named expectations.

Usage: orca_speech.py ORCA_LOG PHASE [SINCE]     (PHASE: ready, count, error, session)

SINCE is the number of utterances before the program started (count prints it): the first
step's expectations are looked for in what was spoken after them.

Each step presses its keys, waits until every utterance it expects has been spoken and Orca has
then been quiet for a moment, and checks how many times each was spoken. Prints each step's
utterances; prints what went wrong and exits 1 on the first failure.
"""
import re
import subprocess
import sys
import time

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?\[?\{", re.DOTALL)
QUIET = 1.0  # seconds without a new utterance that end a step
PATIENCE = 30  # seconds to wait for what a step expects


def utterances(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        return [u.replace("\r", "") for u in SPOKEN.findall(f.read())]


# The programs that hold the clipboard, stopped at the end.
clipboards = []


def keys(*names):
    """Each name a key or chord as xdotool writes it. A chord's modifiers are held down around
    its key, as a person does: xdotool's own chords let the modifier go before the key, and
    Orca then takes Ctrl+Left for a plain Left. "type:TEXT" types TEXT at a typist's speed;
    "clipboard:TEXT" puts TEXT on the clipboard, to be pasted."""
    for name in names:
        if name.startswith("type:"):
            subprocess.run(["xdotool", "type", "--delay", "150", name[5:]], check=True)
            time.sleep(0.15)
            continue
        if name.startswith("clipboard:"):
            holder = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"],
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            holder.stdin.write(name[10:].encode())
            holder.stdin.close()
            clipboards.append(holder)
            time.sleep(0.3)
            continue
        *mods, key = name.split("+")
        if mods:
            subprocess.run(["xdotool", "keydown", "--delay", "50", *mods], check=True)
            subprocess.run(["xdotool", "key", "--delay", "50", key], check=True)
            subprocess.run(["xdotool", "keyup", "--delay", "50", *reversed(mods)], check=True)
        else:
            subprocess.run(["xdotool", "key", "--delay", "50", key], check=True)
        time.sleep(0.15)


class Step:
    def __init__(self, name, presses, expected, absent=()):
        """expected: (what, pattern, times) with times the number of utterances matching the
        pattern, or None for at least one; absent: patterns no utterance of the step may match."""
        self.name, self.presses, self.expected, self.absent = name, presses, expected, absent


def run(log, step, before=None):
    if before is None:
        before = len(utterances(log))
    keys(*step.presses)
    deadline = time.monotonic() + PATIENCE
    said, quiet_since = [], time.monotonic()
    while time.monotonic() < deadline:
        now = utterances(log)[before:]
        if len(now) != len(said):
            said, quiet_since = now, time.monotonic()
        complete = all(any(re.search(p, u) for u in said) for _, p, _ in step.expected)
        if complete and time.monotonic() - quiet_since >= QUIET:
            break
        time.sleep(0.1)
    print("%s: %r" % (step.name, said))
    for what, pattern, times in step.expected:
        count = sum(1 for u in said if re.search(pattern, u))
        if count == 0:
            fail(step, "%s never spoken" % what, said)
        if times is not None and count != times:
            fail(step, "%s spoken %d times, expected %d" % (what, count, times), said)
    for pattern in step.absent:
        if any(re.search(pattern, u) for u in said):
            fail(step, "spoken what it should not: %s" % pattern, said)


def fail(step, message, said):
    print("FAIL (%s): %s; spoken: %r" % (step.name, message, said), file=sys.stderr)
    sys.exit(1)


def whole(value):
    """An utterance that starts with the value, whole: not cut, nor running on into more."""
    return r"^\s*" + re.escape(value.strip()) + r"(\s|\.|$)"


# The hints beside the notice and the renewal, read as the fields' descriptions.
NOTICE_HINT = r"^es\. -5 \(preavviso 5 gg\) 0 \(stesso giorno\) \+1\(il giorno dopo\)"
RENEWAL_HINT = r"^es\. 5 anni, 1 anno, 6 mesi, 4 settimane, 15 giorni, ecc\."
# What "Record :" takes, read as its description.
RECORD_HINT = r"^Scrivete il numero di un record e premete Invio per mostrarlo\."
# The marks of a field's text, as the window announces them when they appear.
PAST_WIDTH_MARK = ("Testo troppo lungo: l'archivio conserva 10 caratteri, l'ultimo carattere "
                   "non sarà memorizzato.")
UNSTORABLE_MARK = "Caratteri che l'archivio non ha: Ł ź, saranno memorizzati come \"?\"."
# A selection echoed while the focus moves: "selezionato" on its own, or "non selezionato".
ECHOES = (r"^selezionato$", r"non selezionato")


def field(name, label, value, hint=None):
    """Tab to a field: its label and its whole value once each, its hint if it has one, and no
    selection echo."""
    expected = [("label " + label, "^" + re.escape(label), 1), ("value " + value, whole(value), 1)]
    if hint:
        expected.append(("hint", hint, 1))
    return Step(name, ["Tab"], expected, ECHOES)


def word_keys(name, last_word):
    """End, Ctrl+Left and Ctrl+Right in the field with the focus: the program still answers, and
    the last word is read, going back to it and over it again. One step for each key, as a user
    listens before the next: a caret move Orca has not yet read when the next one comes is
    dropped, and a busy Orca would read the word only once."""
    word = ("last word " + last_word, "^" + re.escape(last_word) + "$", 1)
    return [Step(name + ": End", ["End"], [], [word[1]]),
            Step(name + ": Ctrl+Left", ["ctrl+Left"], [word]),
            Step(name + ": Ctrl+Right", ["ctrl+Right"], [word])]


def record(name, presses, position, date="", description=""):
    """A press that shows a record: the position, date and description, told once."""
    news = position + (", " + date if date else "") + (", " + description if description else "")
    return Step(name, presses, [("record " + news, re.escape(news) + r"\.?$", 1)])


def deleted(name, presses, position, shown):
    """A deletion: the record deleted, by its position, and the one now shown, told once."""
    news = "Annullato il record %s. Ora %s" % (position, shown)
    return Step(name, presses, [("deleted " + news, re.escape(news) + r"\.?$", 1)])


PHASES = {
    "ready": [],
    "error": [
        Step("error box", [], [
            ("its text", r"Non riesco ad aprire l'archivio \"Scadiario\.TXT\" nella cartella", 1),
            ("the way to a new archive", r"premete \"Crea un nuovo archivio\"", 1),
        ]),
        Step("Crea", ["Tab"], [("Crea", r"^Crea un nuovo archivio pulsante", 1),
                               ("its access key", r"^Alt\+C\.?$", 1)]),
        Step("OK", ["shift+Tab"], [("OK", r"^OK ", 1)]),
    ],
    "session": [
        Step("window", [], [
            ("caption", r"^Scadiario   by Valtrenza  ", 1),
            ("label Data :", r"^Data :", 1),
            ("value 15/01/2027", whole("15/01/2027"), 1),
        ], ECHOES),
        *word_keys("Data", "2027"),
        field("Descrizione", "Descrizione :", "Bollo auto Panda"),
        *word_keys("Descrizione", "Panda"),
        field("Preavviso", "Preavviso in gg. :", "-15", NOTICE_HINT),
        *word_keys("Preavviso", "15"),
        field("Rinnovo", "Rinnovo di :", "1 anno", RENEWAL_HINT),
        *word_keys("Rinnovo", "anno"),
        # The keys that get around, from a field: each record they show, told once.
        record("Page Down in Rinnovo di", ["Next"], "2/ 12", "31/01/2027", "Canone TV"),
        record("Ctrl+End in Rinnovo di", ["ctrl+End"], "12/ 12", "31/12/2027", "Tassa rifiuti"),
        record("Ctrl+Home in Rinnovo di", ["ctrl+Home"], "1/ 12", "15/01/2027",
               "Bollo auto Panda"),
        Step("Fine", ["Tab"], [("Fine", r"^Fine ", 1)], ECHOES),
        Step("+", ["Tab"], [("Record successivo", r"^Record successivo ", 1)]),
        record("Space on +", ["space"], "2/ 12", "31/01/2027", "Canone TV"),
        Step("-", ["Tab"], [("Record precedente", r"^Record precedente ", 1)]),
        record("Space on -", ["space"], "1/ 12", "15/01/2027", "Bollo auto Panda"),
        field("Record", "Record :", " 1/ 12", RECORD_HINT),
        *word_keys("Record", "12"),
        # A record's number and Return: the new position once, as it comes, then the record.
        Step("7 and Return in Record", ["ctrl+a", "7", "Return"], [
            ("position", whole(" 7/ 12"), 1),
            ("record", re.escape("7/ 12, 01/06/2027, Scadenza 06") + r"\.?$", 1)], ECHOES),
        record("Alt+A", ["alt+a"], "13/ 13"),
        # A mark is spoken when it appears, typed or pasted, and not again at the keys after it.
        Step("Data past its width", ["type:01/01/20277"], [
            ("the width mark", re.escape(PAST_WIDTH_MARK) + "$", 1)]),
        Step("Data further past", ["type:7"], [], [re.escape(PAST_WIDTH_MARK[:18])]),
        Step("Descrizione", ["Tab"], [("label Descrizione :", r"^Descrizione :", 1)]),
        Step("unstorable pasted", ["clipboard:Łódź", "ctrl+v"], [
            ("the unstorable mark", re.escape(UNSTORABLE_MARK) + "$", 1)]),
        Step("unstorable typed after it", ["type:ę"], [], [re.escape(UNSTORABLE_MARK[:18])]),
        Step("back to Data", ["shift+Tab"], [("label Data :", r"^Data :", 1)]),
        # Aggiungi leaves the focus in Data, for the new record's date: back to the buttons.
        Step("Aggiungi", ["shift+Tab", "shift+Tab"], [("Aggiungi", r"^Aggiungi ", 1)]),
        Step("Annulla", ["Tab"], [("Annulla", r"^Annulla ", 1)]),
        Step("question Sei sicuro ?", ["space"], [
            ("title", r"Annullo il Scadiario", 1), ("prompt", r"Sei sicuro \?", 1),
            ("the record it deletes",
             re.escape("Il record da annullare è il 13/ 13, 01/01/202777, Łódźę."), 1),
            ("Sì", r"^Sì ", 1)]),
        deleted("deletion", ["Return"], "13/ 13, 01/01/202777, Łódźę",
                "12/ 12, 31/12/2027, Tassa rifiuti"),
        # From a field: the question names the record on show; after No, and after Yes, the
        # field's value is spoken once.
        Step("Data of record 12", ["Tab"], [
            ("label Data :", r"^Data :", 1), ("value 31/12/2027", whole("31/12/2027"), 1)], ECHOES),
        Step("question from Data", ["alt+n"], [
            ("prompt", r"Sei sicuro \?", 1),
            ("the record it deletes",
             r"Il record da annullare è il 12/ 12, 31/12/2027, Tassa rifiuti\.", 1)]),
        Step("No", ["n"], [("value 31/12/2027", r"31/12/2027", 1)], ECHOES),
        Step("question again", ["alt+n"], [("prompt", r"Sei sicuro \?", 1)]),
        # The date of record 11 is read with the focus on Data: the news leaves it out.
        Step("deletion from Data", ["Return"], [
            ("record deleted, record shown",
             re.escape("Annullato il record 12/ 12, 31/12/2027, Tassa rifiuti. Ora 11/ 11, "
                       "Scadenza 10"), 1),
            ("value 01/10/2027", r"01/10/2027", 1)], ECHOES),
        Step("question Memorizzo i nuovi dati ?", ["alt+f"], [
            ("title", r"Termina il programma", 1), ("prompt", r"Memorizzo i nuovi dati \?", 1),
            ("Sì", r"^Sì ", 1)]),
    ],
}


def main():
    log, phase = sys.argv[1], sys.argv[2]
    if phase == "ready":  # Orca has started once it has said so
        deadline = time.monotonic() + 60
        while not utterances(log):
            if time.monotonic() > deadline:
                print("FAIL: Orca said nothing in 60 s", file=sys.stderr)
                sys.exit(1)
            time.sleep(0.2)
        return
    if phase == "count":
        print(len(utterances(log)))
        return
    since = int(sys.argv[3]) if len(sys.argv) > 3 else None
    try:
        for n, step in enumerate(PHASES[phase]):
            run(log, step, since if n == 0 else None)
    finally:
        for holder in clipboards:
            holder.terminate()
            holder.wait()


if __name__ == "__main__":
    main()
