#include "SingleLine.h"

#include <QLineEdit>

#include <algorithm>

namespace {

bool IsLineBreak(QChar c)
{
    return c == '\n' || c == '\r' || c == QChar(0x85) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// C0, DEL and C1; the line breaks and the tab among them become spaces.
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

QString Cleaned(const QString &incoming)
{
    QString out;
    out.reserve(incoming.size());
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        const QChar c = incoming[i];
        if (c == '\r' && i + 1 < incoming.size() && incoming[i + 1] == '\n')
            continue; // the LF that follows stands for the pair
        if (IsLineBreak(c) || c == '\t')
            out.append(QChar(' '));
        else if (!IsControl(c))
            out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

} // namespace

QValidator::State SingleLine::validate(QString &text, int &cursor) const
{
    // What came in is what stands between the part before and the part after that did not change.
    const qsizetype shorter = std::min(text.size(), accepted.size());
    qsizetype before = 0;
    while (before < shorter && text[before] == accepted[before])
        ++before;
    qsizetype after = 0;
    while (after < shorter - before &&
           text[text.size() - 1 - after] == accepted[accepted.size() - 1 - after])
        ++after;
    // A combining mark typed after a letter composes with it.
    if (before > 0 && before < text.size() - after && text[before].isMark())
        --before;
    const qsizetype end = text.size() - after;
    const QString incoming = text.mid(before, end - before);
    const QString cleaned = Cleaned(incoming);
    if (cleaned != incoming) {
        text.replace(before, incoming.size(), cleaned);
        if (cursor >= end)
            cursor += int(cleaned.size() - incoming.size());
        else if (cursor > before)
            cursor = int(before + Cleaned(incoming.left(cursor - before)).size());
    }
    accepted = text;
    return Acceptable;
}

void SingleLine::ShowHeld(QLineEdit *box, const QString &text)
{
    if (auto *single = qobject_cast<const SingleLine *>(box->validator()))
        single->accepted = text;
    box->setText(text);
}
