/*
 * Runs test commands against an engine's video reader and shows where the reader ends up. Each
 * button is bound to one method; that method gets the engine through Engine(), which also stops
 * its threads, then works the source or its capture directly and writes the outcome into the
 * read-only fields. The typed target is shared by the seek commands and by StepUntilMoved, which
 * also move it. RunTiming is the one long command: it lets window events through while it reads,
 * so m_bRunning guards closing, Escape and a second run until it ends.
 */
#include "video/ui/DlgDebug.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "video/VideoEngine.h"

#include <opencv2/videoio.hpp>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cmath>

namespace
{

// Labels take ids from here upwards in the order they are created: "Reader back-end" gets 2101,
// "Recorder" 2102, "Fps :" 2103. A label inserted in between shifts the ids of those after it, and
// with them their texts in the language database.
constexpr int kFirstLabelId = 2101;

// The reader's and the recorder's back-ends this system has; a stored code of another system's
// back-end selects nothing and stays until one is chosen.
struct tWriterChoice
{
    const char* m_Text;
    int m_nApi;
    // Tells apart entries that share one back-end code, such as the two with 1900.
    bool m_bMp4;
};
// The place in this table is also the index in the combo box, so the list is filled in table order
// and a selection is used directly as a subscript. The same holds for kWriters.
constexpr std::pair<const char*, int> kReaders[] = {{"Any", 0}, {"FFMPEG", 1900}};
constexpr tWriterChoice kWriters[] = {
    {"Best", 0, true}, {"FFMPEG MP4", 1900, true}, {"FFMPEG IYUV", 1900, false}};

} // namespace

