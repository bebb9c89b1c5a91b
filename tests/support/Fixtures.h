#pragma once

#include "RecordTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A file's bytes, or "<unreadable>" when it cannot be read.
QByteArray ReadBytes(const QString &path);
bool WriteBytes(const QString &path, const QByteArray &bytes);

// Bytes of no kind at all, the same for the same seed.
QByteArray RandomBytes(qsizetype size, quint32 seed);

// A table loaded with these records, each as date, description, notice and renewal.
RecordTable TableOf(const QList<QStringList> &records);
