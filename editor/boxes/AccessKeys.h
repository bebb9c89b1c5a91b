#pragma once

class QAbstractButton;
class QMessageBox;

// Left to Qt, a button's access key shows the button pressed for a tenth of a second and only then
// clicks it: the keys typed in that moment meet the window as it was before the click (the date
// typed after Alt+A goes to the record left behind, a Return after Alt+N clicks the button that has
// the focus first). From these calls on, the access key clicks at once, and every later key meets
// what the click made. The button keeps its look and the focus stays where it was, as with Qt's own
// click; only the pressed look of that tenth of a second is not shown.
void ClickAtOnceOnAccessKey(QAbstractButton *button);

// The same for the buttons of a message box, whose underlined letters also click them when typed
// alone (N for No, S for Sì).
void ClickAtOnceOnAccessKeys(QMessageBox *box);