// The engine function must already be callable here: ShowSettings at the end uses it, so building
// the dialog stops the threads of an engine that is present.
CDlgDebug::CDlgDebug(wxWindow* parent, std::function<CVideoEngine*()> engine)
    : CPositionDialog(parent, IDD, "Debug"), m_Engine(std::move(engine))
{
    const int gap = FromDIP(6);
    // The labels' own ids, for their texts in the language database.
    int labelId = kFirstLabelId;
    // Counts labelId up by reference. The braced lists given to row() are evaluated left to right,
    // which keeps the numbering stable within a row.
    const auto label = [this, &labelId](const char* text) { return new wxStaticText(this, labelId++, text); };
    // Only the target field is made with negative set, so a minus sign can be typed there and in
    // no other number field.
    const auto edit = [this](int id, bool negative, int width)
    {
        auto* control = new CMyEdit(this, id, wxString(), wxDefaultPosition, FromDIP(wxSize(width, -1)));
        control->m_bIntegersOnly = true;
        control->m_bAllowNegative = negative;
        return control;
    };
    const auto button = [this](int id, const char* text) { return new wxButton(this, id, text); };
    const auto row = [gap](std::initializer_list<wxWindow*> windows)
    {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* window : windows)
            line->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        return line;
    };

    m_pReader = new CReadOnlyCB(this, IDC_READER, wxDefaultPosition, FromDIP(wxSize(110, -1)));
    for (const auto& [text, api] : kReaders)
        m_pReader->Append(text);
    m_pWriter = new CReadOnlyCB(this, IDC_WRITER, wxDefaultPosition, FromDIP(wxSize(130, -1)));
    for (const tWriterChoice& writer : kWriters)
        m_pWriter->Append(writer.m_Text);
    m_pFps =
        new wxTextCtrl(this, IDC_FPS, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)), wxTE_READONLY);
    auto* position = new wxTextCtrl(this, IDC_POSITION_MS, wxString(), wxDefaultPosition,
                                    FromDIP(wxSize(90, -1)), wxTE_READONLY);
    auto* frame = new wxTextCtrl(this, IDC_POSITION_FRAME, wxString(), wxDefaultPosition,
                                 FromDIP(wxSize(70, -1)), wxTE_READONLY);
    auto* steps = new wxTextCtrl(this, IDC_NEXT_STEPS, wxString(), wxDefaultPosition, FromDIP(wxSize(50, -1)),
                                 wxTE_READONLY);
    CMyEdit* count = edit(IDC_RUN_COUNT, false, 60);
    // Zero must stay visible here because it has a meaning: RunTiming takes it as "all frames".
    count->m_bShowZero = true;
    CMyEdit* minimum = edit(IDC_MIN, false, 60);
    CMyEdit* maximum = edit(IDC_MAX, false, 60);
    // These two only display what RunTiming found.
    minimum->SetEditable(false);
    maximum->SetEditable(false);
    m_pLines = new wxTextCtrl(this, IDC_RUN_LINES, wxString(), wxDefaultPosition, FromDIP(wxSize(260, 120)),
                              wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const auto add = [sizer, gap](wxSizer* line) { sizer->Add(line, 0, wxLEFT | wxRIGHT | wxTOP, gap); };
    add(row({label("Reader back-end"), m_pReader, label("Recorder"), m_pWriter, button(IDC_GET, "Get")}));
    add(row({label("Fps :"), m_pFps}));
    add(row({label("Read n frames :"), edit(IDC_STEP_COUNT, false, 60), button(IDC_STEP, "Read")}));
    add(row({label("Go to ( ms or frame ) :"), edit(IDC_TARGET, true, 80)}));
    add(row({button(IDC_MS_MINUS, "-1"), button(IDC_SEEK_MS, "Milliseconds"), button(IDC_MS_PLUS, "+1")}));
    add(row({button(IDC_FRAME_MINUS, "-1"), button(IDC_SEEK_FRAME, "Frame"), button(IDC_FRAME_PLUS, "+1"),
             button(IDC_SET_FRAME, "Reader frame")}));
    add(row({label("Actual ms :"), position, label("Frame :"), frame, button(IDC_READ, "Read back")}));
    add(row({button(IDC_NEXT, "Next"), steps}));
    add(row({button(IDC_FREE_TIMES, "Delete the frame times"), button(IDC_RESET_EXTRA, "Reset correction")}));
    add(row({label("Frames : "), count, button(IDC_RUN, "Go")}));
    sizer->Add(m_pLines, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    add(row({label("Min :"), minimum, label("Max :"), maximum}));
    sizer->AddSpacer(gap);

    // One row for each button. The array is local, so the binding below copies each function into
    // its handler.
    const std::pair<int, std::function<void()>> actions[] = {
        {IDC_GET, [this] { ShowSettings(); }},
        {IDC_STEP, [this] { StepFrames(); }},
        {IDC_READ, [this] { ReadPosition(); }},
        {IDC_SEEK_MS, [this] { SeekMs(0); }},
        {IDC_MS_MINUS, [this] { SeekMs(-1); }},
        {IDC_MS_PLUS, [this] { SeekMs(1); }},
        {IDC_SEEK_FRAME, [this] { SeekFrame(0); }},
        {IDC_FRAME_MINUS, [this] { SeekFrame(-1); }},
        {IDC_FRAME_PLUS, [this] { SeekFrame(1); }},
        {IDC_SET_FRAME, [this] { SetReaderFrame(); }},
        {IDC_NEXT, [this] { StepUntilMoved(); }},
        {IDC_FREE_TIMES, [this] { FreeTimes(); }},
        {IDC_RESET_EXTRA, [this] { ResetExtraFrames(); }},
        {IDC_RUN, [this] { RunTiming(); }},
    };
    // Button events travel up from the button to its parent, so binding on the dialog with the
    // button's id is enough and no button pointer has to be kept.
    for (const auto& entry : actions)
        Bind(
            wxEVT_BUTTON, [action = entry.second](wxCommandEvent&) { action(); }, entry.first);
    m_pReader->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnReaderChosen(); });
    m_pWriter->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnWriterChosen(); });
    // A close that cannot be vetoed is passed on even during a run. Hiding keeps the controls, so
    // the last results are still there when the dialog is shown again.
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             // A timing run still reads: it ends first. Otherwise the dialog only hides.
             if (m_bRunning && event.CanVeto())
                 event.Veto();
             else if (event.CanVeto())
                 Hide();
             else
                 event.Skip();
         });
    FinishLayout(sizer);
    ShowSettings();
    count->SetIntValue(0);
}

