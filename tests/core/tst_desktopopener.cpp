#include "DesktopOpener.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A file opened with the desktop's program: a failure of any kind comes back in words, from the
// event loop; a launcher that opened it says nothing.
class DesktopOpenerTest : public QObject
{
    Q_OBJECT

private slots:
    void failuresAreSaid_data()
    {
        QTest::addColumn<QByteArray>("launcher"); // the launcher's script; empty: no launcher at all
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("said");        // what the answer starts with; empty: nothing
        QTest::newRow("opened") << QByteArray("exit 0") << true << QString();
        QTest::newRow("no program for the type")
            << QByteArray("echo 'no method available for opening' >&2; exit 3") << true
            << "No program on this desktop opens \"%1\" (launcher ended with code 3: no method available for opening).";
        QTest::newRow("no launcher") << QByteArray() << true << "No program on this desktop opens \"%1\": ";
        QTest::newRow("no file") << QByteArray("exit 0") << false << "\"%1\" does not exist yet.";
    }

    void failuresAreSaid()
    {
        QFETCH(QByteArray, launcher);
        QFETCH(bool, fileThere);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Tank HW Error Log.txt"));
        if (fileThere) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString program = dir.filePath(QStringLiteral("launcher"));
        if (!launcher.isEmpty()) {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n" + launcher + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QStringList answers;
        DesktopOpener::open(file, [&](const QString &why) { answers << why; }, program);
        if (said.isEmpty()) {
            QTest::qWait(300);
            QCOMPARE(answers, QStringList());
            return;
        }
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY2(answers.first().startsWith(said.arg(file)), qPrintable(answers.first()));
    }
};

KORVO_TEST(DesktopOpenerTest)
#include "tst_desktopopener.moc"
