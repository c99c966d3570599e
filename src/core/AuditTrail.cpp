/*
 * Turns a unit's one-byte result code into the audit trail's text: the number, a space and its
 * meaning.
 */
#include "AuditTrail.h"

#include "KorvoCommands.h"

QString AuditEntry::unitAnswer(quint8 code)
{
    using namespace KorvoCmd::Result;
    // Any code not named in the switch shows its number followed by "unknown answer".
    const char *meaning = "unknown answer";
    switch (code) {
    case NoAnswer: meaning = "no answer"; break;
    case Success: meaning = "OK"; break;
    case InvalidData: meaning = "invalid data"; break;
    case CommandTimeout: meaning = "command timeout"; break;
    case BadChecksum: meaning = "bad checksum"; break;
    case InvalidPassword: meaning = "invalid password"; break;
    case TooFewParameters: meaning = "too few parameters"; break;
    case AccessLevel: meaning = "access level"; break;
    case InvalidCommand: meaning = "invalid command"; break;
    default: break;
    }
    return QString::number(code) + QLatin1Char(' ') + QLatin1String(meaning);
}
