#pragma once

// How both programs end. The systemd units rely on these: 75 (EX_TEMPFAIL, as sysexits.h numbers
// it) is tried again later, 1 and 2 are not.
enum ExitStatus : int {
    SUCCESS = 0,
    FAILURE = 1,
    BAD_USAGE = 2,
    NOT_YET_DELIVERABLE = 75,
};
