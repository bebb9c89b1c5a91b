"""The calendar file of scadiario-scadenze read by icalendar and recurring_ical_events, as a
calendar program would read it: every event's occurrences over ten years are the deadlines the
program's own due list shows, and the first of them are the dates written below.

Usage: check_calendar.py PROGRAM DUE_DATES FOLDER
"""
import datetime
import subprocess
import sys

import icalendar
import recurring_ical_events

program, due_dates, folder = sys.argv[1:4]

# description, date, notice, renewal, the first deadlines, the alarm's trigger in days
CASES = [
    ("Affitto 31", "31/01/2027", "0", "1 mese",
     ["31/01/2027", "28/02/2027", "31/03/2027", "30/04/2027", "31/05/2027", "30/06/2027"], 0),
    ("Rata 30", "30/01/2027", "", "1 mese", ["30/01/2027", "28/02/2027", "30/03/2027"], 0),
    ("Rata 29", "29/01/28", "0", "1 MESE", ["29/01/2028", "29/02/2028", "29/03/2028"], 0),
    ("Bimestrale", "31/12/2027", "0", "2 mesi",
     ["31/12/2027", "29/02/2028", "30/04/2028", "30/06/2028", "31/08/2028", "31/10/2028",
      "31/12/2028", "28/02/2029"], 0),
    ("Semestrale", "31.08.2027", "-3", "6mesi",
     ["31/08/2027", "29/02/2028", "31/08/2028", "28/02/2029"], -3),
    ("Bisestile", "29/02/2028", "0", "1 anno",
     ["29/02/2028", "28/02/2029", "28/02/2030", "28/02/2031", "29/02/2032"], 0),
    ("Bisestile ogni 2", "29-02-2028", "", "2 anni",
     ["29/02/2028", "28/02/2030", "29/02/2032", "28/02/2034", "29/02/2036"], 0),
    ("Bisestile ogni 4", "29/02/2028", "", "4 anni", ["29/02/2028", "29/02/2032", "29/02/2036"], 0),
    ("Bollo auto", "15/01/2027", "-5", "1 anno", ["15/01/2027", "15/01/2028", "15/01/2029"], -5),
    ("Fine anno", "31/12/2027", "-30", "1 anno", ["31/12/2027", "31/12/2028"], -30),
    ("Quindicinale", "20/01/2027", "0", "15 giorni",
     ["20/01/2027", "04/02/2027", "19/02/2027", "06/03/2027"], 0),
    ("Settimanale", "22/02/2028", "0", "1 settimana", ["22/02/2028", "29/02/2028", "07/03/2028"], 0),
    ("Ogni 4 settimane", "25/12/2027", "0", "4 settimane",
     ["25/12/2027", "22/01/2028", "19/02/2028"], 0),
    ("Una volta", "01/03/2027", "+1", "", ["01/03/2027"], 1),
    ("Rinnovo illeggibile", "01/04/2027", "", "ogni tanto", ["01/04/2027"], 0),
    ("Caffè € “virgolette”, punto; e \\", "10/06/2027", "0", "1 anno",
     ["10/06/2027", "10/06/2028"], 0),
    ("Doppio", "10/10/2027", "0", "", ["10/10/2027"], 0),
    ("Doppio", "10/10/2027", "0", "", ["10/10/2027"], 0),
]
START, END = datetime.date(2027, 1, 1), datetime.date(2036, 12, 31)


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    sys.exit(1)


def day(text):
    return datetime.datetime.strptime(text, "%d/%m/%Y").date()


def field(text, width):
    return text.ljust(width)[:width]


with open(f"{folder}/Scadiario.TXT", "wb") as archive:
    for description, date, notice, renewal, _, _ in CASES:
        line = field(date, 10) + field(description, 35) + field(notice, 3) + field(renewal, 12)
        archive.write(line.encode("cp1252") + b"\r\n")

raw = subprocess.run([program, "--ics", "-"], cwd=folder, capture_output=True, check=True).stdout

# The file's form: UTF-8, CR LF only, no line past 75 octets, folded lines start with a space.
raw.decode("utf-8")
if raw.replace(b"\r\n", b"").count(b"\n") or raw.replace(b"\r\n", b"").count(b"\r"):
    fail("a line does not end with CR LF")
for line in raw.split(b"\r\n"):
    if len(line) > 75:
        fail(f"a line of {len(line)} octets: {line!r}")

calendar = icalendar.Calendar.from_ical(raw)
if str(calendar["VERSION"]) != "2.0" or "PRODID" not in calendar:
    fail("VERSION or PRODID missing")
