// The window drawn with its fonts as the program asks for them, pixel for pixel against the same
// window with every font asked for under the design's own name, its stand-ins found as substitutes.
#include "ArchiveFile.h"
#include "ArchiveWindow.h"
#include "Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

class TestDesignFonts : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
        QFile archive(ARCHIVE_FILE_NAME);
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write("31/12/2027Bollo auto Panda gi\xe0 pagato?         -5 1 anno      \r\n"
                      "15/03/2027Revisione caldaia                  0  2 anni      \r\n");
        archive.close();
        RegisterFontSubstitutes();
    }

    void sameWindowAsWithTheDesignNames()
    {
        if (QFontDatabase::hasFamily("MS Sans Serif") || QFontDatabase::hasFamily("Comic Sans MS"))
            QSKIP("the design's own faces are installed: nothing stands in for them");
        ArchiveWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage asked = window.grab().toImage();

        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
        QFont::insertSubstitutions("Comic Sans MS", {"Comic Neue", "DejaVu Sans"});
        const std::map<QString, QString> designName{{"Liberation Sans", "MS Sans Serif"},
                                                    {"Comic Neue", "Comic Sans MS"}};
        int replaced = 0;
        for (QWidget *control : window.findChildren<QWidget *>()) {
            const QFont font = control->font();
            const auto design = designName.find(font.families().value(0));
            if (design == designName.end())
                continue;
            QFont byDesignName(design->second);
            byDesignName.setPointSizeF(font.pointSizeF());
            byDesignName.setBold(font.bold());
            byDesignName.setStretch(font.stretch());
            control->setFont(byDesignName);
            ++replaced;
        }
        QCOMPARE(replaced, 18);
        QApplication::processEvents();
        const QImage byDesignNames = window.grab().toImage();
        QCOMPARE(asked.size(), QSize(536, 430));
        QVERIFY(asked == byDesignNames);
    }

    // The window is made with the application's font lent to its boxes: once it is made, the
    // application's font and a box opened over the window are as they would be without it.
    void messageBoxesKeepTheApplicationsFont()
    {
        const QFont application = QApplication::font();
        const QMessageBox alone(QMessageBox::Warning, "Scadiario", "Testo", QMessageBox::Ok);
        const QFont boxAlone = alone.font();
        ArchiveWindow window;
        QCOMPARE(QApplication::font(), application);
        const QMessageBox over(QMessageBox::Warning, "Scadiario", "Testo", QMessageBox::Ok,
                               &window);
        QCOMPARE(over.font(), boxAlone);
        QVERIFY(over.font().families() != window.controls().dateBox->font().families());
    }
};

QTEST_MAIN(TestDesignFonts)
#include "tst_designfonts.moc"
