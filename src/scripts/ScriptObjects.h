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
// site under its label, all with their members reachable without the object's name.
namespace ScriptObjects {

// A label that is no name a script could write, or one already taken, keeps its site's members
// reachable without a name but gives the site no name of its own; the message log says so.
void load(korvo::vbs::Engine &engine, Program &program, const ScriptSites &sites, SiteScriptObject::Access access);

// Whether a site label can be written in a script as an object's name.
bool isScriptName(const QString &label);

} // namespace ScriptObjects
