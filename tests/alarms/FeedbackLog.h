#pragma once

#include "SMTPMailer.h"

#include <QList>
#include <QStringList>

// Everything a mailer reported, in order.
struct FeedbackLog
{
    struct Entry
    {
        QString id;
        QString message;
        int code = 0;
    };

    explicit FeedbackLog(SMTPMailer &mailer)
    {
        QObject::connect(&mailer, &SMTPMailer::Feedback, &mailer,
                         [this](const QString &id, const QString &message, qint16 code) {
                             entries.append({id, message, code});
                         });
        QObject::connect(&mailer, &SMTPMailer::messageDone, &mailer,
                         [this](const QString &, bool accepted, bool worthRetrying) {
                             (accepted ? sent : failed) += 1;
                             if (!accepted && !worthRetrying)
                                 ++failedForGood;
                         });
    }

    // The messages reported for `id` (all when empty), in order.
    QStringList messages(const QString &id = {}) const
    {
        QStringList out;
        for (const Entry &e : entries) {
            if (id.isEmpty() || e.id == id)
                out << e.message;
        }
        return out;
    }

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
