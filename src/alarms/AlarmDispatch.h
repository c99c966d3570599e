#pragma once

#include "AlarmEmailQueue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

struct SiteRecord;

// One minute of alarm e-mail dispatch over the program's alarm list: each channel's start delay
// counted down, then each recipient slot whose minute offset is due tested against its event code
// and its master entry's time window. It decides who is mailed; sending is the caller's.
namespace AlarmDispatch {

struct Mail
{
    AlarmKey key; // the alarm list entry it belongs to
    QString address;
    QString subject;
    QString body;
    QString progress; // " [sent out of recipients]"; empty for a disconnect e-mail
};

struct Outcome
{
    QList<Mail> mails;
    QStringList posts; // for the message log, under "EMAIL"
    // Every entry has processed all its recipients: the timer may stop.
    bool allProcessed = true;
};

// `record` gives a site's record, or null for a site that is gone (its entries wait untouched).
using RecordLookup = std::function<const SiteRecord *(SiteId site)>;
Outcome tick(AlarmEmailQueue &queue, const RecordLookup &record, QTime now);

} // namespace AlarmDispatch
