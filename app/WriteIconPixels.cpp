// Run when the program is built: writes the window icon's PNGs as C++ arrays of the pixels Qt draws
// them with (ARGB32, premultiplied), so that the program shows its icon without decoding an image.
//
//   write_icon_pixels OUTPUT.cpp SIZE=PNG...
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>

// Everything is gathered in memory and written at the end, so an argument that fails leaves the
// output file untouched. The order of the arguments becomes the order of the table. Each SIZE may
// appear only once, because it names its array.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_icon_pixels OUTPUT.cpp SIZE=PNG...\n");
        return 2;
    }
    QByteArray out = "// Written by write_icon_pixels when the program is built.\n"
                     "#include \"WindowIconPixels.h\"\n\nnamespace {\n";
    QByteArray table = "const IconPixels WINDOW_ICON_PIXELS[] = {\n";
    int sizes = 0;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const qsizetype equals = argument.indexOf('=');
        // Without an "=", left(-1) gives the whole text; the test of equals below catches that. A
        // SIZE that is no number becomes 0, which no loaded image measures.
        const int size = argument.left(equals).toInt();
        const QImage image = QImage(argument.mid(equals + 1), "png")
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (equals < 0 || image.isNull() || image.size() != QSize(size, size)) {
            std::fprintf(stderr, "write_icon_pixels: %s is not a %d-pixel square PNG\n", argv[i],
                         size);
            return 1;
        }
        // The arrays go straight to out and their rows to table, which is appended last, since it
        // refers to arrays that must already be declared.
        out += "\nconst std::uint32_t PIXELS_" + QByteArray::number(size) + "[] = {";
        for (int y = 0; y < size; ++y) {
            // Read as whole 32-bit values, so the digits written do not depend on the machine's
            // byte order.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            // Eight pixels to a line, starting afresh at each row. Zeros on the left keep eight
            // digits: ff becomes 0x000000ff.
            for (int x = 0; x < size; ++x)
                out += ((x % 8 == 0) ? "\n    0x" : " 0x") +
                       QByteArray::number(line[x], 16).rightJustified(8, '0') + ',';
        }
        out += "\n};\n";
        table +=
            "    {" + QByteArray::number(size) + ", PIXELS_" + QByteArray::number(size) + "},\n";
        ++sizes;
    }
    out += "\n} // namespace\n\n" + table +
           "};\n\nconst int WINDOW_ICON_SIZES = " + QByteArray::number(sizes) + ";\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    // QFile buffers what it is given, so a full disk may show only at the flush.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "write_icon_pixels: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
