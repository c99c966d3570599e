#pragma once

#include "ConfigTransferActions.h"

#include <QObject>
#include <functional>

class ConfigTransfer;
class Program;
class Site;
class SiteDirectory;
class frmConfiguration;

// Joins the configuration dialog to the transfer of the site it shows. Each site gets its own
// transfer, living as long as the site, so that an upload started by "Save && Close" goes on
// while the dialog is hidden or shows another site; the transfer's hooks reach the dialog only
// while it shows that transfer's site.
class ConfigTransferBridge : public QObject, public ConfigTransferActions
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(int site)> saveSiteFile;                // a site the dialog does not show
        std::function<void(int remaining, int total)> showProgress; // the main window's progress panel
        std::function<void(int site)> upgradeFirmware;             // the advanced command of index 2
    };

    ConfigTransferBridge(Program &program, SiteDirectory &sites, frmConfiguration &dialog, Hooks hooks);

    void download(TransferMode mode) override;
    void upload(UploadChoice choice) override;
    bool dataNeedsUpload() override;
    void takeSnapshot() override;
    void advanced(int index) override;
    bool busy() const override;

    // The transfer of a site, made on first use.
    ConfigTransfer &transferOf(Site &site);

private:
    friend class SiteConfigTransfer;

    Site &shownSite() const;
    bool shows(const Site &site) const;

    Program &m_program;
    SiteDirectory &m_sites;
    frmConfiguration &m_dialog;
    Hooks m_hooks;
};
