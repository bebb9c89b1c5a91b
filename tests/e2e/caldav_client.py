"""A CalDAV client of the test's own, in plain HTTP (urllib), to read a server's calendar apart from
vdirsyncer and to make the changes a phone would make.

Usage: caldav_client.py URL ping                 succeeds once the server answers
       caldav_client.py URL mkcalendar
       caldav_client.py URL events FROM TO      one line per event, by UID
       caldav_client.py URL put NAME FILE       stores FILE's event as NAME in the calendar
       caldav_client.py URL edit UID SUMMARY    gives the event of that UID a new summary
       caldav_client.py URL delete UID          deletes the event of that UID
The user and password, when the server asks for them, are in CALDAV_USER and CALDAV_PASSWORD.
"""
import base64
import datetime
import os
import sys
import urllib.error
import urllib.parse
import urllib.request
import xml.etree.ElementTree as ET

import icalendar
import recurring_ical_events

DAV, CALDAV = "DAV:", "urn:ietf:params:xml:ns:caldav"
QUERY = b"""<?xml version="1.0" encoding="utf-8"?>
<C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">
  <D:prop><D:getetag/><C:calendar-data/></D:prop>
  <C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name="VEVENT"/></C:comp-filter></C:filter>
</C:calendar-query>"""


def request(method, url, body=None, headers=None):
    headers = dict(headers or {})
    if "CALDAV_USER" in os.environ:
        pair = f"{os.environ['CALDAV_USER']}:{os.environ['CALDAV_PASSWORD']}".encode()
        headers["Authorization"] = "Basic " + base64.b64encode(pair).decode()
    req = urllib.request.Request(url, data=body, method=method, headers=headers)
    with urllib.request.urlopen(req, timeout=30) as response:
        return response.status, response.read()


def stored(url):
    """(href, calendar text) of every event the calendar holds."""
    _, body = request("REPORT", url, QUERY,
                      {"Depth": "1", "Content-Type": "application/xml; charset=utf-8"})
    found = []
    for response in ET.fromstring(body).iter(f"{{{DAV}}}response"):
        href = response.find(f"{{{DAV}}}href").text
        data = response.find(f".//{{{CALDAV}}}calendar-data")
        if data is not None and data.text:
            found.append((href, data.text))
    return found


def describe(text, start, end):
    """UID|SUMMARY|DTSTART|the occurrences from start to end|the alarm: action, days, text."""
    calendar = icalendar.Calendar.from_ical(text)
    events = calendar.walk("VEVENT")
    if len(events) != 1:
        sys.exit(f"a calendar object with {len(events)} events")
    event = events[0]
    days = [o["DTSTART"].dt.strftime("%d/%m/%Y")
            for o in recurring_ical_events.of(calendar).between(start, end)]
    alarms = event.walk("VALARM")
    alarm = "-"
    if alarms:
        a = alarms[0]
        days_before = a["TRIGGER"].dt.total_seconds() / 86400
        alarm = f"{a['ACTION']} {days_before:+g}d {a['DESCRIPTION']}"
    return "|".join([str(event["UID"]), str(event["SUMMARY"]),
                     event["DTSTART"].dt.strftime("%d/%m/%Y"), ",".join(days), alarm])


def main():
    url, command, *rest = sys.argv[1:]
    if command == "ping":
        try:
            request("OPTIONS", url)
        except urllib.error.HTTPError:
            pass  # an answer all the same
    elif command == "mkcalendar":
        request("MKCALENDAR", url)
    elif command == "events":
        start, end = (datetime.datetime.strptime(t, "%d/%m/%Y").date() for t in rest)
        for line in sorted(describe(text, start, end) for _, text in stored(url)):
            print(line)
    elif command == "put":
        name, path = rest
        with open(path, "rb") as f:
            request("PUT", urllib.parse.urljoin(url, name), f.read(),
                    {"Content-Type": "text/calendar; charset=utf-8"})
    elif command in ("edit", "delete"):
        uid = rest[0]
        for href, text in stored(url):
            calendar = icalendar.Calendar.from_ical(text)
            event = calendar.walk("VEVENT")[0]
            if str(event["UID"]) != uid:
                continue
            if command == "delete":
                request("DELETE", urllib.parse.urljoin(url, href))
            else:
                event["SUMMARY"] = rest[1]
                request("PUT", urllib.parse.urljoin(url, href), calendar.to_ical(),
                        {"Content-Type": "text/calendar; charset=utf-8"})
            return
        sys.exit(f"no event {uid} on the server")
    else:
        sys.exit(f"unknown command {command}")


main()
