// The calendar file as ical.js (the parser of a widely used mail and calendar program) reads it:
// for every event its UID, summary, alarms and the days of its occurrences from FROM to TO
// (YYYY-MM-DD), as JSON on standard output.
// Usage: node calendar_icaljs.mjs ICAL_JS_FOLDER CALENDAR FROM TO
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [folder, file, from, to] = process.argv.slice(2);
const ICAL = (await import(pathToFileURL(`${folder}/dist/ical.js`).href)).default;

const calendar = new ICAL.Component(ICAL.parse(readFileSync(file, 'utf8')));
const last = ICAL.Time.fromDateString(to);
const events = calendar.getAllSubcomponents('vevent').map((vevent) => {
  const event = new ICAL.Event(vevent);
  const end = event.endDate;
  const dates = [];
  const iterator = event.iterator();
  for (let day = iterator.next(); day && day.compare(last) <= 0; day = iterator.next()) {
    if (!day.isDate) throw new Error(`${event.uid}: not an all-day occurrence`);
    if (day.toString() >= from) dates.push(day.toString());
  }
  return {
    uid: event.uid,
    summary: event.summary,
    length: end.subtractDate(event.startDate).toSeconds() / 86400,
    alarms: vevent.getAllSubcomponents('valarm').map((alarm) => ({
      action: alarm.getFirstPropertyValue('action'),
      description: alarm.getFirstPropertyValue('description'),
      trigger: alarm.getFirstPropertyValue('trigger').toSeconds() / 86400,
    })),
    dates,
  };
});
process.stdout.write(JSON.stringify(events));
