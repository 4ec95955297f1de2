#pragma once

#include <wx/string.h>

namespace platform
{

struct ProgramVersion
{
    int major;
    int minor;
    int patch;
};

// The program's version, from the build.
ProgramVersion GetProgramVersion();
// major * 65536 + minor * 256 + patch, as stored with a measurement.
int GetProgramVersionNumber();
// "major.minor.patch"
wxString GetProgramVersionText();

} // namespace platform
