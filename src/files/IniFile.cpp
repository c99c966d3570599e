#include "IniFile.h"
#include "OwnerOnlyFile.h"

#include <QFile>
#include <QSaveFile>

// Bytes pass through unconverted: the files are Latin-1, one byte per character.
#define SI_NO_CONVERSION
// The packaged header keeps the template bodies behind this switch.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <string>

namespace {

// The INI library takes a line starting with "#" as a comment, but these files use "#" as a
// key (the entry counts of the window and script lists). Such keys are carried with a marker
// byte in front while the library holds them; the marker never reaches the file.
constexpr char KeyMarker = '\x01';

std::string toBytes(const QString &text)
{
    return text.toLatin1().toStdString();
}

std::string escapedKey(const QString &key)
{
    std::string bytes = toBytes(key.trimmed());
    if (!bytes.empty() && (bytes.front() == '#' || bytes.front() == KeyMarker))
        bytes.insert(bytes.begin(), KeyMarker);
    return bytes;
}

QByteArray escapedData(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size() + 16);
    bool lineStart = true;
    for (char c : raw) {
        if (lineStart && (c == '#' || c == KeyMarker))
            out.append(KeyMarker);
        out.append(c);
        if (c == '\n' || c == '\r')
            lineStart = true;
        else if (c != ' ' && c != '\t')
            lineStart = false;
    }
    return out;
}

QByteArray unescapedData(const std::string &saved)
{
    QByteArray out;
    out.reserve(qsizetype(saved.size()));
    bool lineStart = true;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const char c = saved[i];
        if (lineStart && c == KeyMarker && i + 1 < saved.size()) {
            out.append(saved[++i]);
            lineStart = false;
            continue;
        }
        out.append(c);
        lineStart = (c == '\n' || c == '\r');
    }
    return out;
}

bool load(CSimpleIniA &ini, const QString &file)
{
    ini.SetUnicode(false);
    ini.SetMultiKey(true); // a repeated key keeps its first value, as the profile reader does
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    ini.SetQuotes(true);
    QFile in(file);
    if (!in.exists())
        return true;
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = escapedData(in.readAll());
    return ini.LoadData(data.constData(), std::size_t(data.size())) >= 0;
}

// The spelling a name already has in the file, so that rewriting a value leaves the name as
// it stood; the wanted spelling when the name is new.
std::string spellingIn(const CSimpleIniA::TNamesDepend &names, const std::string &wanted)
{
    const SI_GenericNoCase<char> less;
    for (const CSimpleIniA::Entry &name : names) {
        if (!less(name.pItem, wanted.c_str()) && !less(wanted.c_str(), name.pItem))
            return name.pItem;
    }
    return wanted;
}

bool breaksLines(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

} // namespace

QString ReadIniValue(const QString &section, const QString &key, const QString &file)
{
    CSimpleIniA ini;
    if (!load(ini, file))
        return {};
    const char *value = ini.GetValue(toBytes(section.trimmed()).c_str(), escapedKey(key).c_str(), "");
    return QString::fromLatin1(value).left(MaxIniValueLength);
}

QStringList ReadIniKeys(const QString &section, const QString &file)
{
    CSimpleIniA ini;
    if (!load(ini, file))
        return {};
    CSimpleIniA::TNamesDepend names;
    ini.GetAllKeys(toBytes(section.trimmed()).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList keys;
    for (const CSimpleIniA::Entry &name : names) {
        const char *key = name.pItem;
        keys << QString::fromLatin1(key[0] == KeyMarker ? key + 1 : key);
    }
    return keys;
}

qint16 WriteIniValue(const QString &section, const QString &key, const QString &value, const QString &file)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty() || breaksLines(section) || breaksLines(key)
        || breaksLines(value) || section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('='))
        || key.trimmed().startsWith(QLatin1Char(';')) || key.trimmed().startsWith(QLatin1Char('['))) {
        return 0;
    }
    CSimpleIniA ini;
    if (!load(ini, file))
        return 0;
    CSimpleIniA::TNamesDepend names;
    ini.GetAllSections(names);
    const std::string sectionName = spellingIn(names, toBytes(section.trimmed()));
    names.clear();
    ini.GetAllKeys(sectionName.c_str(), names);
    const std::string keyName = spellingIn(names, escapedKey(key));
    // Reading takes a pair of quotes off a value, so one that is itself in quotes gets a pair more.
    // (The library adds the pair itself only to a value with blanks at either end.)
    std::string stored = toBytes(value);
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        stored = '"' + stored + '"';
    if (ini.SetValue(sectionName.c_str(), keyName.c_str(), stored.c_str(), nullptr, true) < 0)
        return 0;
    std::string saved;
    if (ini.Save(saved, false) < 0)
        return 0;
    // The options and the workspaces name the sites' files and hold the program's settings.
    QSaveFile out(file);
    if (!OwnerOnlyFile::open(out))
        return 0;
    const QByteArray bytes = unescapedData(saved);
    if (out.write(bytes) != bytes.size())
        return 0;
    return OwnerOnlyFile::commit(out) ? 1 : 0;
}
