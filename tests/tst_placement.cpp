#include "BoxTitle.h"
#include "Placement.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Where the window and its boxes open, and how wide a box is, under the offscreen platform.
class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void fitInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("placed");

        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("fits: stays") << QRect(455, 251, 544, 466) << screen << QPoint(455, 251);
        QTest::newRow("touches the edges: stays")
            << QRect(736, 334, 544, 466) << screen << QPoint(736, 334);
        QTest::newRow("past the right and bottom: moved in")
            << QRect(900, 500, 544, 466) << screen << QPoint(736, 334);
        QTest::newRow("past the left and top: moved in")
            << QRect(-20, -5, 544, 466) << screen << QPoint(0, 0);
        QTest::newRow("only too low: moved up alone")
            << QRect(455, 251, 544, 466) << QRect(0, 0, 1024, 600) << QPoint(455, 134);
        QTest::newRow("panel on top: below it")
            << QRect(455, 10, 544, 466) << QRect(0, 32, 1280, 768) << QPoint(455, 32);
        QTest::newRow("second screen: inside that one")
            << QRect(1900, 251, 544, 466) << QRect(1280, 0, 1024, 768) << QPoint(1760, 251);
        // Twice the size at 200 %: 1080 x 924 on a 1280 x 800 screen, in device pixels.
        QTest::newRow("too high: top edge on the screen's, moved left the least")
            << QRect(910, 502, 1080, 924) << screen << QPoint(200, 0);
        QTest::newRow("too wide and too high: top-left corner")
            << QRect(910, 502, 1400, 924) << screen << QPoint(0, 0);
    }

    void fitInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, placed);
        QCOMPARE(FitInside(frame, available), QRect(placed, frame.size()));
    }

    // Under Wayland Qt draws a box's title centred over its frame, which is 3 pixels wider than
    // the box on each side, and cuts it 35 pixels from the frame's left and 77 from its right.
    void wholeTitleShows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("store") << "Termina il programma"
                               << "Memorizzo i nuovi dati ? ";
        QTest::newRow("delete") << "Annullo il Scadiario"
                                << "Sei sicuro ? ";
        QTest::newRow("notice") << "Scadiario"
                                << "Nessun record da cancellare.";
    }

    void wholeTitleShows()
    {
        QFETCH(QString, title);
        QFETCH(QString, prompt);
        QWidget parent;
        parent.resize(536, 430);
        parent.show();
        QMessageBox box(QMessageBox::NoIcon, title, prompt, QMessageBox::Yes | QMessageBox::No,
                        &parent);
        ShowWholeTitle(box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        QFont titleFont = box.font();
        titleFont.setPixelSize(14);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
        const int frameWidth = box.width() + 2 * 3;
        const int titleLeft = (frameWidth - titleWidth) / 2;
        QVERIFY2(titleLeft >= 35, qPrintable(QString::number(titleLeft)));
        QVERIFY2(titleLeft + titleWidth <= frameWidth - 77,
                 qPrintable(QString::number(frameWidth)));
        // Still both buttons, and centred on the window, to the pixel that rounding takes.
        QVERIFY(box.button(QMessageBox::Yes)->isVisible());
        QVERIFY(qAbs(box.geometry().center().x() - parent.geometry().center().x()) <= 1);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
