#include "ScriptObjects.h"

#include "GlobalScriptFunctions.h"
#include "Program.h"
#include "Site.h"
#include "vbs/Engine.h"

#include <QRegularExpression>
#include <QSet>

namespace ScriptObjects {

bool isScriptName(const QString &label)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return name.match(label).hasMatch();
}

void load(korvo::vbs::Engine &engine, Program &program, const ScriptSites &sites, SiteScriptObject::Access access)
{
    engine.reset();
    const bool readOnly = access == SiteScriptObject::Access::ReadOnly;
    engine.addObject(GlobalScriptFunctions::ObjectName, std::make_shared<GlobalScriptFunctions>(program, readOnly), true);
    QSet<QString> taken{GlobalScriptFunctions::ObjectName.toLower()};
    for (int i = 0; i < sites.count(); ++i) {
        Site &site = sites.site(i);
        const QString label = site.siteLabel();
        QString name = label;
        if (!isScriptName(label) || taken.contains(label.toLower())) {
            program.PrintMsg(QStringLiteral("Scripts"),
                             QStringLiteral("Site label '") + label
                                 + QStringLiteral("' cannot name the site in scripts (it is not a valid name or is "
                                                  "already taken); the site's members are reachable without a name only."));
            // A name no script can write keeps the object apart from the ones that have names.
            name = QStringLiteral(" site %1").arg(i + 1);
        }
        taken.insert(name.toLower());
        engine.addObject(name,
                         std::make_shared<SiteScriptObject>(site, sites.instruments(i), access, sites.mailer()),
                         true);
    }
}

} // namespace ScriptObjects
