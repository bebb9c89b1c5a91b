#pragma once

#include "RecordTable.h"

#include <cstdint>

// What the records hold, told apart by a 128-bit hash of the texts of records 1 to Count, each with
// its length: enough to tell whether the user has changed anything since, a text typed and then
// typed back being no change. A text counts whole, past its width in the file too, but without the
// spaces at its end, which the file pads it with anyway (the window shows it without them). The
// slots outside the records are no part of it: nothing stores them.
struct RecordsDigest
{
    std::uint64_t hash[2] = {0, 0};

    friend bool operator==(const RecordsDigest &, const RecordsDigest &) = default;
};

RecordsDigest DigestRecords(const RecordTable &table);
