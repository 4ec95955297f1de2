/*
 * Debug dialog that stores a video record in the experiment from typed values, without reading any
 * video file. CreateVideo checks the fields, has EvenFrameTimes make up a frame-time table, writes
 * the row with that table to the database and then adds the video to the experiment in memory. It
 * finishes by moving the form to the next id. FindTest works the other way round: it looks up a
 * test made from the video id and copies its duration and frame count into the fields. The number
 * fields are not kept as members but fetched by window id through GetEdit.
 */
#include "video/ui/DlgDbgAddVideo.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "db/FrameTimeTable.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/VideoRows.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <algorithm>
#include <cmath>

CDlgDbgAddVideo::CDlgDbgAddVideo(wxWindow* parent, CExperiment& experiment)
    : CPositionDialog(parent, IDD, "Debug - Add a video"), m_Experiment(experiment)
{
    const int gap = FromDIP(6);
    const auto number = [this](int id)
    {
        auto* edit = new CMyEdit(this, id, wxString(), wxDefaultPosition, FromDIP(wxSize(80, -1)));
        edit->m_bIntegersOnly = true;
        return edit;
    };
    auto* grid = new wxFlexGridSizer(2, wxSize(gap, gap));
    grid->AddGrowableCol(1);
    // The grid has two columns filled in order, so each call must add exactly one label and one
    // control or the later rows shift.
    const auto add = [this, grid](int labelId, const char* label, wxWindow* control)
    {
        grid->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    const auto addSizer = [this, grid](int labelId, const char* label, wxSizer* controls)
    {
        grid->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(controls, 1, wxEXPAND);
    };
    CMyEdit* id = number(IDC_ID);
    add(2201, "Id :", id);
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(200, -1)));
    add(2202, "Name :", m_pName);
    m_pProtocols = new CReadOnlyCB(this, IDC_PROTOCOL, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    add(2203, "Protocol :", m_pProtocols);
    m_pDate = new wxDatePickerCtrl(this, IDC_DATE);
    m_pTime = new wxTimePickerCtrl(this, IDC_TIME);
    auto* when = new wxBoxSizer(wxHORIZONTAL);
    when->Add(m_pDate, 0, wxRIGHT, gap);
    when->Add(m_pTime);
    addSizer(2204, "Acquisition : ", when);
    add(2205, "Frame count :", number(IDC_FRAMES));
    add(2206, "Duration ( ms ) :", number(IDC_DURATION));
    auto* size = new wxBoxSizer(wxHORIZONTAL);
    size->Add(number(IDC_WIDTH), 0, wxALIGN_CENTER_VERTICAL);
    size->Add(new wxStaticText(this, 2207, " * "), 0, wxALIGN_CENTER_VERTICAL);
    size->Add(number(IDC_HEIGHT), 0, wxALIGN_CENTER_VERTICAL);
    addSizer(2208, "Size :", size);
    m_pInfos = new wxTextCtrl(this, IDC_INFOS, "0|1400|262913|0|0|0");
    add(2209, "Infos ( CAP, etc ) :", m_pInfos);

    m_pFound = new wxStaticText(this, IDC_FOUND, wxString());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_CREATE, "Create the video"), 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, IDC_FIND, "Find"), 0, wxRIGHT, gap);
    buttons->Add(m_pFound, 1, wxALIGN_CENTER_VERTICAL);
    buttons->Add(new wxButton(this, IDCANCEL, "Close"), 0, wxLEFT, gap);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 2 * gap);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2 * gap);

    std::vector<const CProtocol*> protocols;
    for (const auto& protocol : m_Experiment.Protocols())
        protocols.push_back(protocol.get());
    // Only the pointers are sorted, so the experiment keeps its own order; names that differ only
    // in case stay in that order too.
    std::stable_sort(protocols.begin(), protocols.end(),
                     [](const CProtocol* a, const CProtocol* b)
                     { return a->m_Name.CmpNoCase(b->m_Name) < 0; });
    // The client data carries the protocol's id cast to a pointer, not an address: it must never
    // be dereferenced, and CreateVideo casts it back.
    for (const CProtocol* protocol : protocols)
        m_pProtocols->Append(protocol->m_Name,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(protocol->m_Id)));
    if (!protocols.empty())
        m_pProtocols->SetSelection(0);

    id->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnIdChanged(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CreateVideo(); }, IDC_CREATE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { FindTest(); }, IDC_FIND);
    FinishLayout(sizer);
    SetInitialFocus(id);
}

// Gives null when the id belongs to no child or to another kind of control. Callers use the result
// unchecked, so pass only ids of fields the constructor made with its number helper.
CMyEdit* CDlgDbgAddVideo::GetEdit(int id) const
{
    return dynamic_cast<CMyEdit*>(FindWindow(id));
}

// Proposes a name from the id and replaces whatever name was typed before. An empty or negative id
// leaves the name alone. ChangeValue sets the text without sending a text event.
void CDlgDbgAddVideo::OnIdChanged()
{
    const CMyEdit* id = GetEdit(IDC_ID);
    if (!id->GetText().empty() && id->GetIntValue() >= 0)
        m_pName->ChangeValue(wxString::Format("%s %d", LangString(IDS_VIDEO), id->GetIntValue()));
}

