#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class Program;
class QWidget;
class Site;
class frmVoiceCtrl;

// The "Voice Control" windows of the sites: one per site, opened or brought to the front by the
// sites window's command.
class VoiceWindows : public QObject
{
    Q_OBJECT
public:
    // disconnectSite: the sites window's "Disconnect" for a site whose line went during a run.
    VoiceWindows(Program &program, std::function<void(Site &)> disconnectSite, QWidget *windowParent);
    ~VoiceWindows() override;

    frmVoiceCtrl &open(Site &site);
    frmVoiceCtrl *window(const Site &site) const;
    // Before a site goes: its window closes with it.
    void closeFor(const Site &site);

private:
    Program &m_program;
    std::function<void(Site &)> m_disconnectSite;
    QWidget *m_windowParent;
    QHash<const Site *, QPointer<frmVoiceCtrl>> m_windows;
};
