#include "ProgramHome.h"
#include "TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// A program started without --home keeps its data beside it when it may (a build tree, an unpacked
// copy) and in the user's data folder when it is installed where it cannot write.
class ProgramHomeTest : public QObject
{
    Q_OBJECT

private slots:
    void besideTheProgramOrInTheUsersDataFolder()
    {
        QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
        QTemporaryDir beside;
        QCOMPARE(ProgramHome::chosen(beside.path()), beside.path());
        const QString userFolder = dataHome.filePath(QStringLiteral("KorvoController"));
        QCOMPARE(ProgramHome::userDataFolder(), userFolder);
        QCOMPARE(ProgramHome::chosen(beside.filePath(QStringLiteral("no-such-folder"))), userFolder);
        if (geteuid() != 0) {
            QFile::setPermissions(beside.path(), QFile::ReadOwner | QFile::ExeOwner);
            QCOMPARE(ProgramHome::chosen(beside.path()), userFolder);
            QFile::setPermissions(beside.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qunsetenv("XDG_DATA_HOME");
    }
};

KORVO_TEST(ProgramHomeTest)
#include "tst_programhome.moc"
