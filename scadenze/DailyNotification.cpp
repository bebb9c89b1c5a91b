/*
 * Decides whether a notification is due and sends it, turning each outcome into an exit status.
 * NotificationNotDue gives a status when the run should end without notifying, and nothing when
 * Notify may go ahead. Neither changes the record of the days already notified.
 */
#include "DailyNotification.h"

#include "CommandAnswer.h"
#include "CommandLine.h"
#include "Display.h"
#include "ExitStatus.h"
#include "Notification.h"

namespace {

// Unreachable has a status of its own, the same one that a missing display gives, so a caller can
// tell "not yet" from a failure.
int StatusOf(const Notification::Result &result)
{
    switch (result.outcome) {
    case Notification::Outcome::Sent:
        return SUCCESS;
    case Notification::Outcome::Unreachable:
        return NOT_YET_DELIVERABLE;
    case Notification::Outcome::Failed:
        break;
    }
    return FAILURE;
}

// For 3 items and 7 days: "Scadenze dei prossimi 7 giorni (3)".
std::string NotificationSummary(size_t count, int days)
{
    const std::string what = days == 0
                                 ? std::string("Scadenze di oggi")
                                 : "Scadenze dei prossimi " + std::to_string(days) + " giorni";
    return what + " (" + std::to_string(count) + ")";
}

} // namespace

std::optional<int> NotificationNotDue(const NotifiedDays &state, const std::string &archive,
                                      Day today)
{
    // A problem with the state is told but does not stop the notification.
    if (!state.Problem().empty())
        Complain(PROGRAM_NAME, state.Problem());
    // Comes before the test for a display, so a day already notified ends in success even without
    // one.
    if (state.Done(archive, today)) {
        Complain(PROGRAM_NAME,
                 "le scadenze del " + FormatDate(Date(today)) + " sono già state notificate");
        return SUCCESS;
    }
    if (!SessionHasDisplay()) {
        Complain(PROGRAM_NAME, "non c'è un display (né DISPLAY né WAYLAND_DISPLAY): la notifica "
                               "aspetta una sessione grafica");
        return NOT_YET_DELIVERABLE;
    }
    return std::nullopt;
}

int Notify(const std::vector<DueItem> &due, Day today, int days)
{
    // Nothing due is a success, and the session bus is not even tried.
    if (due.empty())
        return SUCCESS;
    // Here Sent means only that the check passed; any other outcome ends the run before the text
    // is built.
    if (const Notification::Result bus = Notification::CheckSessionBus();
        bus.outcome != Notification::Outcome::Sent) {
        Complain(PROGRAM_NAME, Notification::Describe(bus));
        return StatusOf(bus);
    }
    std::string body = DueListText(due, today);
    body.pop_back();
    const Notification::Result sent =
        Notification::Send(NotificationSummary(due.size(), days), body);
    if (sent.outcome != Notification::Outcome::Sent)
        Complain(PROGRAM_NAME, Notification::Describe(sent));
    return StatusOf(sent);
}
