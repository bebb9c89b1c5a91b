#pragma once

// A text box selects its whole text when Tab brings the focus to it and drops the selection when
// the focus leaves; Qt reports both to screen readers, which then read the value before the box
// is even announced, read it again with the box, and say "text unselected" on leaving. From this
// call on, a box's selection and caret reach screen readers only while it holds the focus and its
// focus has been announced. Called once.
void QuietFocusSelections();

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
