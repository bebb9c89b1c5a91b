#pragma once

// A text box selects its whole text when Tab brings the focus to it and drops the selection when
// the focus leaves; Qt reports both to screen readers, which then read the value before the box
// is even announced, read it again with the box, and say "text unselected" on leaving. From this
// call on, a box's selection and caret reach screen readers only while it holds the focus and its
// focus has been announced. Called once.
void QuietFocusSelections();
