/*
 * Plays alarm sound files through Qt Multimedia, creating one player and output on first use and
 * reusing them.
 */
#include "QtSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer(QObject *parent) : QObject(parent)
{
}

bool QtSoundPlayer::play(const QString &path)
{
    // With no output device the call returns false before any player is created.
    if (QMediaDevices::audioOutputs().isEmpty())
        return false;
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
    }
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
    return m_player->error() == QMediaPlayer::NoError;
}
