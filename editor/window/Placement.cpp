#include "Placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Before it is first shown a window does not know the frame its window manager will give it: room
// for a usual title bar and border is kept.
constexpr QMargins FRAME_ALLOWANCE{4, 32, 4, 4};

int FitSpan(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect FitInside(const QRect &frame, const QRect &available)
{
    return QRect(FitSpan(frame.left(), frame.width(), available.left(), available.width()),
                 FitSpan(frame.top(), frame.height(), available.top(), available.height()),
                 frame.width(), frame.height());
}

void PlaceOnScreen(QWidget *window, const QRect &designClientArea)
{
    const QScreen *screen = QGuiApplication::screenAt(designClientArea.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return window->setGeometry(designClientArea);
    const QRect frame = designClientArea.marginsAdded(FRAME_ALLOWANCE);
    const QRect placed = FitInside(frame, screen->availableGeometry());
    window->setGeometry(placed.marginsRemoved(FRAME_ALLOWANCE));
}
