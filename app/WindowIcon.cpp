#include "WindowIcon.h"

#include "WindowIconPixels.h"

#include <QImage>
#include <QPixmap>

QIcon WindowIcon()
{
    QIcon icon;
    for (int i = 0; i < WINDOW_ICON_SIZES; ++i) {
        const IconPixels &size = WINDOW_ICON_PIXELS[i];
        // The pixels are already in the form a pixmap keeps them: nothing is decoded or converted.
        // Added as pixmaps: an icon made from a file name first looks for an icon engine of its
        // type.
        icon.addPixmap(QPixmap::fromImage(
            QImage(reinterpret_cast<const uchar *>(size.pixels), size.size, size.size,
                   size.size * int(sizeof(std::uint32_t)), QImage::Format_ARGB32_Premultiplied)));
    }
    return icon;
}
