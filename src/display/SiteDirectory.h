#pragma once

#include <QString>

class Site;
class SitePanel;

// The sites in the order of the sites window's tabs, as the windows that show several sites at
// once (the multi-meter view) see them. The sites window implements it.
class SiteDirectory
{
public:
    virtual ~SiteDirectory() = default;

    virtual int siteCount() const = 0;
    virtual Site &site(int index) const = 0;
    virtual SitePanel &panel(int index) const = 0;
    // Shows the site's tab and its channel group; `tag` is "site:group" (a missing group is 0).
    virtual void SelectSiteAndGroup(const QString &tag) = 0;
};
