#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <array>
#include <functional>
#include <optional>

class Program;
class ScriptSites;
class Site;
class SiteDirectory;
class frmMeterVM;
class frmVM;

// The virtual meters of every site: each site's ten window slots, the "Virtual Meters" window
// that edits a site's definitions, and the windows a workspace reopens.
class VirtualMeterWindows : public QObject
{
    Q_OBJECT
public:
    // userLevel: the logged-in user's access level (a double click on a dial edits for Administrators).
    VirtualMeterWindows(Program &program, SiteDirectory &sites, const ScriptSites &scriptSites,
                        std::function<int()> userLevel, QWidget *windowParent);
    ~VirtualMeterWindows() override;

    // dlgVMObj: the open window of a site's definition, or null.
    frmMeterVM *window(int siteIndex, int index) const;
    // Opens or refreshes the window of an enabled definition; a non-empty rect places it.
    void CreateVMDLG(int siteIndex, int index, const QRect &rect = {});
    // Closes the definition's window and disables the definition.
    void DestroyVMFRM(int siteIndex, int index);
    // "Virtual Meters" for a site, with a row selected (-1 for none).
    frmVM &showDefinitions(int siteIndex, int row = -1);
    frmVM *definitionsWindow() const;
    // A site is leaving: the "Virtual Meters" window editing it goes, without storing what it holds.
    void closeFor(const Site &leaving);

    // For the workspace: the open window's rectangle in pixels.
    std::optional<QRect> windowRect(int siteIndex, int index) const;

private:
    using Slots = std::array<QPointer<frmMeterVM>, 10>;
    Slots &slotsOf(Site &site);
    int indexOf(const Site &site) const;

    Program &m_program;
    SiteDirectory &m_sites;
    const ScriptSites &m_scriptSites;
    std::function<int()> m_userLevel;
    QWidget *m_windowParent;
    QHash<const Site *, Slots> m_windows;
    QPointer<frmVM> m_definitions;
};