// Spreads the frames evenly from 0 to duration inclusive, so there are count - 1 intervals.
// Doubling both sides of the division and adding count - 1 rounds to the nearest millisecond,
// halves upwards: 4 frames over 100 ms give 0, 33, 67, 100, and the middle one of 3 frames over 5
// ms is 3.
std::vector<std::int32_t> CDlgDbgAddVideo::EvenFrameTimes(int count, int duration)
{
    std::vector<std::int32_t> times;
    // A single frame would make the divisor count - 1 zero, and a negative count would turn into a
    // huge size in reserve.
    if (count < 2)
        return times;
    times.reserve(std::size_t(count));
    // In 64 bits: a long video's i x duration leaves 32 bits well before its end.
    for (std::int64_t i = 0; i < count; ++i)
        times.push_back(
            std::int32_t((i * std::int64_t(duration) * 2 + (count - 1)) / (2 * std::int64_t(count - 1))));
    return times;
}

// Returns true once the video is stored in the database and in memory. A refused value or a failed
// write returns false before the experiment in memory or the form is changed.
bool CDlgDbgAddVideo::CreateVideo()
{
    platform::UiServices& ui = platform::Ui();
    CVideoFile video;
    video.m_Id = GetEdit(IDC_ID)->GetIntValue();
    video.m_Name = m_pName->GetValue();
    const int item = m_pProtocols->GetSelection();
    video.m_IdProtocol =
        item == wxNOT_FOUND
            ? -1
            : int(reinterpret_cast<std::intptr_t>(m_pProtocols->GetClientData(unsigned(item))));
    video.m_Status = 1;
    // Day and time come from two controls and are merged into one value; seconds are dropped, so
    // the acquisition time is exact to the minute.
    wxDateTime when = m_pDate->GetValue();
    const wxDateTime time = m_pTime->GetValue();
    when.SetHour(time.GetHour());
    when.SetMinute(time.GetMinute());
    when.SetSecond(0);
    video.m_DateAcq = when.GetTicks();
    video.m_NbFrames = GetEdit(IDC_FRAMES)->GetIntValue();
    video.m_Duration = GetEdit(IDC_DURATION)->GetIntValue();
    video.m_Width = GetEdit(IDC_WIDTH)->GetIntValue();
    video.m_Height = GetEdit(IDC_HEIGHT)->GetIntValue();
    video.ParseInfos(m_pInfos->GetValue());
    // Even spacing needs at least two frames and a positive duration; with fewer frames the time
    // table would be empty.
    if (video.m_NbFrames < 2 || video.m_Duration <= 0)
    {
        ui.MessageBox(LangString(IDS_MSG_DEBUG_VIDEO_TIMES), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return false;
    }
    // A used id would fail inside the write; said plainly instead.
    if (video.m_Id < 0 || m_Experiment.FindVideo(video.m_Id))
    {
        ui.MessageBox(FormatLang(IDS_MSG_DEBUG_VIDEO_ID_USED, video.m_Id), LangString(IDS_ERROR),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    CFrameTimeTable times;
    times.Assign(EvenFrameTimes(video.m_NbFrames, video.m_Duration));
    SQLite::Database db;
    // The insert is tried only if the database opened. Either failure leaves here, ahead of the
    // Put below, so memory never holds a video whose row was not written.
    if (!OpenExperimentDb(db, nullptr, false, false, false) ||
        !InsertVideoRow(db, m_Experiment, video, &times, true))
        return false;
    db.Close();
    m_Experiment.Videos().Put(video.m_Id, std::make_unique<CVideoFile>(video));
    // Prepares the form for a series of videos: the next id, its proposed name and, if a test
    // exists for it, that test's duration and frame count.
    GetEdit(IDC_ID)->SetIntValue(video.m_Id + 1);
    OnIdChanged();
    // The result is ignored because the video is already stored; the message that no test was
    // found can thus follow a successful creation.
    FindTest();
    return true;
}

// Fills the form from a test whose source is the typed id and shows that test's number. A negative
// id returns quietly, with the fields and the label untouched.
bool CDlgDbgAddVideo::FindTest()
{
    const int id = GetEdit(IDC_ID)->GetIntValue();
    if (id < 0)
        return false;
    SQLite::Database db;
    CInfosTest test;
    // A database that does not open and an id without a test end the same way, in the message
    // below.
    if (OpenExperimentDb(db, nullptr, true, false, false) && LoadTestsBySource(db, id, test, true))
    {
        m_pFound->SetLabel(FormatLang(IDS_TEST_NUMBER_FMT, test.m_Id));
        // The field is in milliseconds, hence the factor: 90 in the test becomes 90000.
        GetEdit(IDC_DURATION)->SetIntValue(test.m_Duration * 1000);
        // Frames count from 0, so a last frame of 1499 means 1500 frames.
        GetEdit(IDC_FRAMES)->SetIntValue(test.m_InfosAnalyse.m_nLastFrame + 1);
        Layout();
        return true;
    }
    // Clears the number of an earlier hit, which would otherwise seem to belong to the id now
    // typed.
    m_pFound->SetLabel(wxString());
    platform::Ui().MessageBox(LangString(IDS_MSG_DEBUG_NO_TEST_OF_VIDEO), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
    return false;
}
