#pragma once

#include <string>

// One reminder's event as a calendar file of its own: what a folder of calendar files (a vdir)
// keeps, one file per event, named after its UID.
struct CalendarEvent
{
    std::string uid;      // the event's UID, the same in every export of the same record
    std::string calendar; // a whole VCALENDAR (RFC 5545, UTF-8, CR LF) holding that one VEVENT
};

// What marks every calendar the program writes as its own: its PRODID, and the domain that ends
// each of its UIDs.
inline constexpr char CALENDAR_PRODUCT_ID[] = "-//Scadiario//scadiario-scadenze//IT";
inline constexpr char EVENT_UID_DOMAIN[] = "@scadiario";