# A reminder on the 29th or the 30th renewed by months has a second event for the Februaries
# that lack its day, right after its first: its UID is the first's with "-serie-2".
SECOND = "-serie-2@scadiario"
every = calendar.walk("VEVENT")
events = [e for e in every if not str(e["UID"]).endswith(SECOND)]
if len(events) != len(CASES):
    fail(f"{len(events)} events for {len(CASES)} reminders")
uids = [str(e["UID"]) for e in every]
if len(set(uids)) != len(uids):
    fail(f"two events share a UID: {uids}")
seconds = [u for u in uids if u.endswith(SECOND)]
if seconds != [uids[uids.index(u) - 1].replace("@", "-serie-2@") for u in seconds]:
    fail(f"a second event does not follow its first: {uids}")
if len(seconds) != 2:  # Rata 30 and Rata 29; Bimestrale's months have no February
    fail(f"{len(seconds)} second events: {seconds}")

# The due list's own deadlines, day by day over the ten years.
due = {}
listing = subprocess.run([due_dates, START.strftime("%d/%m/%Y"), END.strftime("%d/%m/%Y")],
                         cwd=folder, capture_output=True, check=True, text=True).stdout
for line in listing.splitlines():
    description, date = line.split("\t")
    due.setdefault(description, []).append(day(date))

expanded = {}
for occurrence in recurring_ical_events.of(calendar).between(START, END + datetime.timedelta(1)):
    start = occurrence["DTSTART"].dt
    if isinstance(start, datetime.datetime):
        fail(f"{occurrence['SUMMARY']}: not an all-day event")
    expanded.setdefault(str(occurrence["UID"]).replace(SECOND, "@scadiario"), []).append(start)

for event, (description, date, notice, renewal, first, trigger) in zip(events, CASES):
    name = description
    if str(event["SUMMARY"]) != description:
        fail(f"SUMMARY {event['SUMMARY']!r}, expected {description!r}")
    got = sorted(expanded.get(str(event["UID"]), []))
    if got[:len(first)] != [day(d) for d in first]:
        fail(f"{name}: first occurrences {got[:len(first)]}, expected {first}")
    expected = sorted(set(due[description]))
    if got != expected:
        missing = sorted(set(expected) - set(got))
        extra = sorted(set(got) - set(expected))
        fail(f"{name}: {len(got)} occurrences, the due list has {len(expected)};"
             f" missing {missing[:5]}, extra {extra[:5]}")
    text = str(event["DESCRIPTION"])
    if text != f"Preavviso in gg.: {notice or 'nessuno'}\nRinnovo di: {renewal or 'nessuno'}":
        fail(f"{name}: DESCRIPTION {text!r}")
    alarms = event.walk("VALARM")
    if len(alarms) != 1 or str(alarms[0]["ACTION"]) != "DISPLAY":
        fail(f"{name}: no DISPLAY alarm")
    if alarms[0]["TRIGGER"].dt != datetime.timedelta(days=trigger):
        fail(f"{name}: trigger {alarms[0]['TRIGGER'].dt}, expected {trigger} days")
    if str(alarms[0]["DESCRIPTION"]) != description:
        fail(f"{name}: the alarm says {alarms[0]['DESCRIPTION']!r}")

# The installed program's own --days listing, from a few days of the ten years to their end: each
# reminder by its earliest deadline due in that span, which must be the calendar's first occurrence
# there (for a +N notice, from N days before).
for probe in ["01/01/2027", "01/03/2029", "15/07/2033"]:
    span = (END - day(probe)).days
    listing = subprocess.run([program, "--date", probe, "--days", str(span)], cwd=folder,
                             capture_output=True, check=True, text=True).stdout
    listed = {}
    for line in listing.splitlines():
        date, description = line[:10], line[12:].split("  ")[0]
        listed[description] = day(date)
    for event, (description, _, notice, _, _, _) in zip(events, CASES):
        since = day(probe) - datetime.timedelta(days=max(int(notice or 0), 0))
        later = [d for d in expanded.get(str(event["UID"]), []) if d >= since]
        if listed.get(description) != (min(later) if later else None):
            fail(f"{description}: from {probe} the program lists {listed.get(description)},"
                 f" the calendar's first is {min(later) if later else None}")

# Exported again, each record keeps its event's UID.
again = icalendar.Calendar.from_ical(
    subprocess.run([program, "--ics", "-"], cwd=folder, capture_output=True, check=True).stdout)
if [str(e["UID"]) for e in again.walk("VEVENT")] != uids:
    fail("the UIDs changed from one export to the next")
total = sum(len(v) for v in expanded.values())
print(f"PASS: {len(CASES)} reminders, {total} occurrences in ten years as the due list has them")