// Null if the id is unknown or belongs to another kind of control. Callers here use the result
// unchecked, so they may only pass ids the constructor gave to a CMyEdit.
CMyEdit* CDlgDebug::GetEdit(int id) const
{
    return dynamic_cast<CMyEdit*>(FindWindow(id));
}

// During a timing run Escape does nothing, for the same reason as the close handler: RunTiming is
// still on the call stack.
void CDlgDebug::OnEscape()
{
    if (!m_bRunning)
        Hide();
}

// An empty function counts as no engine. Callers must not keep the pointer beyond one command, and
// must expect the threads to be stopped even if they only read a value.
CVideoEngine* CDlgDebug::Engine()
{
    CVideoEngine* engine = m_Engine ? m_Engine() : nullptr;
    // The reader is worked without the engine's lock: nothing else may move it meanwhile.
    if (engine)
        engine->StopThreads();
    return engine;
}

void CDlgDebug::ShowSettings()
{
    CVideoEngine* engine = Engine();
    if (!engine)
        return;
    m_pFps->ChangeValue(wxString::Format("%.2f", engine->Source().Capture().get(cv::CAP_PROP_FPS) + 0.005));
    // Cleared first, so that a code missing from the table does not leave the previous choice
    // standing.
    m_pReader->SetSelection(wxNOT_FOUND);
    for (int i = 0; i < int(std::size(kReaders)); ++i)
        if (kReaders[i].second == engine->Source().GetReaderApiChoice())
            m_pReader->SetSelection(i);
    m_pWriter->SetSelection(wxNOT_FOUND);
    // For code 0 the MP4 flag is ignored, as there is just one such entry. For 1900 the flag
    // decides: with IsWriterMp4() false, entry 1 fails and entry 2, "FFMPEG IYUV", is selected.
    for (int i = 0; i < int(std::size(kWriters)); ++i)
        if (kWriters[i].m_nApi == engine->Recorder().GetWriterApi() &&
            (engine->Recorder().GetWriterApi() == 0 ||
             kWriters[i].m_bMp4 == engine->Recorder().IsWriterMp4()))
        {
            m_pWriter->SetSelection(i);
            break;
        }
}

void CDlgDebug::OnReaderChosen()
{
    // Without a selection the index is -1, which the range test below turns away before it is used
    // as a subscript.
    const int index = m_pReader->GetSelection();
    if (CVideoEngine* engine = Engine(); engine && index >= 0 && index < int(std::size(kReaders)))
        engine->Source().SetReaderApiChoice(kReaders[index].second);
}

void CDlgDebug::OnWriterChosen()
{
    const int index = m_pWriter->GetSelection();
    if (CVideoEngine* engine = Engine(); engine && index >= 0 && index < int(std::size(kWriters)))
    {
        engine->Recorder().SetWriter(kWriters[index].m_nApi, kWriters[index].m_bMp4);
    }
}

// ChangeValue sets the text without sending a text event.
void CDlgDebug::ShowPosition(double ms, int frame)
{
    dynamic_cast<wxTextCtrl*>(FindWindow(IDC_POSITION_MS))->ChangeValue(wxString::Format("%.2f", ms + 0.005));
    dynamic_cast<wxTextCtrl*>(FindWindow(IDC_POSITION_FRAME))->ChangeValue(wxString::Format("%d", frame));
}

void CDlgDebug::ReadPosition()
{
    CVideoEngine* engine = Engine();
    if (!engine)
        return;
    // The frame number is a double in the capture's interface; adding 0.5 rounds it, so 11.9 shows
    // as 12.
    ShowPosition(engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC),
                 int(engine->Source().Capture().get(cv::CAP_PROP_POS_FRAMES) + 0.5));
}

