/*
 * Collects a pair of frame number and milliseconds for each frame, and writes the pairs as
 * separated text or as two columns of a sheet. Both exports take their rows from GetFrameTimeRows,
 * which uses the source's own time table when it holds anything and scans the file otherwise.
 */
#include "video/FrameTimesExport.h"

#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"

#include "LangIds.h"

#include <wx/ffile.h>
#include <wx/log.h>

std::vector<std::pair<int, int>> GetFrameTimeRows(CVideoSource& source)
{
    std::vector<std::pair<int, int>> rows;
    const auto fromTable = [&rows](const CFrameTimeTable& table)
    {
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            rows.emplace_back(i, table[i]);
    };
    if (source.Times().GetCount() > 0)
    {
        fromTable(source.Times());
        return rows;
    }
    // The reader's positions alone are not frame times: past the end a reader answers 0. The scan
    // ends the table at the first frame without a time.
    const int last = source.GetLastFrame();
    CFrameTimeTable scanned;
    source.BuildFrameTimestamps(nullptr, &scanned);
    // The last frame read before the scan is put back, whatever the scan made of it.
    source.SetLastFrame(last);
    fromTable(scanned);
    return rows;
}

bool ExportFrameTimesText(CVideoSource& source, const wxString& path, wxChar separator)
{
    wxString text;
    for (const auto& [frame, ms] : GetFrameTimeRows(source))
        text += wxString::Format("%d%c%d\n", frame, separator, ms);
    wxFFile file;
    bool written = false;
    {
        wxLogNull quiet;
        // Close belongs to the test: buffered text may reach the disk only then, so a full disk
        // can show up here first. wxLogNull keeps wxWidgets' own messages back, leaving the box
        // below.
        written = file.Open(path, "w") && file.Write(text, wxConvUTF8) && file.Close();
    }
    if (!written)
        platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
    return written;
}

bool ExportFrameTimesXls(CVideoSource& source, const wxString& path)
{
    platform::WorkbookWriter book;
    platform::WorksheetWriter& sheet = book.AddSheet(LangString(IDS_SHEET1));
    int row = 0;
    for (const auto& [frame, ms] : GetFrameTimeRows(source))
    {
        sheet.WriteNumber(row, 0, frame);
        sheet.WriteNumber(row, 1, ms);
        ++row;
    }
    wxString error;
    return book.Save(platform::WorkbookPathForWriting(path), error, LangString(IDS_SHEET1));
}
