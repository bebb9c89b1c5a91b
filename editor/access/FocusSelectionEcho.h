#pragma once

// A text box selects its whole text when Tab brings the focus to it and drops the selection when
// the focus leaves; Qt reports both to screen readers, which then read the value before the box
// is even announced, read it again with the box, and say "text unselected" on leaving. From this
// call on, a box's selection and caret reach screen readers only while it holds the focus and its
// focus has been announced. Called once.
void QuietFocusSelections();

#include <functional>

class QLineEdit;

// Runs change with the caret and the selection of box kept from screen readers: for a text the
// program puts into the box with the focus, which is read out as it changes, and selects so that
// typing replaces it; the caret's move would have it read again.
void WithQuietCaret(QLineEdit *box, const std::function<void()> &change);

// While it lives, the text that the window puts into the box with the focus to show another record
// reaches screen readers as the box's value only, not as text typed, which they would read out
// again beside the record's news.
class QuietRecordChange
{
public:
    QuietRecordChange();
    ~QuietRecordChange();
    QuietRecordChange(const QuietRecordChange &) = delete;
    QuietRecordChange &operator=(const QuietRecordChange &) = delete;
};
