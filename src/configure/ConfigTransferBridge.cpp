/*
 * Routes each dialog action to the transfer of the site the dialog shows, found by its index in
 * the site directory. A site's transfer lives in a SiteConfigTransfer made as a direct child of
 * the site on first use, and is found again with findChild. That object is also the transfer's
 * host: each hook first checks that the bridge still exists and still shows that site. If not, it
 * does nothing, except saving, which falls back to the saveSiteFile hook.
 */
#include "ConfigTransferBridge.h"

#include "AdvancedCommands.h"
#include "ConfigTransfer.h"
#include "ConfigTransferHost.h"
#include "Site.h"
#include "SiteDirectory.h"
#include "frmConfiguration.h"

#include <QPointer>

// A site's transfer and the host it reports to, owned by the site.
class SiteConfigTransfer : public QObject, public ConfigTransferHost
{
    Q_OBJECT
public:
    // The site is the QObject parent, so the transfer goes when the site goes. m_transfer is
    // declared after m_bridge and m_site, so both are set before it is built with this object as
    // its host.
    SiteConfigTransfer(ConfigTransferBridge &bridge, Program &program, Site &site)
        : QObject(&site), m_bridge(&bridge), m_site(site), m_transfer(program, site, this)
    {
    }

    ConfigTransfer &transfer() { return m_transfer; }

    void reselectTab() override
    {
        if (shown())
            m_bridge->m_dialog.reselectTab();
    }
    void fieldsEnabled(bool enable, bool hourglass) override
    {
        if (shown())
            m_bridge->m_dialog.FieldsEnabled(enable, hourglass);
    }
    void storeIntoImages() override
    {
        if (shown())
            m_bridge->m_dialog.SaveArrs(0);
    }
    void reloadFromImages() override
    {
        if (shown())
            m_bridge->m_dialog.reloadFromImages();
    }
    // When the dialog is gone or shows another site, the file is still saved through the hook with
    // this site's own index. With no hook set, nothing is saved.
    void saveEverything() override
    {
        if (shown())
            m_bridge->m_dialog.SaveEverything();
        else if (m_bridge && m_bridge->m_hooks.saveSiteFile)
            m_bridge->m_hooks.saveSiteFile(m_site.SiteIndex());
    }
    void closeAfterTransfer() override
    {
        if (shown())
            m_bridge->m_dialog.saveAndClose();
    }

private:
    // The dialog and its bridge may go before the sites when the program closes.
    bool shown() const { return m_bridge && m_bridge->shows(m_site); }

    // QPointer turns null once the bridge, a child of the dialog, is destroyed, which shown()
    // tests before any hook reaches the dialog.
    QPointer<ConfigTransferBridge> m_bridge;
    Site &m_site;
    ConfigTransfer m_transfer;
};

ConfigTransferBridge::ConfigTransferBridge(Program &program, SiteDirectory &sites, frmConfiguration &dialog, Hooks hooks)
    : QObject(&dialog), m_program(program), m_sites(sites), m_dialog(dialog), m_hooks(std::move(hooks))
{
}

ConfigTransfer &ConfigTransferBridge::transferOf(Site &site)
{
    if (auto *existing = site.findChild<SiteConfigTransfer *>(QString(), Qt::FindDirectChildrenOnly))
        return existing->transfer();
    auto *made = new SiteConfigTransfer(*this, m_program, site);
    // The bridge is the connection's context, so progress stops being shown once the bridge goes,
    // even while the transfer continues. The hook takes remaining before total, the reverse of the
    // signal's order.
    if (m_hooks.showProgress)
        connect(&made->transfer(), &ConfigTransfer::progressChanged, this,
                [this](int total, int remaining) { m_hooks.showProgress(remaining, total); });
    return made->transfer();
}

Site &ConfigTransferBridge::shownSite() const
{
    return m_sites.site(m_dialog.siteIndex());
}

bool ConfigTransferBridge::shows(const Site &site) const
{
    const int index = m_dialog.siteIndex();
    return index >= 0 && index < m_sites.siteCount() && &m_sites.site(index) == &site;
}

void ConfigTransferBridge::download(TransferMode mode)
{
    transferOf(shownSite()).ProcessDownload(mode);
}

void ConfigTransferBridge::upload(UploadChoice choice)
{
    ConfigTransfer &transfer = transferOf(shownSite());
    // An upload asked for by "Save && Close" closes the dialog when it ends.
    transfer.setCloseAfter(m_dialog.closeAfter());
    if (!transfer.ProcessUpload(choice))
        transfer.setCloseAfter(false);
}

bool ConfigTransferBridge::dataNeedsUpload()
{
    return transferOf(shownSite()).DataNeedsUpload();
}

void ConfigTransferBridge::takeSnapshot()
{
    transferOf(shownSite()).UpdateInfoForCompare();
}

void ConfigTransferBridge::advanced(int index)
{
    Site &site = shownSite();
    AdvancedCommands commands(m_program, site);
    switch (index) {
    case 0:
        commands.reboot();
        break;
    case 1:
        commands.factoryReset();
        break;
    case 2:
        // With no upgradeFirmware hook, index 2 does nothing; indexes outside 0 to 3 also do
        // nothing.
        if (m_hooks.upgradeFirmware)
            m_hooks.upgradeFirmware(site.SiteIndex());
        break;
    case 3:
        commands.detectChassis();
        break;
    default:
        break;
    }
}

bool ConfigTransferBridge::busy() const
{
    // Unlike transferOf, this never makes a transfer: a site without one, or an index out of
    // range, counts as not busy.
    const int index = m_dialog.siteIndex();
    if (index < 0 || index >= m_sites.siteCount())
        return false;
    auto *existing = m_sites.site(index).findChild<SiteConfigTransfer *>(QString(), Qt::FindDirectChildrenOnly);
    return existing && existing->transfer().running();
}

#include "ConfigTransferBridge.moc"
