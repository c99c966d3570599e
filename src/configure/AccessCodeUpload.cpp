#include "AccessCodeUpload.h"

#include "Dialogs.h"
#include "KorvoCommands.h"
#include "Program.h"
#include "Site.h"

AccessCodeUpload::AccessCodeUpload(Program &program, Site &site, AccessCodes::Kind kind, int index, const QString &code,
                                   int level, int address)
    : QObject(&site), m_program(program), m_site(site), m_kind(kind), m_index(index), m_code(code), m_level(level),
      m_address(address)
{
    connect(&site, &Site::memoryWritten, this, [this](int type, int at, bool ok, const QString &tag) {
        if (tag == Tag)
            written(type, at, ok);
    });
    connect(&site, &Site::statusChanged, this, &AccessCodeUpload::connectionChanged);
}

AccessCodeUpload *AccessCodeUpload::start(Program &program, Site &site, AccessCodes::Kind kind, int index,
                                          const QString &code, int level, QueuedCommand record)
{
    record.tag = Tag;
    const int before = site.queue().count();
    auto *upload = new AccessCodeUpload(program, site, kind, index, code, level, record.addressValue());
    site.addCommand(record);
    // A site that is not connected, or reached through its web server, drops the record (and
    // so does a full queue); the record runs only once the event loop is free again.
    if (site.queue().count() <= before) {
        delete upload;
        return nullptr;
    }
    return upload;
}

void AccessCodeUpload::written(int kind, int address, bool ok)
{
    if (m_ended || kind != QueuedCommand::EEPROMWrite || address != m_address)
        return;
    if (!ok) {
        const quint8 code = m_site.lastResultCode();
        end(false,
            code == KorvoCmd::Result::NoAnswer          ? QStringLiteral("Unit not responding")
                : code == KorvoCmd::Result::AccessLevel ? QStringLiteral("Access level too low for this code")
                                                        : QStringLiteral("The unit refused the code"));
        return;
    }
    const int level = m_index == AccessCodes::MasterTelephoneIndex ? AccessCodes::MasterTelephoneLevel : m_level;
    AccessCodes::store(m_site.eeprom(), m_kind, m_index, m_code, level);
    end(true);
}

void AccessCodeUpload::connectionChanged()
{
    // A site that lost its connection has emptied its queue: the write will never run.
    if (!m_ended && !m_site.IsConnected())
        end(false, QStringLiteral("Unit not responding"));
}

void AccessCodeUpload::end(bool stored, const QString &reason)
{
    m_ended = true;
    m_code.clear();
    // Which code changed, never the code itself. A computer code's index is its level; a
    // telephone code carries a level of its own.
    m_site.audit(QStringLiteral("Access code change"),
                 m_kind == AccessCodes::Kind::Computer
                     ? QStringLiteral("computer code %1").arg(m_index)
                     : QStringLiteral("telephone code %1, level %2").arg(m_index).arg(m_level),
                 stored ? QStringLiteral("stored by the unit") : QStringLiteral("not stored: ") + reason);
    // Whoever waits for the outcome hears it before the box, so it can unlock its fields.
    emit finished(stored);
    if (stored)
        m_program.dialogs().message(QStringLiteral("Password updated succesfully."),
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Information);
    else
        m_program.dialogs().message(QStringLiteral("Password(s) not uploaded and not saved.\r\n") + reason,
                                    QString::fromLatin1(Program::Title), Dialogs::Icon::Exclamation);
    deleteLater();
}
