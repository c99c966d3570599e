#pragma once

#include "AccessCodes.h"

#include <QObject>
#include <QPointer>

class Program;
class Site;

// One access code on its way into the unit. The record goes through the site's queue tagged
// "PASSWORDS"; only once the unit has taken the write is the code kept in the image and the
// user told so. A refused or lost write changes nothing in the image: the program must keep
// sending the code the unit still has, or it would lock itself out of that level.
//
// The object belongs to the site (it goes with it) and frees itself once the write has ended.
class AccessCodeUpload : public QObject
{
    Q_OBJECT
public:
    // Queues the record; nullptr when the site did not take it (it says why in the message log).
    static AccessCodeUpload *start(Program &program, Site &site, AccessCodes::Kind kind, int index, const QString &code,
                                   int level, QueuedCommand record);

    static inline const QString Tag = QStringLiteral("PASSWORDS");

signals:
    // The write ended; `stored` when the unit took it and the image now holds the code.
    void finished(bool stored);

private:
    AccessCodeUpload(Program &program, Site &site, AccessCodes::Kind kind, int index, const QString &code, int level,
                     int address);
    void written(int kind, int address, bool written);
    void connectionChanged();
    void end(bool stored, const QString &reason = QString());

    Program &m_program;
    Site &m_site;
    AccessCodes::Kind m_kind;
    int m_index;
    QString m_code;
    int m_level;
    int m_address;
    bool m_ended = false;
};
