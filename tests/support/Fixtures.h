#pragma once

#include "RecordTable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A file's bytes, or "<unreadable>" when it cannot be read.
QByteArray ReadBytes(const QString &path);
bool WriteBytes(const QString &path, const QByteArray &bytes);

// A table loaded with these records, each as date, description, notice and renewal.
RecordTable TableOf(const QList<QStringList> &records);
