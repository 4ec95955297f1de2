#pragma once

#include <wx/string.h>

// Developer switches read from "Morvena.debug" beside the executable.
struct tDebugFlags
{
    bool bDebugVideoInfos = false;
    bool bDebugPictMenu = false;
    bool operator==(const tDebugFlags&) const = default;
};

// The flags that a debug file's text switches on: the first line must be "Morvena" exactly;
// then "key = value" lines, "!" comments; a flag is on only with the value "Yes".
tDebugFlags ParseDebugFile(const wxString& text);
// All flags off when the file is missing or unreadable.
tDebugFlags ReadDebugFile(const wxString& path);
wxString DebugFilePath();
