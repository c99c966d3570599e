#pragma once

#include "ScriptInstruments.h"
#include "SiteScriptObject.h"

#include <memory>

class Program;
class Site;
namespace korvo::vbs {
class Engine;
}

// The sites scripts can reach, in the order of the sites window's tabs, and what shows each
// site's instruments.
class ScriptSites
{
public:
    virtual ~ScriptSites() = default;
    virtual int count() const = 0;
    virtual Site &site(int index) const = 0;
    virtual std::unique_ptr<ScriptInstruments> instruments(int index) const = 0;
    // The program's mailer for the sites' Email member; null where mail cannot go out.
    virtual SMTPMailer *mailer() const = 0;
};

// Fills an engine afresh with what scripts see: the global functions under "Other", then every
// site under its script name, all with their members reachable without the object's name.
namespace ScriptObjects {

void load(korvo::vbs::Engine &engine, Program &program, const ScriptSites &sites, SiteScriptObject::Access access);

// Whether a site label can be written in a script as an object's name.
bool isScriptName(const QString &label);

// The sites' names in scripts, one per label in the same order: a label that is a name stays as
// it is; any other becomes one ("Sim Korvo-8" is Sim_Korvo_8, "3 Tanks" Site_3_Tanks), and a
// name already taken gets "_2", "_3"... The editor, its palette and the engine all use these.
QStringList names(const QStringList &labels);

} // namespace ScriptObjects
