/*
 * Gives each site an object name a script can use and registers the site objects and the global
 * functions object with the engine. names() keeps a label that is already a valid name, rewrites
 * the others, and adds "_2", "_3" to repeated names, comparing case-insensitively. load() rebuilds
 * the engine's objects from scratch, in the sites' order.
 */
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

namespace {

// A label made writable: accents dropped from letters, every run of other characters one
// underscore, and a name that would not start with a letter put after "Site_".
QString writableName(const QString &label, int index)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9_]+"));
    QString name;
    // Compatibility decomposition splits an accented letter into its base letter and a mark, so
    // "Café" becomes "Cafe".
    for (const QChar c : label.normalized(QString::NormalizationForm_KD))
        if (!c.isMark())
            name += c;
    name.replace(others, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    if (name.isEmpty())
        return QStringLiteral("Site%1").arg(index + 1);
    // Traced: "2nd floor!" becomes "2nd_floor", then "Site_2nd_floor". A label made only of
    // symbols becomes "Site" followed by its 1-based position.
    if (!name.at(0).isLetter())
        name.prepend(QStringLiteral("Site_"));
    return name;
}

} // namespace

QStringList names(const QStringList &labels)
{
    // Seeding the set with the global object's name makes a site labelled the same way take a
    // suffix.
    QSet<QString> taken{GlobalScriptFunctions::ObjectName.toLower()};
    QStringList result;
    for (int i = 0; i < labels.size(); ++i) {
        const QString base = isScriptName(labels.at(i)) ? labels.at(i) : writableName(labels.at(i), i);
        QString name = base;
        // Traced: labels "Main", "main" and "Main" give "Main", "main_2" and "Main_3".
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = base + QStringLiteral("_%1").arg(n);
        taken.insert(name.toLower());
        result << name;
    }
    return result;
}

void load(korvo::vbs::Engine &engine, Program &program, const ScriptSites &sites, SiteScriptObject::Access access)
{
    // Resetting first drops the objects of an earlier load. names() runs over all labels at once,
    // so object name i always belongs to site i.
    engine.reset();
    const bool readOnly = access == SiteScriptObject::Access::ReadOnly;
    engine.addObject(GlobalScriptFunctions::ObjectName, std::make_shared<GlobalScriptFunctions>(program, readOnly), true);
    QStringList labels;
    for (int i = 0; i < sites.count(); ++i)
        labels << sites.site(i).siteLabel();
    const QStringList objectNames = names(labels);
    for (int i = 0; i < sites.count(); ++i)
        engine.addObject(objectNames.at(i),
                         std::make_shared<SiteScriptObject>(sites.site(i), sites.instruments(i), access, sites.mailer()),
                         true);
}

} // namespace ScriptObjects
