#pragma once

#include <QtGlobal>

class QLineEdit;

// Shows, as the user types, the part of a field's text past what the archive keeps of it
// (width characters): drawn in red on a pink ground, and said in the field's tooltip and in its
// accessible description, which a screen reader announces as it changes.
void MarkTextPastWidth(QLineEdit *box, qsizetype width);
