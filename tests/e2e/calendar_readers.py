"""The calendar file as five calendar readers see it. Each reader function takes the file's path
and the first and last day (datetime.date) and returns its events, each a dict: uid, summary,
length (days), alarms (a list of (action, description, trigger in days)) and dates (the days of
the occurrences from the first to the last day, in the reader's order, repeats kept)."""
import datetime
import json
import os
import subprocess

import gi

gi.require_version("ICalGLib", "3.0")
from gi.repository import ICalGLib  # noqa: E402
import icalendar  # noqa: E402
import recurring_ical_events  # noqa: E402
import vobject  # noqa: E402

DAY = datetime.timedelta(days=1)


def as_date(value):
    return value.date() if isinstance(value, datetime.datetime) else value


def icaljs(path, first, last, module):
    """ical.js from npm, through node."""
    script = os.path.join(os.path.dirname(__file__), "calendar_icaljs.mjs")
    out = subprocess.run(["node", script, module, path, first.isoformat(), last.isoformat()],
                         capture_output=True, check=True, text=True).stdout
    events = json.loads(out)
    for e in events:
        e["dates"] = [datetime.date.fromisoformat(d) for d in e["dates"]]
        e["alarms"] = [(a["action"], a["description"], a["trigger"]) for a in e["alarms"]]
    return events


