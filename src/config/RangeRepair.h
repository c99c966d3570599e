#pragma once

class Program;

// After a download: meter scales and alarm limits that are not finite numbers, or whose two
// ends came back equal, are put back to usable defaults, each repair reported under the site
// label. Covers channels 0 to lastChannel; returns how many repairs were made.
namespace RangeRepair {

int run(Program &program, int siteIndex, int lastChannel);

} // namespace RangeRepair
