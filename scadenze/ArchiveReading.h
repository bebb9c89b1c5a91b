#pragma once

#include "ArchiveFile.h"
#include "Reminders.h"

#include <optional>
#include <string>

// The reminders of the archive in folder, with what is wrong in it said on standard error, and
// the fingerprint of the bytes read, by which a save since is seen; nothing, and why said, when
// the archive cannot be read. The reminders are valid until the next reading: their texts are in
// the one table that every reading fills.
std::optional<Interpretation> ReadReminders(const std::string &folder,
                                            ArchiveFingerprint *fingerprint);
