#pragma once

#include <QValidator>

// Keeps a single-line text box on one line: a line break that arrives by paste, drop or input
// method becomes one space before the box reports its text. A CR LF pair is one break.
class SingleLine : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &text, int &cursor) const override;
};
