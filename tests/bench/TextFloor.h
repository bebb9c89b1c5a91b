#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// The least a window with text costs: a window of the editor's size with one label and one line
// edit in the fonts the editor uses, the floor the editor's start is measured against.
class TextFloor : public QWidget
{
public:
    TextFloor();

private:
    QLabel label;
    QLineEdit box;
};