def libical(path, first, last):
    """Debian's libical, through its GObject introspection."""
    with open(path, encoding="utf-8") as f:
        calendar = ICalGLib.Component.new_from_string(f.read())
    if calendar is None:
        raise ValueError("libical does not read the file")
    text = calendar.as_ical_string()
    if "X-LIC-ERROR" in text:
        raise ValueError("libical reports: " + " | ".join(
            line for line in text.splitlines() if "X-LIC-ERROR" in line))
    events = []
    vevent = calendar.get_first_component(ICalGLib.ComponentKind.VEVENT_COMPONENT)
    while vevent is not None:
        # Its own iterator of rules: libical's expansion of a whole event counts in time_t and
        # stops at 2582.
        dtstart = vevent.get_dtstart()
        found = set()
        rule = vevent.get_first_property(ICalGLib.PropertyKind.RRULE_PROPERTY)
        if rule is None:
            found.add(dtstart.get_year() * 10000 + dtstart.get_month() * 100 + dtstart.get_day())
        while rule is not None:
            try:
                t = ICalGLib.RecurIterator.new(rule.get_rrule(), dtstart)
            except TypeError:  # none made
                t = iterator = None
            else:
                iterator, t = t, t.next()
            while t is not None and not t.is_null_time() and t.get_year() <= last.year:
                found.add(t.get_year() * 10000 + t.get_month() * 100 + t.get_day())
                t = iterator.next()
            rule = vevent.get_next_property(ICalGLib.PropertyKind.RRULE_PROPERTY)
        exdate = vevent.get_first_property(ICalGLib.PropertyKind.EXDATE_PROPERTY)
        while exdate is not None:
            t = exdate.get_exdate()
            found.discard(t.get_year() * 10000 + t.get_month() * 100 + t.get_day())
            exdate = vevent.get_next_property(ICalGLib.PropertyKind.EXDATE_PROPERTY)
        dates = [datetime.date(n // 10000, n // 100 % 100, n % 100) for n in sorted(found)]
        if not dtstart.is_date():
            raise ValueError(f"{vevent.get_uid()}: not an all-day event")
        alarms = []
        alarm = vevent.get_first_component(ICalGLib.ComponentKind.VALARM_COMPONENT)
        while alarm is not None:
            trigger = alarm.get_first_property(ICalGLib.PropertyKind.TRIGGER_PROPERTY).get_trigger()
            action = alarm.get_first_property(ICalGLib.PropertyKind.ACTION_PROPERTY)
            alarms.append((action.get_value_as_string(), alarm.get_description(),
                           trigger.get_duration().as_int() / 86400))
            alarm = vevent.get_next_component(ICalGLib.ComponentKind.VALARM_COMPONENT)
        events.append({"uid": vevent.get_uid(), "summary": vevent.get_summary(),
                       "length": (ICalGLib.Time.subtract(vevent.get_dtend(), dtstart).as_int()
                                  if vevent.get_first_property(
                                      ICalGLib.PropertyKind.DTEND_PROPERTY) is not None
                                  else vevent.get_duration().as_int()) / 86400,
                       "alarms": alarms, "dates": [d for d in dates if first <= d <= last]})
        vevent = calendar.get_next_component(ICalGLib.ComponentKind.VEVENT_COMPONENT)
    return events


def pyvobject(path, first, last):
    """Debian's python3-vobject."""
    with open(path, encoding="utf-8") as f:
        calendar = vobject.readOne(f.read())
    events = []
    for vevent in calendar.vevent_list:
        start = vevent.dtstart.value
        if isinstance(start, datetime.datetime):
            raise ValueError(f"{vevent.uid.value}: not an all-day event")
        if hasattr(vevent, "dtend"):
            length = (vevent.dtend.value - start).days
        else:
            length = vevent.duration.value.days
        rules = vevent.getrruleset(addRDate=True)
        if rules is None:
            dates = [start] if first <= start <= last else []
        else:
            dates = [as_date(d) for d in rules.between(
                datetime.datetime.combine(first, datetime.time()),
                datetime.datetime.combine(last, datetime.time()), inc=True)]
        alarms = [(a.action.value, a.description.value, a.trigger.value.total_seconds() / 86400)
                  for a in getattr(vevent, "valarm_list", [])]
        events.append({"uid": vevent.uid.value, "summary": vevent.summary.value, "length": length,
                       "alarms": alarms, "dates": dates})
    return events


def pyicalendar(path, first, last):
    """Debian's python3-icalendar with python3-recurring-ical-events, which shows nothing on the
    last days of 9999: the end of such an event, or of the query, is past Python's last
    date."""
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    shown = icalendar.Calendar()
    for vevent in calendar.walk("VEVENT"):
        if vevent["DTSTART"].dt != datetime.date.max:
            shown.add_component(vevent)
    expanded = {}
    for occurrence in recurring_ical_events.of(shown).between(
            first, last + DAY if last < HORIZON["icalendar"][0] else HORIZON["icalendar"][0] + DAY):
        expanded.setdefault(str(occurrence["UID"]), []).append(as_date(occurrence["DTSTART"].dt))
    events = []
    for vevent in calendar.walk("VEVENT"):
        start = vevent["DTSTART"].dt
        if isinstance(start, datetime.datetime):
            raise ValueError(f"{vevent['UID']}: not an all-day event")
        length = ((vevent["DTEND"].dt - start) if "DTEND" in vevent else vevent["DURATION"].dt).days
        alarms = [(str(a["ACTION"]), str(a["DESCRIPTION"]), a["TRIGGER"].dt.total_seconds() / 86400)
                  for a in vevent.walk("VALARM")]
        events.append({"uid": str(vevent["UID"]), "summary": str(vevent["SUMMARY"]),
                       "length": length, "alarms": alarms,
                       "dates": expanded.get(str(vevent["UID"]), [])})
    return events


KHAL_CONF = """[calendars]
[[scadiario]]
path = {folder}/calendar
type = calendar
[locale]
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
timeformat = %H:%M
default_timezone = Europe/Rome
local_timezone = Europe/Rome
[default]
default_calendar = scadiario
"""


# The last day each reader can show; libical makes no iterator of a rule starting past 2582.
HORIZON = {"libical": (datetime.date.max, datetime.date(2582, 12, 31)),
           "icalendar": (datetime.date(9999, 12, 28), datetime.date.max),
           "khal": (datetime.date(9999, 12, 30), datetime.date(2037, 12, 31))}

# What khal says of what it cannot hold: it expands recurrences up to 2037 only (so a recurrence
# starting later never occurs, and days excluded later are not found), and no all-day event ends
# past 31/12/9999 (so none on that day; Python's dates end there).
KHAL_LIMITS = ("Recurrence defined but will never occur", "This event will not be available",
               "excluded instance starting at", "OverflowError: date value out of range")


def khal(path, first, last, folder):
    """Debian's khal: the file imported into a calendar of its own, then listed. khal shows no
    alarms; its warnings other than of its limits (KHAL_LIMITS) fail."""
    os.makedirs(f"{folder}/calendar")
    with open(f"{folder}/khal.conf", "w") as f:
        f.write(KHAL_CONF.format(folder=folder))
    env = dict(os.environ, XDG_DATA_HOME=f"{folder}/data", XDG_CONFIG_HOME=f"{folder}/config")
    base = ["khal", "-c", f"{folder}/khal.conf"]
    imported = subprocess.run(base + ["import", "--batch", "-a", "scadiario", path], env=env,
                              capture_output=True, text=True)
    said = [line for line in imported.stderr.splitlines()
            if line.startswith("warning:") or line.startswith("OverflowError")]
    other = [line for line in said if not any(limit in line for limit in KHAL_LIMITS)]
    if other or (imported.returncode != 0 and KHAL_LIMITS[-1] not in imported.stderr):
        raise ValueError(f"khal import: {other[:5] or imported.stderr[-2000:]}")
    listing = subprocess.run(
        base + ["list", "--format", "{uid}\t{start-date}\t{end-date}\t{title}", "--day-format", "",
                first.isoformat(), min(last, datetime.date(9999, 12, 30)).isoformat()],
        env=env, capture_output=True, check=True, text=True).stdout
    events = {}
    for line in listing.splitlines():
        if not line:
            continue
        uid, start, end, title = line.split("\t", 3)
        start, end = datetime.date.fromisoformat(start), datetime.date.fromisoformat(end)
        event = events.setdefault(uid, {"uid": uid, "summary": title, "length": 1, "alarms": None,
                                        "dates": []})
        if end != start:  # khal shows an all-day event's last day, not the day after
            event["length"] = None
        event["dates"].append(start)
    return list(events.values())
