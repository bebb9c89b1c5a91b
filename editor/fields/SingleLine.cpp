#include "SingleLine.h"

#include "CodePage.h"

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

// Unicode's format characters (the zero-width space, the direction marks, the byte-order mark...)
// show nothing and come in unseen with pasted text, and the archive could only store them as '?'.
// The soft hyphen is one too, but the code page has it.
bool IsInvisibleFormat(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format && !CodePage::Has(c);
}

QString Cleaned(const QString &incoming)
{
    QString out;
    out.reserve(incoming.size());
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        const QChar c = incoming[i];
        if (c == '\r' && i + 1 < incoming.size() && incoming[i + 1] == '\n')
            continue; // the LF that follows stands for the pair
        if (c.isHighSurrogate() && i + 1 < incoming.size() && incoming[i + 1].isLowSurrogate()) {
            if (!IsInvisibleFormat(QChar::surrogateToUcs4(c, incoming[i + 1])))
                out.append(incoming.mid(i, 2));
            ++i;
        } else if (IsLineBreak(c) || c == '\t') {
            out.append(QChar(' '));
        } else if (!IsControl(c) && !IsInvisibleFormat(c.unicode())) {
            out.append(c);
        }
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

QString SingleLine::Clean(const QString &incoming)
{
    return Cleaned(incoming);
}
