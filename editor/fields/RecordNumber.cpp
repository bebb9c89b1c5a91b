/*
 * Sorts typed text into nothing, a whole number or something else with one anchored pattern;
 * whatever follows a slash is accepted unread.
 */
#include "RecordNumber.h"

#include <QRegularExpression>

#include <limits>

RecordAsked ReadRecordAsked(const QString &typed)
{
    // Only the digits 0 to 9: a number in another script is no record number here.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?[0-9]+)\\s*(/.*)?$"));
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return {RecordAsked::Nothing, 0, QString()};
    const QRegularExpressionMatch match = number.match(typed);
    if (!match.hasMatch())
        return {RecordAsked::NotANumber, 0, trimmed};
    const QString written = match.captured(1);
    bool held = false;
    qint64 value = written.toLongLong(&held);
    // The pattern lets through only a sign and digits, so the conversion fails only on overflow;
    // the limit of the same sign keeps the number out of range.
    if (!held)
        value = written.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                     : std::numeric_limits<qint64>::max();
    return {RecordAsked::Number, value, written};
}
