#pragma once

class QLineEdit;

// The keys and the context menu of a field's editing, as users of other desktops expect them:
// Shift+F10 opens the context menu, as the Menu key does; Ctrl+Y redoes, as Ctrl+Shift+Z does.
// In the menu, the entry that undoes says what it undoes, so that it is not taken for the window's
// "Annulla" button, which deletes the record; its paste cleans what it pastes (CleanInsert).
void GiveFieldMenu(QLineEdit *box);
