// The window's colours whatever the desktop's theme: under a dark theme's palette it is drawn pixel
// for pixel as under Qt's light one, and every text it draws, in every state it can be in, reads
// at 4.5:1 or more against its ground.
#include "ArchiveFile.h"
#include "Fixtures.h"
#include "WindowHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <map>

namespace {

const QByteArray A = "01/01/2027Bollo auto Panda                   -15 1 anno      \r\n";

// The palette Qt is given by its GTK theme under GNOME's dark Adwaita, as Debian 12's Qt 6.4 has
// it: role, then its active (and inactive) and its disabled colour.
QPalette DarkTheme()
{
    const std::tuple<QPalette::ColorRole, QRgb, QRgb> colours[] = {
        {QPalette::WindowText, 0xf0f0f0, 0x828282},
        {QPalette::Button, 0x323232, 0x323232},
        {QPalette::Light, 0x4b4b4b, 0x4b4b4b},
        {QPalette::Midlight, 0x2a2a2a, 0x2a2a2a},
        {QPalette::Dark, 0x212121, 0xbebebe},
        {QPalette::Mid, 0x262626, 0x262626},
        {QPalette::Text, 0xf0f0f0, 0x828282},
        {QPalette::BrightText, 0x4b4b4b, 0x4b4b4b},
        {QPalette::ButtonText, 0xf0f0f0, 0x828282},
        {QPalette::Base, 0x242424, 0x323232},
        {QPalette::Window, 0x323232, 0x323232},
        {QPalette::Shadow, 0x191919, 0x252525},
        {QPalette::Highlight, 0x308cc6, 0x919191},
        {QPalette::HighlightedText, 0xf0f0f0, 0xf0f0f0},
        {QPalette::Link, 0x308cc6, 0x308cc6},
        {QPalette::AlternateBase, 0x2b2b2b, 0x2b2b2b},
        {QPalette::PlaceholderText, 0xf0f0f0, 0xf0f0f0},
    };
    QPalette dark;
    for (const auto &[role, enabled, disabled] : colours) {
        dark.setColor(QPalette::Active, role, QColor(enabled));
        dark.setColor(QPalette::Inactive, role, QColor(enabled));
        dark.setColor(QPalette::Disabled, role, QColor(disabled));
    }
    dark.setColor(QPalette::PlaceholderText, QColor(0xf0, 0xf0, 0xf0, 0x80));
    return dark;
}

// The relative luminance and contrast ratio of the Web Content Accessibility Guidelines.
double Luminance(QColor colour)
{
    const auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

double Contrast(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a text reads on its ground in a region of the picture: the text is the pixel that stands
// out most from the ground (glyphs are drawn solid at their core). The ground is the colour most
// of the region has, or else the one given, and then only the smallest rectangle that holds every
// pixel of it is read.
struct Reading
{
    QColor ground;
    QColor text;
    double contrast;
};

Reading ReadingOf(const QImage &image, QRect region, QColor ground)
{
    if (!ground.isValid()) {
        std::map<QRgb, int> counts;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                ++counts[image.pixel(x, y)];
        ground = QColor(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
                            return a.second < b.second;
                        })->first);
    } else {
        QRect within;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (image.pixel(x, y) == ground.rgb())
                    within |= QRect(x, y, 1, 1);
        region = within;
    }
    Reading reading{ground, ground, 1};
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (const double c = Contrast(image.pixelColor(x, y), ground); c > reading.contrast)
                reading = {ground, image.pixelColor(x, y), c};
    return reading;
}

// Whether a control shows a text: a line edit may show none, or its placeholder while it has no
// focus.
bool ShowsText(QWidget *control)
{
    if (auto *box = qobject_cast<QLineEdit *>(control))
        return !box->text().isEmpty() || (!box->hasFocus() && !box->placeholderText().isEmpty());
    return qobject_cast<QLabel *>(control) || qobject_cast<QPushButton *>(control);
}

} // namespace

class TestWindowColours : public QObject, WindowHarness
{
    Q_OBJECT

    QPalette light;

