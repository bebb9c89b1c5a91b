/*
 * Joins the trimmed parts into one text for Announce(): "uno ", "" and "due" give "uno, due",
 * after before and a space if that is given.
 */
#include "RecordAnnouncement.h"

#include "Announcement.h"

void AnnounceRecord(QWidget *window, const QStringList &parts, const QString &before)
{
    QStringList said;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            said.append(part.trimmed());
    const QString record = said.join(QStringLiteral(", "));
    Announce(window, before.isEmpty() ? record : before + u' ' + record);
}
