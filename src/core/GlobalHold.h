#pragma once

#include "Program.h"

// Holds every site's command timer for as long as it lives (the program-wide hold), and puts
// back what was there before, so holds nest and an exception cannot leave the sites held.
class GlobalHold
{
public:
    explicit GlobalHold(Program &program) : m_program(program), m_previous(program.globalHold)
    {
        m_program.globalHold = true;
    }
    ~GlobalHold() { m_program.globalHold = m_previous; }
    GlobalHold(const GlobalHold &) = delete;
    GlobalHold &operator=(const GlobalHold &) = delete;

private:
    Program &m_program;
    bool m_previous;
};
