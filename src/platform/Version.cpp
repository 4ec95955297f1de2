/*
 * Gives the numbers of MorvenaVersion.h as a struct, one integer and a text.
 */
#include "platform/Version.h"

#include "MorvenaVersion.h"

namespace platform
{

ProgramVersion GetProgramVersion()
{
    return {MORVENA_VERSION_MAJOR, MORVENA_VERSION_MINOR, MORVENA_VERSION_PATCH};
}

int GetProgramVersionNumber()
{
    // 2.3.4 gives 131072 + 768 + 4 = 131844.
    return MORVENA_VERSION_MAJOR * 65536 + MORVENA_VERSION_MINOR * 256 + MORVENA_VERSION_PATCH;
}

wxString GetProgramVersionText()
{
    return wxString::Format("%d.%d.%d", MORVENA_VERSION_MAJOR, MORVENA_VERSION_MINOR, MORVENA_VERSION_PATCH);
}

} // namespace platform
