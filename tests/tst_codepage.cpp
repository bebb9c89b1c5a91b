/*
 * Checks a one-byte code page in both directions: bytes decoded to text, text written as a field
 * of a fixed number of bytes, and the question whether a character has a byte at all. Each slot
 * ending in _data fills the table for the slot named without it, which runs once per row. The
 * three have to agree: a character that Has refuses is written as '?', and one it accepts is
 * written as its own byte.
 */
#include "CodePage.h"
#include "Fixtures.h"

#include <QTest>

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    // Decoding has to give one character per byte, and width 256 then leaves nothing to pad or
    // cut. 0x0A and 0x0D are the two exceptions, since AppendField turns line breaks into spaces.
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = QText(CodePage::Decode(all.constData(), all.size()));
        QCOMPARE(text.size(), 256);
        std::string back;
        CodePage::AppendField(back, text.toStdU16String(), 256);
        QByteArray expected = all;
        expected[0x0A] = ' ';
        expected[0x0D] = ' ';
        QCOMPARE(QBytes(back), expected);
    }

    void characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Bollo auto, \"rata\"" << QByteArray("Bollo auto, \"rata\"");
        QTest::newRow("accented") << QString::fromUtf8("caffè però")
                                  << QByteArray("caff\xe8 per\xf2");
        QTest::newRow("euro and quotes")
            << QString::fromUtf8("€ “x” – ™") << QByteArray("\x80 \x93x\x94 \x96 \x99");
        // These bytes have no character of their own in the page, so each stands for the control
        // character of the same number, 0x8D for U+008D, and can be written back unchanged.
        QTest::newRow("undefined bytes as controls")
            << QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)
            << QByteArray("\x81\x8d\x8f\x90\x9d");
        // Built by count, since a QByteArray made from a literal ends at the first NUL.
        QTest::newRow("nul") << QString(QChar(0)) << QByteArray(1, '\0');
    }
    void characters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QText(CodePage::Decode(bytes.constData(), bytes.size())), text);
        std::string out;
        // The width is the number of bytes expected, so the field is filled exactly, without
        // padding.
        CodePage::AppendField(out, text.toStdU16String(), bytes.size());
        QCOMPARE(QBytes(out), bytes);
    }

    // What the window marks as unstorable: exactly the characters stored as '?'.
    void has_data()
    {
        QTest::addColumn<uint>("character");
        QTest::addColumn<bool>("had");
        QTest::newRow("letter") << uint('a') << true;
        QTest::newRow("question mark itself") << uint('?') << true;
        QTest::newRow("nul") << 0u << true;
        QTest::newRow("e grave") << 0xE8u << true;
        QTest::newRow("y diaeresis, the last byte") << 0xFFu << true;
        QTest::newRow("soft hyphen") << 0xADu << true;
        QTest::newRow("euro") << 0x20ACu << true;
        QTest::newRow("Y diaeresis at 0x9F") << 0x178u << true;
        QTest::newRow("undefined byte as its control") << 0x8Du << true;
        // Byte 0x80 is the euro, so U+0080 has no byte left, unlike U+008D above.
        QTest::newRow("C1 control the page lacks") << 0x80u << false;
        QTest::newRow("L with stroke") << 0x141u << false;
        QTest::newRow("o double acute") << 0x151u << false;
        QTest::newRow("Greek alpha") << 0x3B1u << false;
        QTest::newRow("Cyrillic zhe") << 0x436u << false;
        QTest::newRow("Chinese") << 0x5317u << false;
        QTest::newRow("zero-width space") << 0x200Bu << false;
        QTest::newRow("byte-order mark") << 0xFEFFu << false;
        QTest::newRow("replacement character") << 0xFFFDu << false;
        QTest::newRow("lone surrogate") << 0xD800u << false;
        QTest::newRow("emoji") << 0x1F382u << false;
    }
    void has()
    {
        QFETCH(uint, character);
        QFETCH(bool, had);
        QCOMPARE(CodePage::Has(char32_t(character)), had);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("padded") << "ab" << 5 << QByteArray("ab   ");
        QTest::newRow("empty") << "" << 3 << QByteArray("   ");
        QTest::newRow("cut") << "abcdefgh" << 3 << QByteArray("abc");
        QTest::newRow("not in the code page")
            << QString::fromUtf8("Ā€ж") << 4 << QByteArray("?\x80? ");
        // A character outside the basic plane is one character: one '?', counted once.
        QTest::newRow("emoji") << QString::fromUtf8("a😀b") << 3 << QByteArray("a?b");
        QTest::newRow("emoji cut after") << QString::fromUtf8("ab😀") << 2 << QByteArray("ab");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << 3 << QByteArray("?x ");
        // CR and LF are replaced one by one, not as a pair: 8 characters give 8 bytes, and the
        // ninth is padding.
        QTest::newRow("line breaks") << "a\r\nb\nc\rd" << 9 << QByteArray("a  b c d ");
        QTest::newRow("line break past the fast path")
            << QString::fromUtf8("è\n") << 2 << QByteArray("\xe8 ");
        QTest::newRow("C1 control the page lacks") << QString(QChar(0x80)) << 1 << QByteArray("?");
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QByteArray, bytes);
        // The field is added after what the string already holds; the '>' would be lost if
        // AppendField cleared it first.
        std::string out(">");
        CodePage::AppendField(out, text.toStdU16String(), width);
        QCOMPARE(QBytes(out), ">" + bytes);
    }
};

// The conversions need no application object, so none is made.
QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
