/*
 * Keeps at most one voice-control window per site, keyed by the site's address, creating it on
 * first open and bringing it forward afterwards.
 */
#include "VoiceWindows.h"

#include "Site.h"
#include "frmVoiceCtrl.h"

VoiceWindows::VoiceWindows(Program &program, std::function<void(Site &)> disconnectSite, QWidget *windowParent)
    : m_program(program), m_disconnectSite(std::move(disconnectSite)), m_windowParent(windowParent)
{
}

VoiceWindows::~VoiceWindows()
{
    // A window closed by its user deletes itself, which leaves a null pointer here, and deleting
    // null does nothing.
    for (const QPointer<frmVoiceCtrl> &w : std::as_const(m_windows))
        delete w.data();
}

frmVoiceCtrl &VoiceWindows::open(Site &site)
{
    QPointer<frmVoiceCtrl> &slot = m_windows[&site];
    if (!slot) {
        QPointer<Site> guarded(&site);
        // The guarded pointer makes the disconnect callback do nothing once the site object is
        // gone.
        slot = new frmVoiceCtrl(m_program, site, [this, guarded] {
            if (guarded && m_disconnectSite)
                m_disconnectSite(*guarded);
        }, m_windowParent);
        slot->setWindowFlag(Qt::Window);
        slot->setAttribute(Qt::WA_DeleteOnClose);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return *slot;
}

frmVoiceCtrl *VoiceWindows::window(const Site &site) const
{
    return m_windows.value(&site).data();
}

void VoiceWindows::closeFor(const Site &site)
{
    if (QPointer<frmVoiceCtrl> w = m_windows.take(&site))
        w->close();
}
