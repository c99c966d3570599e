#pragma once

class Program;
struct ShutdownHooks;

// The program's start and end routines.
namespace modMain {

// Saves and unloads everything; the last step before the process ends. Every step runs under
// the error trap, so a step that fails is logged and the next one still runs.
void ProcessShutDown(Program &program, const ShutdownHooks &hooks);

} // namespace modMain
