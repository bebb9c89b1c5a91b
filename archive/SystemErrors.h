#pragma once

#include <string>

// The system's words for an error that reading or writing a file can meet, in Italian, whatever
// the system's language; others in the system's own words.
std::string SystemErrorText(int errorNumber);
// The same for a text the system gave (strerror's, in the system's language or in English).
std::string SystemTextInItalian(const std::string &systemText);
