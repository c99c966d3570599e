#pragma once

class Program;
class Site;

// The unit commands of the configuration dialog's advanced frame: each asks first where the
// action cannot be undone, makes sure the unit answers and queues the command on the site.
// Each returns true when the command was queued.
class AdvancedCommands
{
public:
    AdvancedCommands(Program &program, Site &site) : m_program(program), m_site(site) {}

    bool reboot();
    bool factoryReset();
    bool detectChassis();

private:
    bool queue(int type, const char *offline);

    Program &m_program;
    Site &m_site;
};
