#pragma once

struct QMetaObject;

// Screen readers are told that the widgets of this class are application windows, not plain
// panels. Called before the first of them is shown; a second call changes nothing.
void ReadAsApplicationWindow(const QMetaObject &windowClass);
