/*
 * Runs one minute of e-mail dispatch over the alarm queue and changes the entries in place: the
 * minute count, the started flag and the sent count. A disconnect entry is mailed once, to the
 * site's disconnect address. Any other entry counts minutes until its channel's start delay has
 * passed, then sends to each recipient slot whose offset equals the current minute, provided the
 * slot's event code and its master entry's time window allow it. The result lists the mails and
 * the log lines; the caller does the sending.
 */
#include "AlarmDispatch.h"

#include "DispatchRules.h"
#include "SiteRecord.h"

namespace AlarmDispatch {
namespace {

QString progressOf(const AlarmEmailObj &e)
{
    // For example, 2 sent of 5 recipients gives " [2 out of 5]".
    return QStringLiteral(" [%1 out of %2]").arg(e.sent).arg(e.recipients);
}

void countMinute(AlarmEmailObj &e)
{
    // The count stops at MaxMinutes, so an alarm that lasts a long time cannot overflow it.
    e.minutes = qMin(e.minutes + 1, int(AlarmEmailObj::MaxMinutes));
}

void walkRecipients(AlarmEmailObj &e, const SiteSMTPInfo &smtp, QTime now, Outcome &out)
{
    for (const SiteSMTPInfo::RecipientSlot &slot : smtp.recipients(e.channel)) {
        bool ok = false;
        // The offset is trimmed first, so " 5 " counts as minute 5; text that is not a number
        // never matches any minute.
        const int offset = slot.offset.trimmed().toInt(&ok);
        if (!ok || offset != e.minutes)
            continue;
        const bool eventMatches = DispatchRules::eventMatches(slot.eventCode, e.kind);
        if (!eventMatches) {
            out.posts << QStringLiteral("Email to %1 was not sent due to alarm event restriction.").arg(slot.master) +
                             progressOf(e);
        }
        const bool known = slot.master >= 0 && slot.master < SiteSMTPInfo::MasterEmailCount;
        const SiteSMTPInfo::MasterEntry master = smtp.masterEntry(slot.master);
        bool windowAllows = true;
        if (eventMatches && !known) {
            out.posts << QStringLiteral("Email to %1 was not sent: the master e-mail list has no entry %1.").arg(slot.master) +
                             progressOf(e);
        } else if (eventMatches) {
            windowAllows = DispatchRules::isDuringValidTime(master.timeWindow, now);
            if (!windowAllows) {
                out.posts << QStringLiteral("Email to %1 was not sent due to alarm time restriction '%2'.")
                                     .arg(master.address, master.timeWindow) +
                                 progressOf(e);
            }
        }
        // Every due slot counts as handled whether or not it was mailed, so allProcessed can
        // become true even when some recipients were refused; the count rises before progressOf(),
        // so the first mail reads " [1 out of N]".
        ++e.sent;
        if (eventMatches && known && windowAllows)
            out.mails << Mail{e.key(), master.address, e.subject, e.body, progressOf(e)};
    }
}

} // namespace

Outcome tick(AlarmEmailQueue &queue, const RecordLookup &record, QTime now)
{
    Outcome out;
    for (int i = 0; i < queue.size(); ++i) {
        AlarmEmailObj &e = queue[i];
        const SiteRecord *site = record(e.site);
        // Entries of a site that is gone stay untouched until the site comes back or the entries
        // are removed.
        if (!site)
            continue;
        if (e.isDisconnect()) {
            // Once per loss of the line: a later tick, run for other entries, leaves it alone.
            if (e.sent < e.recipients) {
                out.mails << Mail{e.key(), site->DisconEmail, e.subject, e.body, QString()};
                e.sent = e.recipients;
            }
            continue;
        }
        if (e.channel >= int(site->SMTPInfo.ChanStartEmailInt.size()))
            continue;
        if (!e.started) {
            countMinute(e);
            // With a delay of 2, the entry reaches minutes 1, 2 and 3 on successive ticks; on the
            // third tick it starts with minutes reset to 0, and slots at offset 0 go out in that
            // same tick. With a delay of 0, it starts on the first tick.
            if (e.minutes > site->SMTPInfo.ChanStartEmailInt[size_t(e.channel)]) {
                e.started = true;
                e.minutes = 0;
            }
        }
        if (e.started) {
            walkRecipients(e, site->SMTPInfo, now, out);
            // The count is raised after the walk, so the slots for the next minute are due on the
            // next tick.
            countMinute(e);
        }
    }
    for (const AlarmEmailObj &e : queue.entries())
        out.allProcessed = out.allProcessed && e.sent >= e.recipients;
    return out;
}

} // namespace AlarmDispatch
