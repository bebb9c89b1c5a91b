#include "RecordAnnouncement.h"

#include "Announcement.h"

void AnnounceRecord(QWidget *window, const QStringList &parts)
{
    QStringList said;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            said.append(part.trimmed());
    Announce(window, said.join(QStringLiteral(", ")));
}
