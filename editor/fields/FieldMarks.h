#pragma once

#include <QString>

#include <functional>

class QLineEdit;

// Shows, as the user types, what of a field's text storing would change: the part past what the
// archive keeps of it (width characters), drawn in red on a pink ground, and the characters the
// code page lacks, which would be stored as '?', drawn on a yellow ground with a wavy line under
// them. Both are said in the field's tooltip and in its accessible description; a mark that
// appears as the user types, pastes or drops text is also passed to tell, once, for a screen
// reader to announce (it reads a description only when the focus comes to the field).
void MarkField(QLineEdit *box, qsizetype width, std::function<void(const QString &)> tell);
