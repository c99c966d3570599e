/*
 * Collects what an SMTPMailer reports so a test can check it after the run. The constructor hooks
 * the mailer's Feedback signal, which appends an Entry in arrival order, and its messageDone
 * signal, which only bumps the counters. messages() and contains() then read the entries. The
 * lambdas capture this, so the log has to outlive any signal the mailer still emits.
 */
#pragma once

#include "SMTPMailer.h"

#include <QList>
#include <QStringList>
#include <optional>

// Everything a mailer reported, in order.
struct FeedbackLog
{
    struct Entry
    {
        OutgoingMail::Purpose purpose;
        QString message;
        int code = 0;
    };

    explicit FeedbackLog(SMTPMailer &mailer)
    {
        // The mailer itself is the context object, so both connections last until the mailer is
        // destroyed, not the log.
        QObject::connect(&mailer, &SMTPMailer::Feedback, &mailer,
                         [this](OutgoingMail::Purpose purpose, const QString &message, qint16 code) {
                             // The signal's qint16 code is widened to int here, which is what
                             // contains() compares against.
                             entries.append({purpose, message, code});
                         });
        QObject::connect(&mailer, &SMTPMailer::messageDone, &mailer,
                         [this](OutgoingMail::Purpose, bool accepted, bool worthRetrying) {
                             (accepted ? sent : failed) += 1;
                             // A refusal worth retrying counts only in failed; failedForGood grows
                             // only when the mailer gives up on the message.
                             if (!accepted && !worthRetrying)
                                 ++failedForGood;
                         });
    }

    // The messages reported for messages of a purpose (all when none is given), in order.
    QStringList messages(std::optional<OutgoingMail::Purpose> purpose = std::nullopt) const
    {
        QStringList out;
        for (const Entry &e : entries) {
            if (!purpose || e.purpose == *purpose)
                out << e.message;
        }
        return out;
    }

    // Both the text and the code must match the same entry; a matching text with another code does
    // not count.
    bool contains(const QString &message, int code) const
    {
        for (const Entry &e : entries) {
            if (e.message == message && e.code == code)
                return true;
        }
        return false;
    }

    QList<Entry> entries;
    int sent = 0;
    int failed = 0;
    int failedForGood = 0; // failures not worth another try
};
