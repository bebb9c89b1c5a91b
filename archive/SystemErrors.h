#pragma once

#include <string>

// The system's words for an error that reading or writing a file can meet, in Italian, whatever
// the system's language; others in the system's own words.
std::string SystemErrorText(int errorNumber);
