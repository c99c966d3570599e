#pragma once

#include "ConfigTransfer.h"

#include <functional>

class Program;
class Site;

// A configuration transfer run to its end by a caller that has no window (korvoctl, the firmware
// updater keeping a unit's configuration across a flash): the program's own transfer,
// without a window, waited for with the event loop running.
class WaitedConfigTransfer
{
public:
    WaitedConfigTransfer(Program &program, Site &site) : m_transfer(program, site) {}

    struct Result
    {
        bool started = false;
        ConfigTransfer::Outcome outcome = ConfigTransfer::Outcome::ConnectionLost;
        int done = 0;   // items read or written
        int missed = 0; // items not read or not written

        bool whole() const { return started && outcome == ConfigTransfer::Outcome::Completed; }
    };

    // Every item of the unit into the site's images.
    Result download() { return run([this] { return m_transfer.ProcessDownload(TransferMode::Everything); }); }
    // The items `choice` selects, from the site's images.
    Result upload(UploadChoice choice)
    {
        return run([this, choice] { return m_transfer.ProcessUpload(choice); });
    }

    ConfigTransfer &transfer() { return m_transfer; }

private:
    Result run(const std::function<bool()> &start);

    ConfigTransfer m_transfer;
};
