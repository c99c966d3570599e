/*
 * Works on files without a unit: `site-file decode` and `encode`, and `users list`. Decode opens a
 * site file's container with the key, and writes the text only when it reads to its end as a site
 * export. Encode first checks that the text reads whole, then seals it into a container. Both
 * write through OwnerOnlyFile and QSaveFile. Users list loads a users file and prints each account
 * without its password. Every refusal writes "korvoctl: " and a reason to the error stream and
 * returns ExitRefused.
 */
#include "CtlFileCommands.h"
#include "OwnerOnlyFile.h"

#include "AccessLevels.h"
#include "KorvoCtl.h"
#include "SiteExport.h"
#include "SiteExportReader.h"
#include "SiteFile.h"
#include "UsersFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace {

// A users file holds a few hundred accounts at most.
constexpr qint64 MaxUsersFileSize = 16 * 1024 * 1024;

// True when the text is a site export that reads to its end: a site file whose body was cut
// short or damaged deciphers without complaint, but its records then no longer line up.
bool readsWhole(const QByteArray &text)
{
    // The text is read into a scratch SiteData, so checking it changes no site's data.
    SiteData scratch;
    return SiteExportReader(true, false).read(text, scratch);
}

} // namespace

CtlFileCommands::CtlFileCommands(const CtlArguments &arguments, QTextStream &in, QTextStream &out, QTextStream &err)
    : m_args(arguments), m_in(in), m_out(out), m_err(err)
{
}

int CtlFileCommands::run()
{
    if (m_args.command == QLatin1String("users"))
        return usersList();
    return siteFile();
}

int CtlFileCommands::refuse(const QString &why)
{
    m_err << "korvoctl: " << why << "\n";
    return KorvoCtl::ExitRefused;
}

std::optional<QByteArray> CtlFileCommands::readFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // The size is checked after opening, so a file that cannot be opened reports its open error
    // rather than its size.
    if (file.size() > limit) {
        refuse(QStringLiteral("%1 is too large for this command").arg(path));
        return std::nullopt;
    }
    return file.readAll();
}

bool CtlFileCommands::writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The steps stop at the first one that fails: opening, writing every byte, or committing. Any
    // failure is refused with the file's error string.
    if (!OwnerOnlyFile::open(file) || file.write(bytes) != bytes.size() || !OwnerOnlyFile::commit(file)) {
        refuse(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

int CtlFileCommands::siteFile()
{
    static const QString form = QStringLiteral("site-file decode|encode FILE --key KEY --to FILE");
    const QStringList &a = m_args.args;
    const QString verb = a.value(0);
    QString source, key, target;
    bool haveKey = false;
    // Options and the source may come in any order. For example, "decode in.bin --key - --to
    // out.txt" works. A "--key" or "--to" with no value after it, a second source, or an unknown
    // option is refused.
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == QLatin1String("--key") && i + 1 < a.size()) {
            key = a[++i];
            haveKey = true;
        } else if (a[i] == QLatin1String("--to") && i + 1 < a.size()) {
            target = a[++i];
        } else if (!a[i].startsWith(QLatin1String("--")) && source.isEmpty()) {
            source = a[i];
        } else {
            return KorvoCtl::badArguments(m_err, form);
        }
    }
    if ((verb != QLatin1String("decode") && verb != QLatin1String("encode")) || source.isEmpty() || target.isEmpty()
        || !haveKey)
        return KorvoCtl::badArguments(m_err, form);
    // "--key -" takes the key from the first line of standard input, out of sight of the
    // process list.
    if (key == QLatin1String("-"))
        key = m_in.readLine();
    return verb == QLatin1String("decode") ? decode(source, key, target) : encode(source, key, target);
}