void CDlgDebug::StepFrames()
{
    CVideoEngine* engine = Engine();
    if (!engine)
        return;
    wxBusyCursor wait;
    // The position shown afterwards is the one the reader reports, not the old one plus the count
    // asked for.
    engine->Source().ReadFrames(GetEdit(IDC_STEP_COUNT)->GetIntValue(), false);
    ReadPosition();
}

// The new value goes into the field itself, and the seek then reads it from there. With 5 in the
// field, +1 stores 6 and returns true; with 0, -1 stores nothing and returns false. A change of 0
// accepts the field as typed.
bool CDlgDebug::StepTarget(int change)
{
    CMyEdit* target = GetEdit(IDC_TARGET);
    const int value = target->GetIntValue();
    // Below 0 the target does not go, and nothing seeks.
    if (change < 0 && value <= 0)
        return false;
    if (change != 0)
        target->SetIntValue(value + change);
    return true;
}

void CDlgDebug::SeekMs(int change)
{
    CVideoEngine* engine = Engine();
    if (!engine || !StepTarget(change))
        return;
    wxBusyCursor wait;
    double ms = 0;
    int frame = 0;
    engine->Source().SeekToMs(GetEdit(IDC_TARGET)->GetIntValue(), ms, frame);
    ShowPosition(ms, frame);
}

// The time table is used only if the source has a time base and the table has at least one entry;
// otherwise the default seek does the work. RunTiming takes a result of 0 as success.
int CDlgDebug::SeekEngineFrame(CVideoEngine& engine, int frame)
{
    if (engine.Source().GetTimeBase() != 0 && engine.Source().Times().GetCount() >= 1)
        return engine.Source().SeekFrameByTimeTable(frame);
    return engine.Source().SeekFrameDefault(frame);
}

void CDlgDebug::SeekFrame(int change)
{
    CVideoEngine* engine = Engine();
    if (!engine || !StepTarget(change))
        return;
    wxBusyCursor wait;
    SeekEngineFrame(*engine, GetEdit(IDC_TARGET)->GetIntValue());
    // Read back from the capture, so a seek that lands elsewhere shows up as a difference from the
    // target.
    ShowPosition(engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC),
                 int(engine->Source().Capture().get(cv::CAP_PROP_POS_FRAMES)));
}

void CDlgDebug::SetReaderFrame()
{
    CVideoEngine* engine = Engine();
    if (!engine)
        return;
    wxBusyCursor wait;
    // Goes straight to the capture and past the source's own seeks, so the reader's positioning
    // can be compared with that of SeekFrame.
    engine->Source().Capture().set(cv::CAP_PROP_POS_FRAMES, GetEdit(IDC_TARGET)->GetIntValue());
    ShowPosition(engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC),
                 int(engine->Source().Capture().get(cv::CAP_PROP_POS_FRAMES)));
}

// Raises the target by 1 ms at a time and seeks to it until the reader reports another time than
// at the start. If the reader stands at 40 ms with 40 in the field and first moves at 80, the
// count shown is 40.
void CDlgDebug::StepUntilMoved()
{
    CVideoEngine* engine = Engine();
    if (!engine)
        return;
    wxBusyCursor wait;
    const double start = engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC);
    CMyEdit* target = GetEdit(IDC_TARGET);
    const int from = target->GetIntValue();
    int k = 0;
    // NaN is unequal even to itself, so the loop would stop after one step as if the reader had
    // moved. Instead no step is made and 0 is shown.
    if (!std::isnan(start))
    {
        double now = start;
        do
        {
            // Gives up after 500 seeks, so a reader that no longer moves, for instance at the end
            // of the file, cannot hold the loop forever. From 100 the last time tried is 600.
            if (k >= 500)
                break;
            ++k;
            // The field keeps the last time tried, so pressing the button again goes on from
            // there.
            target->SetIntValue(from + k);
            double ms = 0;
            int frame = 0;
            engine->Source().SeekToMs(from + k, ms, frame);
            ShowPosition(ms, frame);
            now = engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC);
        } while (now == start);
    }
    dynamic_cast<wxTextCtrl*>(FindWindow(IDC_NEXT_STEPS))->ChangeValue(wxString::Format("%d", k));
}

