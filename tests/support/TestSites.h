#pragma once

#include "Program.h"
#include "Site.h"
#include "SiteDirectory.h"
#include "SitePanel.h"

#include <QStringList>
#include <memory>
#include <vector>

// The sites of a test in tab order, each with a real panel, standing in for the sites window.
// It records the tags it is asked to select.
class TestSites : public SiteDirectory
{
public:
    explicit TestSites(Program &program) : m_program(program) {}
    ~TestSites() override
    {
        m_panels.clear();
        m_owned.clear();
    }

    // A new site at the next index, with its tables' defaults and `expansions` expansion tabs.
    Site &addSite(int expansions = 0)
    {
        const int index = int(m_sites.size());
        if (m_program.siteCount() <= index)
            m_program.resizeSiteTables(index + 1);
        m_program.siteData(index).eeprom.ExpansionCount = quint8(expansions);
        m_owned.push_back(std::make_unique<Site>(m_program, index));
        Site &site = *m_owned.back();
        site.setAccessLevel(3);
        add(site).UpdateKorvoGUI();
        return site;
    }

    // A panel for a site owned elsewhere (one that talks to a simulator).
    SitePanel &add(Site &site)
    {
        m_sites.push_back(&site);
        m_panels.push_back(std::make_unique<SitePanel>(m_program, site));
        m_panels.back()->resize(1000, 640);
        return *m_panels.back();
    }

    // Removes a site as the sites window does: its entry goes and the sites after it move down one
    // place. A site owned elsewhere stays alive.
    void removeSite(int index)
    {
        Site *leaving = m_sites.at(size_t(index));
        m_panels.erase(m_panels.begin() + index);
        m_sites.erase(m_sites.begin() + index);
        m_program.removeSiteData(index);
        for (int i = index; i < siteCount(); ++i)
            site(i).setSiteIndex(i);
        std::erase_if(m_owned, [leaving](const std::unique_ptr<Site> &s) { return s.get() == leaving; });
    }

    int siteCount() const override { return int(m_sites.size()); }
    Site &site(int index) const override { return *m_sites.at(size_t(index)); }
    SitePanel &panel(int index) const override { return *m_panels.at(size_t(index)); }
    void SelectSiteAndGroup(const QString &tag) override { selected << tag; }

    QStringList selected;

private:
    Program &m_program;
    std::vector<Site *> m_sites;
    std::vector<std::unique_ptr<Site>> m_owned;
    std::vector<std::unique_ptr<SitePanel>> m_panels;
};
