#pragma once

#include "AlarmSounds.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

// Alarm sounds through the system's default sound output.
class QtSoundPlayer : public QObject, public AlarmSoundPlayer
{
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);
    bool play(const QString &path) override;

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};
