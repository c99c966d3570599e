/*
 * Reads the fixed key text from the options file, keeping it only when it is exactly seven
 * lower-case letters, and appends the version: major 2, minor 5 appends "25".
 */
#include "FirmwareKey.h"

#include "IniFile.h"
#include "Program.h"

#include <QRegularExpression>

namespace FirmwareKey {

QString fixedText(const Program &program)
{
    static const QRegularExpression sevenLetters(QStringLiteral("^[a-z]{7}$"));
    const QString set = ReadIniValue(QLatin1String(Section), QLatin1String(Setting), program.optionsFile());
    return sevenLetters.match(set).hasMatch() ? set : QString::fromLatin1(Default);
}

QString keyText(const Program &program, int major, int minor)
{
    return fixedText(program) + QString::number(major) + QString::number(minor);
}

} // namespace FirmwareKey
