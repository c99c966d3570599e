#pragma once

#include "ScriptInstruments.h"
#include "vbs/HostObject.h"

#include <QPointer>

#include <memory>

class Site;
#include "SMTPMailer.h"

// A site as scripts see it, under the site's label: the readings and alarm states of its
// instruments, their labels and scales, its relays, its connection, its data log, e-mail and the
// values scripts keep between runs. A channel outside the site's controls reads as 0 (or False)
// and ignores writes and presses.
class SiteScriptObject : public korvo::vbs::HostObject
{
public:
    // ReadOnly serves formulas evaluated every half second: members that act (relays, the
    // connection, e-mail, log entries) and every setter raise "Permission denied".
    enum class Access { Full, ReadOnly };

    SiteScriptObject(Site &site, std::unique_ptr<ScriptInstruments> instruments, Access access,
                     SMTPMailer *mailer);
    ~SiteScriptObject() override;

    QString typeName() const override { return QStringLiteral("Site"); }
    QStringList memberNames() const override;
    korvo::vbs::Value call(const QString &member, const QList<korvo::vbs::Value> &args) override;
    void assign(const QString &member, const QList<korvo::vbs::Value> &args,
                const korvo::vbs::Value &value) override;

    struct Member;

    // For the member table.
    Site &site() const;
    ScriptInstruments &instruments() const { return *m_instruments; }
    // The channel (from 0) the first argument names, or -1 outside the site's controls.
    int channel(const QList<korvo::vbs::Value> &args) const;
    void sendEmail(const QList<korvo::vbs::Value> &args);

private:
    const Member &find(const QString &name) const;
    void checkAllowed(const Member &member) const;

    QPointer<Site> m_site;
    std::unique_ptr<ScriptInstruments> m_instruments;
    Access m_access;
    QPointer<SMTPMailer> m_mailer;
};
