#pragma once

#include "FixedArrays.h"

#include <QList>
#include <QString>
#include <array>

// The e-mail settings of a site: the mail server, the sender, the master e-mail list and which
// master entries each channel's alarms go to.
struct SiteSMTPInfo
{
    // How alarm e-mail reaches the site's server. The site file stores the number; a number
    // it does not know reads as None, the plain dialogue sites had before this setting existed.
    enum class Tls : quint8 {
        None = 0,
        StartTlsIfOffered = 1,
        StartTlsRequired = 2,
        Implicit = 3, // TLS from the first byte, as on port 465
    };
    static Tls tlsFromNumber(qint64 number);

    static constexpr int MasterEmailCount = 50;
    static constexpr int RecipientSlots = 20; // per channel
    static inline const QString DefaultSendersEmail = QStringLiteral("noreply@korvocontroller.local");

    QString SMTPServer;
    quint16 SMTPPort = 25;
    // A new site uses STARTTLS whenever its server offers it.
    Tls SMTPTls = Tls::StartTlsIfOffered;
    bool ReqAuth = false;
    QString AuthUN; // Base64
    QString AuthPW; // Base64
    // The password goes over a connection without TLS only when the operator allows it.
    bool AuthWithoutTls = false;
    // For servers that take no password: where the XOAUTH2 access token comes from, the first
    // line of a file or of what a command (the site's token helper, run without a shell) prints.
    QString OAuthTokenFile;
    QString OAuthTokenCommand;
    QString SendersEmail = DefaultSendersEmail;
    QString SendersName;
    bool UseOutlook = false; // hand mail to the local mail program instead of SMTP
    // Each entry: address, BS, name, BS, time window; an empty address marks an unused entry.
    std::array<QString, MasterEmailCount> CombinedInfo;
    // Each slot: master index, BS, minute offset, BS, event code; the first empty slot ends the list.
    PerChannel<std::array<QString, RecipientSlots>> ChanCombinedInfo;
    PerChannel<qint16> ChanStartEmailInt{}; // minutes before a channel's e-mails start
    QString AdditionalMsg;                  // appended to every alarm e-mail

    // The character that separates the parts of a master entry and of a recipient slot.
    static inline const QChar Separator = QChar(8);

    // A master entry split into its parts; an index outside the list gives an unused entry.
    struct MasterEntry
    {
        QString address;
        QString name;
        QString timeWindow;
    };
    MasterEntry masterEntry(int index) const;
    static QString combine(const MasterEntry &entry);

    // A channel's recipient slot split into its parts. `master` is -1 when the slot does not
    // name a whole number; it may still lie outside the master list.
    struct RecipientSlot
    {
        int master = -1;
        QString offset; // minutes after the start delay, as stored
        int eventCode = -1;
    };
    static RecipientSlot recipientSlot(const QString &slot);
    // The slots of channel c up to the first empty one.
    QList<RecipientSlot> recipients(int c) const;
};
