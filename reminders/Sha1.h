#pragma once

#include <string>
#include <string_view>

// The SHA-1 digest of the bytes, in 40 lower-case hexadecimal digits. It names calendar events,
// which have been named so since the first export: it is kept for that, not for security.
std::string Sha1Hex(std::string_view bytes);
