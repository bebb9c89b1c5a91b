#pragma once

#include "Fields.h"

#include <chrono>
#include <optional>

// Occurrence k (0 the stored date itself) of a deadline that repeats: the stored date plus k
// periods, counted from the stored date and not from the occurrence before, with a day past the
// month's end clamped to its last day: 31/01 monthly gives 28/02, 31/03, 30/04; 29/02 yearly gives
// 28/02 in a common year.
Day OccurrenceOf(Date start, Renewal renewal, long k);

// The earliest occurrence on or after the day given; nothing when there is none (a deadline that
// does not repeat, already past).
std::optional<Day> FirstOccurrenceFrom(Date start, Renewal renewal, Day from);