int CtlFileCommands::decode(const QString &source, const QString &key, const QString &target)
{
    const auto bytes = readFile(source, SiteExport::MaxImportSize);
    if (!bytes)
        return KorvoCtl::ExitRefused;
    // The bytes are copied because QBuffer needs a modifiable QByteArray.
    QByteArray container = *bytes;
    QBuffer device(&container);
    device.open(QIODevice::ReadOnly);
    QByteArray text;
    // form is only filled in by readContainer. The Old warning is shown only when it reports that
    // form.
    SiteFile::ContainerForm form = SiteFile::ContainerForm::Sealed;
    switch (SiteFile::readContainer(device, key, text, {}, &form)) {
    case SiteFile::ContainerResult::NotSiteFile:
        return refuse(source + QStringLiteral(" is not a site file"));
    case SiteFile::ContainerResult::WrongKey:
        return refuse(QStringLiteral("the security key does not open ") + source);
    case SiteFile::ContainerResult::Damaged:
        return refuse(source + QStringLiteral(" is damaged or was changed: its seal or check value does not match"));
    case SiteFile::ContainerResult::Ok:
        break;
    }
    // The text is checked before writing, so a container that opens but holds a cut-short text
    // leaves no target file.
    if (!readsWhole(text))
        return refuse(source + QStringLiteral(" is damaged or cut short: its settings do not read to their end"));
    if (!writeFile(target, text))
        return KorvoCtl::ExitRefused;
    // The warning follows the successful write, so it accompanies a decoded text that was written.
    if (form == SiteFile::ContainerForm::Old)
        m_err << "korvoctl: " << source << " is in the older, unsealed form; encoding the text again seals it\n";
    m_out << "bytes=" << text.size() << "\n";
    return KorvoCtl::ExitOk;
}

int CtlFileCommands::encode(const QString &source, const QString &key, const QString &target)
{
    const auto text = readFile(source, SiteExport::MaxImportSize);
    if (!text)
        return KorvoCtl::ExitRefused;
    if (!readsWhole(*text))
        return refuse(source + QStringLiteral(" is not a whole site export text"));
    QByteArray container;
    QBuffer device(&container);
    device.open(QIODevice::WriteOnly);
    // The container is sealed with the current local time.
    if (!SiteFile::writeContainer(*text, device, key, QDateTime::currentDateTime()))
        return refuse(QStringLiteral("cannot encipher ") + source);
    if (!writeFile(target, container))
        return KorvoCtl::ExitRefused;
    m_out << "bytes=" << container.size() << "\n";
    return KorvoCtl::ExitOk;
}

int CtlFileCommands::usersList()
{
    // The form is exactly "list FILE".
    if (m_args.args.size() != 2 || m_args.args[0] != QLatin1String("list"))
        return KorvoCtl::badArguments(m_err, QStringLiteral("users list FILE"));
    const QString path = m_args.args[1];
    // Existence and size are checked before loading, so a missing file and an oversized file each
    // get their own refusal without being parsed.
    if (!QFile::exists(path))
        return refuse(QStringLiteral("no users file ") + path);
    if (QFile(path).size() > MaxUsersFileSize)
        return refuse(path + QStringLiteral(" is too large for a users file"));
    const UsersFile::Contents contents = UsersFile::loadUserData(path);
    // The loader's problem text is printed as it stands.
    if (contents.status != UsersFile::Status::Ok)
        return refuse(contents.problem);
    // Names, levels and dates only: the password field (hash or old clear text) never leaves the file.
    for (const UserAccount &account : contents.users.accounts()) {
        // The level is printed both as its number and as its list name, and the creation date in
        // yyyy-MM-dd form.
        m_out << QStringLiteral("name=%1 level=%2 level-text=%3 created=%4 creator=%5")
                     .arg(account.userName, QString::number(account.AccessLevel),
                          AccessLevels::listName(account.AccessLevel),
                          account.DateCreated.toString(QStringLiteral("yyyy-MM-dd")), account.CreatedBy)
              << "\n";
    }
    return KorvoCtl::ExitOk;
}
