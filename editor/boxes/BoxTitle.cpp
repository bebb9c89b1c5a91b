#include "BoxTitle.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

namespace {

// Qt's Wayland title bar: the title is drawn in a 14-pixel font; the icon takes 35 pixels on the
// left of the frame and the minimize, maximize and close buttons 77 on the right; the frame is
// 3 pixels wider than the box on each side.
constexpr int TITLE_PIXELS = 14;
constexpr int BUTTONS_SIDE = 77;
constexpr int FRAME_BORDER = 3;
constexpr int SPARE = 8;

} // namespace

void ShowWholeTitle(QMessageBox &box)
{
    QFont titleFont = box.font();
    titleFont.setPixelSize(TITLE_PIXELS);
    const int title = std::max(QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()),
                               box.fontMetrics().horizontalAdvance(box.windowTitle()));
    // Centred, the title reaches as far right as left: the buttons' side counts twice.
    const int width = title + 2 * (BUTTONS_SIDE + SPARE - FRAME_BORDER);
    // A message box takes its width from its layout's minimum: a spacer across it sets that.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid)
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
}
