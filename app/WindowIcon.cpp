#include "WindowIcon.h"

#include <QImageReader>
#include <QPixmap>

QIcon WindowIcon()
{
    QIcon icon;
    for (const char *size : {"16", "32", "64", "128"}) {
        // Read as PNG with no guessing: a reader left to guess asks every image plugin first,
        // loading each of them, the SVG one included.
        QImageReader reader(QStringLiteral(":/icons/scadiario-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        // Added as pixmaps: an icon made from a file name first looks for an icon engine of its
        // type.
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}
