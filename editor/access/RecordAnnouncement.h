#pragma once

#include <QStringList>

class QWidget;

// Tells a screen reader, as a notification of the window, which record is now on show: the
// parts given, each without its padding, the empty ones left out. A push of "+" leaves the focus
// where it was and changes only texts a screen reader is not reading, so nothing else would be
// said. What comes before, if anything, is said first ("the record ... was deleted").
void AnnounceRecord(QWidget *window, const QStringList &parts, const QString &before = {});
