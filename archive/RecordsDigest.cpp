/*
 * Feeds the record count and then each text, in slot order, to one running XXH3 hash.
 */
#include "RecordsDigest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

RecordsDigest DigestRecords(const RecordTable &table)
{
    XXH3_state_t hash;
    // A state on the stack starts with indeterminate fields; this sets the ones that the reset may
    // read.
    XXH3_INITSTATE(&hash);
    XXH3_128bits_reset(&hash);
    const std::int16_t count = table.Count();
    XXH3_128bits_update(&hash, &count, sizeof count);
    for (std::int16_t slot = 1; slot <= count; ++slot)
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            const std::u16string &text = table.Field(static_cast<Column>(c), slot);
            // Hashed before its text, so that "ab" then "c" differs from "a" then "bc".
            const std::uint64_t length = text.find_last_not_of(u' ') + 1; // npos + 1 is 0
            XXH3_128bits_update(&hash, &length, sizeof length);
            XXH3_128bits_update(&hash, text.data(), length * sizeof(char16_t));
        }
    const XXH128_hash_t digest = XXH3_128bits_digest(&hash);
    return {{digest.low64, digest.high64}};
}
