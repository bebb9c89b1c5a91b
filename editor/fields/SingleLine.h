#pragma once

#include <QValidator>

class QLineEdit;

// Keeps what comes into a single-line text box, by typing, paste, drop or input method, to text
// the archive can hold on one line: a line break or a tab becomes one space (a CR LF pair is one
// break), other control characters and the invisible format characters the code page lacks (the
// zero-width space, the direction marks...) are left out, and the new text is composed (NFC), so
// that an "e" followed by a combining accent is stored as the one character the code page has. Only
// what comes in is changed: a text shown as the archive holds it stays as it is, byte for byte.
class SingleLine : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &text, int &cursor) const override;

    // Shows text in box exactly as held, whatever characters it has.
    static void ShowHeld(QLineEdit *box, const QString &text);
    // What coming in makes of a text on its own: its line breaks and tabs spaces, its other
    // control characters left out, composed.
    static QString Clean(const QString &incoming);

private:
    mutable QString accepted; // the box's text as last let through
};