    // The window drawn under the light palette and under the dark one: the same picture.
    QImage Drawn()
    {
        const QImage lit = window->grab().toImage();
        // As a theme gives it: the application's palette, of which the widgets hear by event.
        QApplication::setPalette(DarkTheme());
        QCoreApplication::processEvents();
        const QImage dark = window->grab().toImage();
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
        if (lit != dark) {
            lit.save(dir->filePath("light.png"));
            dark.save(dir->filePath("dark.png"));
        }
        [&] { QVERIFY2(lit == dark, "the window is drawn otherwise under a dark theme"); }();
        return lit;
    }

    // Every text of the window against its ground, and the grounds given inside the fields.
    void CheckContrast(const QImage &image, const QList<QColor> &fieldGrounds)
    {
        for (QWidget *control : window->findChildren<QWidget *>()) {
            if (control->window() != window.get() || !control->isVisible() || !ShowsText(control))
                continue;
            // Inside the frames that line edits and buttons are drawn with.
            const int frame = qobject_cast<QLabel *>(control) ? 0 : 4;
            const QRect region = control->geometry().adjusted(frame, frame, -frame, -frame);
            QList<QColor> grounds{QColor()};
            if (qobject_cast<QLineEdit *>(control))
                grounds += fieldGrounds;
            for (const QColor &ground : grounds) {
                const Reading reading = ReadingOf(image, region, ground);
                if (ground.isValid() && reading.contrast == 1)
                    continue; // not in this field
                QVERIFY2(reading.contrast >= 4.5,
                         qPrintable(QString("%1: %2 on %3 reads at %4:1")
                                        .arg(control->objectName(), reading.text.name(),
                                             reading.ground.name())
                                        .arg(reading.contrast, 0, 'f', 2)));
            }
        }
    }

private slots:
    void initTestCase()
    {
        SetUpTestCase();
        light = QApplication::palette();
        QApplication::setCursorFlashTime(0); // a caret that never blinks, drawn the same each time
    }
    void init() { SetUp(); }
    void cleanup()
    {
        QApplication::setPalette(light);
        TearDown();
    }

    void sameAndReadableOnAnyTheme_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QList<QColor>>("grounds"); // inside the fields, beside their own
        const QColor selection(38, 112, 160), past(255, 200, 200), unstorable(255, 224, 128);
        QTest::newRow("record on show") << "record" << QList<QColor>{};
        QTest::newRow("text selected") << "selected" << QList<QColor>{selection};
        QTest::newRow("past the width and unstorable")
            << "marks" << QList<QColor>{past, unstorable};
        QTest::newRow("no record, the fields' placeholders") << "no record" << QList<QColor>{};
        QTest::newRow("disabled behind a box") << "disabled" << QList<QColor>{};
    }
    void sameAndReadableOnAnyTheme()
    {
        QFETCH(QString, state);
        QFETCH(QList<QColor>, grounds);
        QVERIFY(WriteBytes(Archive(), state == "no record" ? QByteArray() : A));
        if (state == "disabled") {
            QVERIFY(QFile::remove(Archive()));
            boxes->Answer([&](QMessageBox *box) {
                QVERIFY(!window->isEnabled());
                CheckContrast(Drawn(), grounds);
                MessageBoxes::KeyTo(box, Qt::Key_Return);
            });
        }
        Open();
        if (state == "disabled") {
            QTRY_COMPARE(EndStatus(), 1);
            return;
        }
        if (state == "selected") {
            QTest::keyClick(Ui().dateBox, Qt::Key_Tab);
            QCOMPARE(Ui().descriptionBox->selectedText(), "Bollo auto Panda");
        }
        if (state == "marks") {
            QTest::mouseClick(Ui().descriptionBox, Qt::LeftButton);
            QTest::keyClick(Ui().descriptionBox, Qt::Key_End);
            TypeKeys(Ui().descriptionBox, QString::fromUtf8(" e Łódź, "), 20);
            QTest::keyClicks(Ui().descriptionBox, "il passaggio di proprieta", {}, 20);
        }
        CheckContrast(Drawn(), grounds);
    }
};

QTEST_MAIN(TestWindowColours)
#include "tst_window_colours.moc"
