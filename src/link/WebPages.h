#pragma once

#include "vqCommExport.h"

#include <QString>

// The page requests a unit's web server understands. The web password goes into the query
// percent-encoded, so no character of it can end its field or start a new one.
class VQCOMM_EXPORT WebPages
{
public:
    static constexpr const char *AuthLevelPage = "auth.xml";
    static constexpr const char *MetersPage = "meters.xml";
    // Acknowledges every new alarm at once in place of one alarm index.
    static constexpr int AllAlarms = 255;

    explicit WebPages(const QString &password);

    // Logs the password in.
    QString auth() const;
    // Asks the unit to prepare the readings, or the labels, of a channel group for meters.xml.
    QString meters(int group) const;
    QString labels(int group) const;
    // Presses or releases one side of a relay pair; channel counts from 0.
    QString relay(int channel, bool raiseSide, bool pressed) const;
    // Moves one new alarm to the saved stack.
    QString ackAlarm(int index) const;
    QString ackAllAlarms() const;

private:
    QString control(char command, int parameter) const;

    QString m_encodedPassword;
};
