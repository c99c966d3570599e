/*
 * Tests conversion of phone numbers between typed text and the unit's dialling-code form in both
 * directions, along with the 30-code limit, refused characters and the messages logged under
 * "Main". Per these rows, the unit form is a count byte, plus 128 when the entry is enabled, then
 * the codes and a closing 15. toField and problem() share the same length rule, and fromField
 * reads a refused field back as an empty, disabled entry.
 */
#include "PhoneNumber.h"
#include "TempHome.h"
#include "TestRegistry.h"

#include <QTest>

namespace {

// Builds a QString whose characters carry the given code values, one per character, which is the
// form ProcessPhoneNum returns and reads.
QString unitForm(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += QChar(char16_t(c));
    return s;
}

// Joins each logged row as "source: message", so a test compares the whole log, source included.
QStringList messages(Program &program)
{
    QStringList list;
    for (const auto &row : program.messageLog().rows())
        list << row.source + QStringLiteral(": ") + row.message;
    return list;
}

} // namespace

class TestPhoneNumber : public QObject
{
    Q_OBJECT
private slots:
    void textToUnitForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("reported");
        // 135 is 128 for enabled plus 7 digit codes; the '-' yields no code, and 15 closes the
        // list.
        QTest::newRow("555-1234 enabled") << "555-1234" << true << unitForm({135, 5, 5, 5, 1, 2, 3, 4, 15}) << QStringList();
        // In this row '*' becomes 14 14, "p(2)" becomes 14 2 and '#' becomes 14 15, so the count
        // before the closing 15 is 7.
        QTest::newRow("star, 9, pause 2, hash") << "*9p(2)#" << false
                                                << unitForm({7, 14, 14, 9, 14, 2, 14, 15, 15}) << QStringList();
        // The '+' and the space are dropped while the rest still converts: count 4 for the codes 1
        // 5 5 5. Only the '+' is reported.
        QTest::newRow("leading plus is refused") << "+1 555" << false << unitForm({4, 1, 5, 5, 5, 15})
                                                 << QStringList{"Main: '+' can not be part of the phone number."};
        QTest::newRow("A before 5 is dropped silently") << "A5" << false << unitForm({1, 5, 15}) << QStringList();
        QTest::newRow("letters after F are refused") << "5x" << false << unitForm({1, 5, 15})
                                                     << QStringList{"Main: 'x' can not be part of the phone number."};
        QTest::newRow("empty, enabled") << "" << true << unitForm({128, 15}) << QStringList();
        // "p(0)" becomes 14 0, followed by the 1: count 3.
        QTest::newRow("pause 60 seconds") << "p(0)1" << false << unitForm({3, 14, 0, 1, 15}) << QStringList();
    }

    void textToUnitForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(QString, expected);
        QFETCH(QStringList, reported);
        // A fresh TempHome per row means the log holds only this conversion's messages.
        TempHome home;
        const PhoneNumber phones(*home.program);
        // A third argument of false converts text to unit form; the unitFormToText rows pass true
        // to convert the other way.
        QCOMPARE(phones.ProcessPhoneNum(text, enabled, false), expected);
        QCOMPARE(messages(*home.program), reported);
    }

    // A number that would not fit the 32-byte field is refused whole: a shortened number would
    // ring somebody else.
    void tooLongNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // 31 digits are 31 codes, 16 stars are 32 codes, and 29 ones plus a star are 31: each row
        // is over 30.
        QTest::newRow("31 digits") << QString(31, u'7');
        QTest::newRow("16 stars") << QString(16, u'*');
        QTest::newRow("a star past the 30th code") << QString(29, u'1') + u'*';
    }

    void tooLongNumbers()
    {
        QFETCH(QString, text);
        TempHome home;
        const PhoneNumber phones(*home.program);
        const QByteArray field = phones.toField(text, true);
        // A refused number gives count 0, so the entry is disabled, then the closing 15 and 30
        // bytes of 0xFF: 32 bytes in all.
        QCOMPARE(field, QByteArray("\x00\x0f", 2) + QByteArray(30, char(0xFF)));
        const QString why = PhoneNumber::problem(text);
        QCOMPARE(why, QStringLiteral("Phone number %1 has more than 30 dialling codes and can not be stored in the unit.").arg(text));
        // toField logs, once and under "Main", the same text that problem() returns.
        QCOMPARE(messages(*home.program), QStringList{QStringLiteral("Main: ") + why});
        bool enabled = true;
        // Reading that field back gives no text and clears the enabled flag.
        QCOMPARE(phones.fromField(field, 0, enabled), QString());
        QVERIFY(!enabled);
    }

    void problems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        // 14 stars make 28 codes and "p(1)" adds two more: exactly 30 codes, so there is no
        // problem.
        QTest::newRow("thirty codes fit") << QString(14, u'*') + "p(1)" << "";
        // A to D add no codes, so the 30 ones still fit.
        QTest::newRow("letters A to D count as nothing") << "ABCD" + QString(30, u'1') << "";
        QTest::newRow("plus sign") << "+1 555" << "'+' can not be part of the phone number.";
        QTest::newRow("lower-case letter") << "555x" << "'x' can not be part of the phone number.";
    }

    void problems()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(PhoneNumber::problem(text), problem);
    }

    void unitFormToText_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("enabledAfter");
        // 23 bytes of 0xFF pad a 9-byte record out to 32.
        const QByteArray padding(23, char(0xFF));
        QTest::newRow("star, 9, pause 2, hash")
            << QByteArray("\x07\x0e\x0e\x09\x0e\x02\x0e\x0f\x0f") << "*9p(2)#" << true << false;
        QTest::newRow("enabled 555-1234")
            << QByteArray("\x87\x05\x05\x05\x01\x02\x03\x04\x0f") + padding << "5551234" << false << true;
        // Fields of only 0xFF or only zeros read as empty and leave the enabled flag as it was.
        QTest::newRow("255 only") << QByteArray(32, char(0xFF)) << "" << true << true;
        QTest::newRow("zeros only") << QByteArray(32, '\0') << "" << true << true;
        // 0x80 with a count of 0 still sets enabled.
        QTest::newRow("enabled empty entry keeps its flag") << QByteArray("\x80\x0f", 2) + QByteArray(30, char(0xFF)) << ""
                                                            << false << true;
        // A 0xFF inside the counted codes is skipped; it does not end the number.
        QTest::newRow("a 255 inside is no padding") << QByteArray("\x03\x05\xff\x06\x0f") << "56" << true << false;
        // Count 127 runs past the bytes given, so reading stops at the end of the field and gives
        // "12".
        QTest::newRow("count beyond the field") << QByteArray("\x7f\x01\x02") << "12" << true << false;
        // A trailing 14 with nothing after it shows nothing.
        QTest::newRow("pause at the end") << QByteArray("\x02\x05\x0e\x0f") << "5" << true << false;
        // Codes 10 to 13 dial nothing; shown as text they would be signs that no upload sends.
        QTest::newRow("codes between digits and markers") << QByteArray("\x06\x05\x0a\x0b\x0c\x0d\x06\x0f") << "56"
                                                         << true << false;
        // A 14 followed by 13 also shows nothing, since 13 dials nothing.
        QTest::newRow("pause before such a code") << QByteArray("\x03\x05\x0e\x0d\x0f") << "5" << true << false;
    }

    void unitFormToText()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, expected);
        QFETCH(bool, enabledBefore);
        QFETCH(bool, enabledAfter);
        TempHome home;
        const PhoneNumber phones(*home.program);
        bool enabled = enabledBefore;
        // The byte field is widened to a QString with one character per byte, the form the reverse
        // conversion reads.
        QCOMPARE(phones.ProcessPhoneNum(QString::fromLatin1(field), enabled, true), expected);
        QCOMPARE(enabled, enabledAfter);
    }
};

KORVO_TEST(TestPhoneNumber)
#include "tst_phonenumber.moc"
