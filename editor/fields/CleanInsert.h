#pragma once

#include <QClipboard>

class QLineEdit;

// What is pasted, dropped or committed by an input method comes into the box already cleaned as
// the box's SingleLine cleans it, and the box inserts it as one step of its undo, as it inserts any
// paste. Left to the box, the raw text went in and the cleaning then set the whole text anew, which
// empties the undo: Ctrl+Z could not bring back what a cleaned paste replaced. Text that needs no
// cleaning is left to the box as it comes.
void CleanBeforeInsert(QLineEdit *box);

// Pastes the clipboard's text into the box, cleaned, as the box's own paste does.
void PasteCleaned(QLineEdit *box, QClipboard::Mode mode = QClipboard::Clipboard);
