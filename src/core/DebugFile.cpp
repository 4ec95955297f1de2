/*
 * Finds, reads and parses the developer switches in three separate steps. The parser takes plain
 * text and touches no disk, while the reader supplies that text from a path. A file that is
 * absent, cannot be opened or cannot be read gives the default flags.
 */
#include "core/DebugFile.h"

#include "platform/Shell.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

tDebugFlags ParseDebugFile(const wxString& text)
{
    tDebugFlags flags;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    if (!lines.HasMoreTokens())
        return flags;
    wxString first = lines.GetNextToken();
    if (first.Trim(true).Trim(false) != "Morvena")
        return flags;
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        // The file is read in binary mode, so a carriage return may end each line; trimming
        // removes it with the blanks.
        line.Trim(true).Trim(false);
        if (line.empty() || line[0] == '!')
            continue;
        const int equal = line.Find('=');
        if (equal == wxNOT_FOUND)
            continue;
        wxString key = line.Left(equal);
        wxString value = line.Mid(equal + 1);
        key.Trim(true).Trim(false);
        value.Trim(true).Trim(false);
        // The value is case-sensitive, and a later line for the same key wins.
        if (key == "Debug Video Infos")
            flags.bDebugVideoInfos = value == "Yes";
        else if (key == "Debug Pict Menu")
            flags.bDebugPictMenu = value == "Yes";
    }
    return flags;
}

tDebugFlags ReadDebugFile(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return {};
    wxFFile file(path, "rb");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
        return {};
    return ParseDebugFile(text);
}

wxString DebugFilePath()
{
    return wxFileName(platform::ExecutableDir(), "Morvena.debug").GetFullPath();
}
