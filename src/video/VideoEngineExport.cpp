#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"

#include "LangIds.h"

#include <wx/ffile.h>
#include <wx/log.h>

std::vector<std::pair<int, int>> CVideoEngine::GetFrameTimeRows()
{
    std::vector<std::pair<int, int>> rows;
    const auto fromTable = [&rows](const CFrameTimeTable& table)
    {
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            rows.emplace_back(i, table[i]);
    };
    if (m_times.GetCount() > 0)
    {
        fromTable(m_times);
        return rows;
    }
    // The reader's positions alone are not frame times: past the end a reader answers 0. The scan
    // ends the table at the first frame without a time.
    const int last = m_nLastFrame;
    CFrameTimeTable scanned;
    BuildFrameTimestamps(nullptr, &scanned);
    m_nLastFrame = last;
    fromTable(scanned);
    return rows;
}

bool CVideoEngine::ExportFrameTimesText(const wxString& path, wxChar separator)
{
    wxString text;
    for (const auto& [frame, ms] : GetFrameTimeRows())
        text += wxString::Format("%d%c%d\n", frame, separator, ms);
    wxFFile file;
    bool written = false;
    {
        wxLogNull quiet;
        written = file.Open(path, "w") && file.Write(text, wxConvUTF8) && file.Close();
    }
    if (!written)
        platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
    return written;
}

bool CVideoEngine::ExportFrameTimesXls(const wxString& path)
{
    platform::WorkbookWriter book;
    platform::WorksheetWriter& sheet = book.AddSheet(LangString(IDS_SHEET1));
    int row = 0;
    for (const auto& [frame, ms] : GetFrameTimeRows())
    {
        sheet.WriteNumber(row, 0, frame);
        sheet.WriteNumber(row, 1, ms);
        ++row;
    }
    wxString error;
    return book.Save(platform::WorkbookPathForWriting(path), error, LangString(IDS_SHEET1));
}
