// The file forms of the container, kept apart from the cipher itself because they report to
// the program's error log.
#include "modMD5Shell.h"
#include "OwnerOnlyFile.h"

#include "ErrorTrap.h"

#include <QFile>
#include <QSaveFile>

namespace modMD5Shell {

bool EncMD5(Program &program, const QString &sourcePath, const QString &targetPath, const QString &keyText,
            const ContainerHeader &header, const ContainerVersion &version, const Progress &progress)
{
    QFile source(sourcePath);
    QSaveFile target(targetPath);
    if (!source.open(QIODevice::ReadOnly)) {
        ErrorTrap::report(program, 53, source.errorString());
        return false;
    }
    if (!OwnerOnlyFile::open(target)) {
        ErrorTrap::report(program, 75, target.errorString());
        return false;
    }
    if (!WriteContainer(source, target, keyText.toLatin1(), header, version, NewSeed(), progress)
        || !OwnerOnlyFile::commit(target)) {
        target.cancelWriting();
        ErrorTrap::report(program, 75, QStringLiteral("Unable to write ") + targetPath);
        return false;
    }
    return true;
}

bool DecMD5(Program &program, const QString &sourcePath, const QString &targetPath, const QString &keyText,
            const Progress &progress)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        ErrorTrap::report(program, 53, source.errorString());
        return false;
    }
    // The plain content of a site file holds its secrets.
    QSaveFile target(targetPath);
    if (!OwnerOnlyFile::open(target)) {
        ErrorTrap::report(program, 75, target.errorString());
        return false;
    }
    const ReadResult result = ReadContainer(source, target, keyText.toLatin1(), nullptr, nullptr, progress);
    if (result != ReadResult::Ok) {
        // A wrong key is the expected answer, not a fault; only a failing device is logged.
        target.cancelWriting();
        if (result == ReadResult::WriteFailed)
            ErrorTrap::report(program, 75, QStringLiteral("Unable to write ") + targetPath);
        return false;
    }
    if (!OwnerOnlyFile::commit(target)) {
        ErrorTrap::report(program, 75, target.errorString());
        return false;
    }
    return true;
}

} // namespace modMD5Shell
