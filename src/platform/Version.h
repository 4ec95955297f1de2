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
// "major.minor.patch"
wxString GetProgramVersionText();

} // namespace platform
