"""The calendar file of scadiario-scadenze read by five calendar readers (ical.js, libical,
vobject, icalendar with recurring_ical_events, khal): in each, every reminder's occurrences over
ten years are the deadlines of the program's own due list, each once, with one alarm at its
notice, on hand-made month ends, leap days, the year 9999, every Windows-1252 character, a
description of only spaces, and a random archive from a fixed seed.

Usage: check_readers.py PROGRAM DUE_DATES ICAL_JS_FOLDER FOLDER
"""
import datetime
import os
import random
import subprocess
import sys

import calendar_readers

program, due_dates, icaljs_folder, folder = sys.argv[1:5]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def field(text, width):
    return text.ljust(width)[:width]


def record(date, description, notice, renewal):
    return field(date, 10) + field(description, 35) + field(notice, 3) + field(renewal, 12)


# Month ends with intervals, 29 February, Windows-1252, spaces: date, description, notice, renewal.
HAND_MADE = []
for day in (28, 29, 30, 31):
    for months in (1, 2, 3, 5, 6, 7, 12, 13):
        for start in ("01/2027", "08/2027", "12/2027") if day != 28 else ("01/2027",):
            HAND_MADE.append((f"{day}/{start}", f"Fine {day} {start} ogni {months}", "-2",
                                  f"{months} {'mese' if months == 1 else 'mesi'}"))
for months in (1, 2, 3, 12, 13, 24):
    HAND_MADE.append(("29/02/2028", f"Bisestile ogni {months} mesi", "0", f"{months} mesi"))
for years in (1, 2, 3, 4, 5):
    HAND_MADE.append(("29/02/2028", f"Bisestile ogni {years} anni", "-7", f"{years} anni"))
HAND_MADE.append(("30/11/2026", "Trimestrale dal 30 novembre", "", "3 mesi"))
HAND_MADE.append(("29/04/2026", "Dal 29 aprile ogni 10 mesi", "+1", "10 mesi"))
# Every printable Windows-1252 character, 33 to a description between two letters (the edges of
# a description are trimmed, the no-break space among them).
CP1252 = "".join(bytes([b]).decode("cp1252") for b in range(0x20, 0x100)
                 if b != 0x7f and b not in (0x81, 0x8d, 0x8f, 0x90, 0x9d))
for n in range(0, len(CP1252), 33):
    HAND_MADE.append(("10/06/2027", "X" + CP1252[n:n + 33] + "X", "0", "1 anno"))
HAND_MADE.append(("01/03/2027", " " * 35, "-1", "1 mese"))


def random_records(seed, count):
    rng = random.Random(seed)
    units = [("giorno", "giorni"), ("settimana", "settimane"), ("mese", "mesi"), ("anno", "anni")]
    records = []
    for n in range(count):
        date = datetime.date(2020, 1, 1) + datetime.timedelta(days=rng.randrange(16 * 365))
        if rng.random() < 0.3:  # month ends are what goes wrong
            day = rng.choice([28, 29, 30, 31])
            month = rng.randrange(1, 13)
            while True:
                try:
                    date = datetime.date(rng.randrange(2020, 2036), month, day)
                    break
                except ValueError:
                    month = rng.randrange(1, 13)
        kind = rng.random()
        if kind < 0.1:
            renewal = ""
        else:
            singular, plural = rng.choice(units)
            count_ = rng.choice([1, 1, 1, 2, 3, 4, 5, 6, 7, 10, 12, 13, 15, 18, 24])
            if singular == "giorno":
                count_ = max(count_, 3)
            renewal = f"{count_} {singular if count_ == 1 else plural}"
        notice = rng.choice(["", "0", "-1", "-5", "-10", "-30", "+1", "+3"])
        records.append((date.strftime(rng.choice(["%d/%m/%Y", "%d-%m-%Y", "%d.%m.%y"])),
                        f"Casuale {n:03d}", notice, renewal))
    return records


NEAR_9999 = [
    ("31/12/9999", "Ultimo giorno ogni anno", "-10", "1 anno"),
    ("31/12/9999", "Ultimo giorno una volta", "0", ""),
    ("30/12/9999", "Penultimo giorno ogni giorno", "", "1 giorno"),
    ("31/12/9998", "San Silvestro ogni anno", "-3", "1 anno"),
    ("29/02/9996", "Ultimo bisestile", "0", "1 anno"),
    ("31/01/9999", "Fine mese nell'ultimo anno", "0", "1 mese"),
    ("30/01/9995", "Trenta ogni 5 mesi", "0", "5 mesi"),
    ("29/01/9990", "Ventinove ogni 7 mesi", "0", "7 mesi"),
    ("15/06/9990", "Ogni 2 anni", "+2", "2 anni"),
    ("25/12/9999", "Natale una volta", "-5", ""),
    # Its first February would be in the year 10000: none is written.
    ("30/12/9999", "Trenta ogni 2 mesi da dicembre", "0", "2 mesi"),
]

