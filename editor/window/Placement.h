#pragma once

#include <QRect>

class QWidget;

// The frame's place on the screen: where the design puts it when all of it fits the available area,
// else moved the least that brings all of it in. A frame larger than the area in one direction
// keeps its left or top edge, where its title and first fields are, on the area's edge.
QRect FitInside(const QRect &frame, const QRect &available);

// Places the window's client area at the design's place on the screen that place is on, moved the
// least so that the whole window, its frame included, stays visible.
void PlaceOnScreen(QWidget *window, const QRect &designClientArea);