void CDlgDebug::FreeTimes()
{
    if (CVideoEngine* engine = Engine())
        engine->Source().Times().Free();
}

void CDlgDebug::ResetExtraFrames()
{
    if (CVideoEngine* engine = Engine())
    {
        // The correction is cleared before the frame is processed again; the other way round, the
        // processing would still run with the old value.
        engine->Source().SetExtraFrames(0);
        engine->ProcessCurrentFrame();
    }
}

// The columns are parted by semicolons, so a decimal comma stays unambiguous. Frame 2 at 66.667 ms
// with a delta of 33.337 gives "2 ; 66.67 ; 33.34" as a first line and "2 ; 66,67 ; 33,34"
// otherwise.
wxString CDlgDebug::FormatTimingLine(int frame, double ms, double delta, bool first)
{
    wxString line = wxString::Format("%d ; %.2f ; %.2f\r\n", frame, ms + 0.005, delta + 0.005);
    if (!first)
        line.Replace(".", ",");
    return line;
}

void CDlgDebug::RunTiming()
{
    CVideoEngine* engine = Engine();
    if (!engine || m_bRunning)
        return;
    m_pLines->Clear();
    m_strRun.clear();
    int count = int(engine->Source().Capture().get(cv::CAP_PROP_FRAME_COUNT));
    const int wanted = GetEdit(IDC_RUN_COUNT)->GetIntValue();
    // Of 300 frames reported, a wish for 50 gives 50, a wish for 1000 gives 300 and 0 leaves all
    // 300.
    if (wanted != 0)
        count = std::min(wanted, count);
    int result = SeekEngineFrame(*engine, 0);
    double previous = engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC);
    int frame = int(engine->Source().Capture().get(cv::CAP_PROP_POS_FRAMES));
    m_strRun = FormatTimingLine(frame, previous, 0, true);
    // -1 means that no interval has been measured yet.
    double largest = -1;
    double smallest = -1;
    // Set before the loop, because the loop lets user input through and a click on the run button
    // could otherwise start a second run inside this one.
    m_bRunning = true;
    // An interval needs two frames: with a count of 1 the loop is skipped and only the first line
    // remains.
    if (frame >= 0 && frame < count - 1)
    {
        for (int i = 0; i < count && result == 0;)
        {
            ++i;
            engine->Source().DetachFrame();
            // This read bypasses the source, so the source's frame number is advanced by hand, and
            // only when a frame really came.
            if (engine->Source().Capture().isOpened() &&
                engine->Source().Capture().read(engine->Source().Frame()))
                engine->Source().SetCurrentFrame(engine->Source().GetCurrentFrame() + 1);
            const double ms = engine->Source().Capture().get(cv::CAP_PROP_POS_MSEC);
            frame = int(engine->Source().Capture().get(cv::CAP_PROP_POS_FRAMES));
            const double delta = ms - previous;
            const wxString line = FormatTimingLine(frame, ms, delta, false);
            m_strRun << line;
            // While running, the box shows just the newest line; the whole text is collected in
            // m_strRun and put in once at the end.
            m_pLines->ChangeValue(line);
            previous = ms;
            // Only a positive interval can become the largest, while 0 can become the smallest:
            // intervals of 40, 0 and 80 give 80 and 0.
            if (delta > 0 && (largest < 0 || delta > largest))
                largest = delta;
            if (smallest < 0 || delta < smallest)
                smallest = delta;
            // The dialog stays responsive; its closing waits for the end.
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
            (void)result;
        }
    }
    m_bRunning = false;
    m_pLines->ChangeValue(m_strRun);
    GetEdit(IDC_MIN)->SetDouble(smallest + 0.005, "%2.f");
    GetEdit(IDC_MAX)->SetDouble(largest + 0.005, "%2.f");
}