SPANS = [
    ("mano e caso", HAND_MADE + random_records(20270101, 300),
     datetime.date(2027, 1, 1), datetime.date(2036, 12, 31)),
    ("anno 9999", NEAR_9999, datetime.date(9990, 1, 1), datetime.date(9999, 12, 31)),
]


def expected_summary(description):
    return description.strip(" \u00a0") or "(senza descrizione)"


def day(text):
    return datetime.datetime.strptime(text, "%d/%m/%Y").date()


def stored(text):
    """A record's date as the archive holds it: GG/MM/AAAA, GG-MM-AAAA or GG.MM.AA."""
    text = text.replace("-", "/").replace(".", "/")
    return datetime.datetime.strptime(text, "%d/%m/%Y" if len(text) == 10 else "%d/%m/%y").date()


def check(reader, events, records, due, first, last, khal):
    by_summary = {}
    uids = [e["uid"] for e in events]
    if len(set(uids)) != len(uids):
        fail(f"{reader}: two events share a UID")
    for e in events:
        by_summary.setdefault(e["summary"], []).append(e)
    for date, description, notice, renewal in records:
        summary = expected_summary(description)
        name = f"{reader}: {summary!r} ({date}, {renewal or 'nessun rinnovo'})"
        mine = by_summary.get(summary, [])
        expected = [d for d in due.get(description.strip(" \u00a0"), []) if first <= d <= last]
        # Past what the reader can show, for a date or for a rule.
        shows, rules = calendar_readers.HORIZON.get(reader.split()[0], (last, last))
        if stored(date) > shows or (renewal and last > rules):
            continue
        expected = [d for d in expected if d <= shows]
        got = sorted(d for e in mine for d in e["dates"])
        if got != expected:
            missing = sorted(set(expected) - set(got))
            extra = sorted(set(got) - set(expected))
            twice = sorted({d for d in got if got.count(d) > 1})
            fail(f"{name}: {len(got)} occurrences, the due list has {len(expected)}; missing"
                 f" {missing[:4]}, extra {extra[:4]}, twice {twice[:4]}")
        for e in mine:
            if e["length"] != 1:
                fail(f"{name}: an event of {e['length']} days")
            if e["alarms"] is not None and e["alarms"] != [("DISPLAY", summary, int(notice or 0))]:
                fail(f"{name}: alarms {e['alarms']}")
        if not khal and not mine and stored(date) <= shows:
            fail(f"{name}: no event")


for span, records, first, last in SPANS:
    work = f"{folder}/{span.replace(' ', '-')}"
    os.makedirs(work)
    with open(f"{work}/Scadiario.TXT", "wb") as archive:
        for r in records:
            archive.write(record(*r).encode("cp1252") + b"\r\n")
    path = f"{work}/scadenze.ics"
    subprocess.run([program, "--ics", path], cwd=work, check=True)
    due = {}
    # From before the first day and past the last, for the notices that reach over them.
    reach = datetime.timedelta(days=40)
    since = first - reach
    until = last + reach if last < datetime.date(9999, 1, 1) else datetime.date(9999, 12, 31)
    listing = subprocess.run([due_dates, since.strftime("%d/%m/%Y"), until.strftime("%d/%m/%Y")],
                             cwd=work, capture_output=True, check=True, text=True).stdout
    for line in listing.splitlines():
        description, date = line.split("\t")
        due.setdefault(description, []).append(day(date))
    if len(due) < len(records) * 0.8:
        fail(f"{span}: the due list has only {len(due)} of {len(records)} reminders")
    readers = [
        ("ical.js", lambda: calendar_readers.icaljs(path, first, last, icaljs_folder), False),
        ("libical", lambda: calendar_readers.libical(path, first, last), False),
        ("vobject", lambda: calendar_readers.pyvobject(path, first, last), False),
        ("icalendar", lambda: calendar_readers.pyicalendar(path, first, last), False),
        ("khal", lambda: calendar_readers.khal(path, first, last, f"{work}/khal"), True),
    ]
    uids = None
    for reader, read, is_khal in readers:
        try:
            events = read()
        except Exception as error:  # a reader that refuses the file fails the test
            fail(f"{reader} ({span}): {type(error).__name__}: {error}")
            continue
        check(f"{reader} ({span})", events, records, due, first, last, is_khal)
        if not is_khal:
            mine = sorted(e["uid"] for e in events)
            if uids is not None and mine != uids:
                fail(f"{reader} ({span}): other UIDs than the readers before")
            uids = mine
    print(f"{span}: {len(records)} reminders, {sum(len(v) for v in due.values())} deadlines")

if failures:
    sys.exit(f"{len(failures)} failures")
print("PASS: the five readers show every deadline of the due list, each once")
