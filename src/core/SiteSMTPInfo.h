#pragma once

#include "FixedArrays.h"

#include <QString>
#include <array>

// The e-mail settings of a site: the mail server, the sender, the master e-mail list and which
// master entries each channel's alarms go to.
struct SiteSMTPInfo
{
    static constexpr int MasterEmailCount = 50;
    static constexpr int RecipientSlots = 20; // per channel
    static inline const QString DefaultSendersEmail = QStringLiteral("noreply@korvocontroller.local");

    QString SMTPServer;
    quint16 SMTPPort = 25;
    bool ReqAuth = false;
    QString AuthUN; // Base64
    QString AuthPW; // Base64
    QString SendersEmail = DefaultSendersEmail;
    QString SendersName;
    bool UseOutlook = false; // hand mail to the local mail program instead of SMTP
    // Each entry: address, BS, name, BS, time window; an empty address marks an unused entry.
    std::array<QString, MasterEmailCount> CombinedInfo;
    // Each slot: master index, BS, minute offset, BS, event code; the first empty slot ends the list.
    PerChannel<std::array<QString, RecipientSlots>> ChanCombinedInfo;
    PerChannel<qint16> ChanStartEmailInt{}; // minutes before a channel's e-mails start
    QString AdditionalMsg;                  // appended to every alarm e-mail
};
