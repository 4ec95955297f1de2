/*
 * Builds the video page's text and carries out the links in it. The free function turns a context
 * of plain inputs into HTML, a state and flags; the panel's method of the same name gathers that
 * context from the experiment and the hooks, shows the result and places the Save and Cancel
 * buttons under it. A clicked link comes back as an application message whose code goes to OnLink,
 * and the two buttons send their codes the same way. Several commands then rebuild the page, since
 * its text depends on what they changed.
 */
#include "app/ui/ViewVideoInfos.h"

#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/HtmlEscape.h"
#include "experiment/Experiment.h"
#include "experiment/VideoUses.h"
#include "experiment/ui/DlgVideo.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"

#include <LangIds.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

namespace
{

constexpr int kLinkMessage = WM_APP + 7;
const wxString kBr = "<br>";

// These codes are written into the links' msg attribute and read back in OnLink. Values from
// kLinkRetryCamera to kLinkLabels are commands; from kLinkFirstTest on, the rest is an index into
// the video's uses, so 1002 means the use at index 2. A new command must stay within the first
// range to be dispatched.
enum : int
{
    kLinkRetryCamera = 7,
    kLinkRecordNow = 8,
    kLinkRecordProtocol = 9,
    kLinkStopRecording = 10,
    kLinkKeep = 17,
    kLinkDiscard = 18,
    kLinkEditVideo = 19,
    kLinkAssign = 20,
    kLinkLabels = 30,
    kLinkFirstTest = 1000,
};

} // namespace

// Decides in a fixed order, and the first match wins: no video, a video with an acquisition date,
// one not marked as recorded, one waiting while the app does not record, and last a recording in
// progress. It changes nothing but its result. Names and status text are escaped because they go
// into HTML.
tVideoInfosHtml BuildVideoInfosHtml(const tVideoInfosContext& c)
{
    tVideoInfosHtml out;
    const CVideoFile* v = c.video;
    if (!v)
    {
        out.html = LangString(IDS_NO_VIDEO);
        return out;
    }
    wxString& html = out.html;
    // Pending means the recording exists but the user has not yet kept or discarded it. It turns
    // on the two buttons and hides the label switch.
    const bool pending = (v->m_Status & CVideoFile::kPendingRecording) != 0;
    if (v->m_DateAcq != 0)
    {
        out.state = pending ? eVideoInfosState::KeepOrDiscard : eVideoInfosState::Described;
        const wxString name = EscapeHtmlText(v->GetDisplayName());
        // A video without an id, or a page shown during a pane task, gets its name without the
        // edit link.
        if (v->m_Id < 0 || c.paneTask)
            html += wxString::Format("<b>%s</b>", name);
        else
            html += wxString::Format("<b>%s   </b><a msg=%d><bmp idres=%d></a>", name, kLinkEditVideo, 327);
        html += kBr + kBr;
        html += v->BuildInfosHtml(pending || c.paneTask ? 1 : 823, -1, -2, c.tests);
        if (!pending && !c.paneTask)
            html += wxString::Format("<br><a msg=%d><bmp idres=%d></a> %s", kLinkLabels,
                                     c.showLabels ? 672 : 673, LangString(IDS_SHOW_TEST_LABELS)) +
                    kBr;
        if (c.debugVideoInfos)
        {
            const wxString timing = v->GetTimingInfosText();
            if (!timing.empty())
                html += kBr + kBr + EscapeHtmlText(timing);
        }
        out.keepOrDiscard = pending;
        return out;
    }
    if (!(v->m_Status & CVideoFile::kRecorded))
    {
        html = LangString(IDS_NO_VIDEO);
        return out;
    }
    const CProtocol* p = c.protocol;
    const bool camera = p && p->m_Zones.m_bWebcam;
    // Without a measuring function the label column is 80 pixels wide, so the text can be built
    // without a window.
    auto width = [&](const wxString& label) { return c.measure ? c.measure(label) : 80; };
    if (!c.appRecording)
    {
        out.state = eVideoInfosState::Waiting;
        if (p)
        {
            const wxString row = "<tr><td width=%d><b>%s</b></td><td>: %s</td></tr>";
            html += "<br><table cellpadding=2>";
            html += wxString::Format(row, width(LangString(IDS_PROTOCOL_PANEL)),
                                     LangString(IDS_PROTOCOL_PANEL), EscapeHtmlText(p->m_Name));
            if (camera)
                html += kBr + wxString::Format(row, width(LangString(IDS_CAMERA)), LangString(IDS_CAMERA),
                                               EscapeHtmlText(p->m_Zones.m_Source));
            html += "</table>";
        }
        // Without an engine the camera's state is unknown, so the page stops at the protocol's
        // table.
        if (!c.engine)
            return out;
        if (!c.engine->IsCameraOpened())
        {
            if ((c.engine->Source().GetOpenError() == 1 || c.engine->Source().GetOpenError() == 2) && camera)
            {
                out.state = eVideoInfosState::CameraFailure;
                // Assigned, not appended: the failure text replaces the table built above, and a
                // retry link follows it.
                html = wxString::Format(
                    "<b>%s</b><br><br>",
                    EscapeHtmlText(FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, p->m_Zones.m_Source)));
                html += kBr + kBr + FormatLang(IDS_HTML_CLICK_RETRY_CAMERA, kLinkRetryCamera, 533);
            }
            return out;
        }
        out.state = eVideoInfosState::ReadyToRecord;
        html += kBr + kBr + LangString(IDS_CAMERA_READY) + kBr;
        html += kBr + kBr + FormatLang(IDS_HTML_CLICK_RECORD_PROTOCOL, kLinkRecordProtocol, 645);
        html += kBr + kBr + kBr + kBr + FormatLang(IDS_HTML_CLICK_RECORD_NOW, kLinkRecordNow, 644);
        out.canRecord = true;
        return out;
    }
    // While the app records but this engine's recorder has no request, the text stays empty.
    if (c.engine && c.engine->Recorder().IsRequested())
    {
        out.state = eVideoInfosState::Recording;
        html += LangString(IDS_HTML_RECORDING_IN_PROGRESS) + kBr + kBr;
        if (!c.recordStatus.empty())
            html += EscapeHtmlText(c.recordStatus) + kBr + kBr;
        html += FormatLang(IDS_HTML_CLICK_STOP_RECORDING, kLinkStopRecording, 646) + kBr;
        out.recording = true;
    }
    return out;
}

// The HTML control's position, 10 by 10, also serves as the page's margin: later layouts read it
// back instead of using a constant. The buttons stay hidden until a build reports a recording to
// keep or discard.
CViewVideoInfos::CViewVideoInfos(wxWindow* parent, wxWindowID id, CExperiment* experiment)
    : wxPanel(parent, id), m_pExperiment(experiment)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(face);
    m_html = new CPPHtmlStatic(this, IDC_HTML, wxString(), wxPoint(10, 10), wxSize(400, 200));
    const auto colour = platform::Colour(face.GetRGB());
    m_html->SetBkColors(colour, colour, colour);
    // Clicks come to this panel as kLinkMessage, which OnAppMessage passes to OnLink.
    m_html->SetLinkTarget(this, kLinkMessage);
    m_html->CreateToolTip();
    m_btnKeep = new wxButton(this, IDC_KEEP, LangString(IDS_SAVE), wxDefaultPosition, wxSize(115, 40));
    m_btnDiscard =
        new wxButton(this, IDC_DISCARD, LangString(IDS_CANCEL), wxDefaultPosition, wxSize(115, 40));
    m_btnKeep->Hide();
    m_btnDiscard->Hide();
    m_btnKeep->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLink(kLinkKeep); });
    m_btnDiscard->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLink(kLinkDiscard); });
    Bind(platform::EVT_APP_MESSAGE, &CViewVideoInfos::OnAppMessage, this);
    Bind(wxEVT_SIZE, &CViewVideoInfos::OnSize, this);
}

// Stores the text without redrawing; the next build shows it. The result tells the caller whether
// a rebuild is worthwhile, and null counts as an empty text.
bool CViewVideoInfos::SetRecordStatus(const wxString* text)
{
    const wxString value = text ? *text : wxString();
    const bool changed = value != m_strRecordStatus;
    m_strRecordStatus = value;
    return changed;
}

// Gathers the inputs, builds the text, then fits the control and the buttons to its height. With
// no open experiment the video stays null and the page says there is none.
void CViewVideoInfos::BuildVideoInfosHtml()
{
    tVideoInfosContext c;
    CExperiment* e = m_pExperiment;
    if (e && e->IsOpen())
    {
        c.video = &e->m_CurrentVideo;
        c.protocol = e->FindProtocol(e->m_CurrentVideo.m_IdProtocol);
        c.showLabels = e->m_DisplayOptions.m_bShowLabels != 0;
        c.tests = MakeVideoTestLookup(*e);
    }
    c.engine = m_engineOfPage ? m_engineOfPage() : nullptr;
    c.appRecording = m_isRecording && m_isRecording();
    c.paneTask = m_isPaneTask && m_isPaneTask();
    c.recordStatus = m_strRecordStatus;
    // The label cells are drawn bold, so the width is taken with the bold font, plus 8 pixels of
    // space: a label of 52 pixels gives 60.
    c.measure = [this](const wxString& label)
    {
        wxClientDC dc(this);
        wxFont bold = GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(bold);
        return dc.GetTextExtent(label).x + 8;
    };
    // The scope operator is needed, as the method hides the free function of the same name.
    m_built = ::BuildVideoInfosHtml(c);

    const wxRect r = m_html->GetRect();
    const wxSize measured = m_html->MeasureText(m_built.html, r.width);
    m_html->SetSize(r.x, r.y, r.width, measured.y + 10);
    m_html->SetLabel(m_built.html);
    if (m_built.keepOrDiscard)
    {
        const wxSize b = m_btnKeep->GetSize();
        // With the control at 10, 10 and a text 150 high, the buttons stand at 10 + 150 + 10 + 10
        // = 180. In a client 400 wide with buttons of 115, the first is at (400 - 10 - 230) / 2 =
        // 80 and the second at 205. In a narrow page x stops at 0.
        const int y = r.y + measured.y + 10 + r.x;
        const int x = std::max(0, (GetClientSize().x - r.x - 2 * b.x) / 2);
        m_btnKeep->SetLabel(LangString(IDS_SAVE));
        m_btnDiscard->SetLabel(LangString(IDS_CANCEL));
        m_btnKeep->Move(x, y);
        m_btnDiscard->Move(x + b.x + r.x, y);
        m_btnKeep->Show();
        m_btnDiscard->Show();
    }
    else
    {
        m_btnKeep->Hide();
        m_btnDiscard->Hide();
    }
    // Called last, when the text's height and the buttons' visibility are settled.
    if (m_relayout)
        m_relayout();
}

// Runs a link or button code. Codes between the command range and kLinkFirstTest do nothing.
void CViewVideoInfos::OnLink(int code)
{
    if (!m_pExperiment)
        return;
    if (code >= kLinkRetryCamera && code <= kLinkLabels)
    {
        // A read-only experiment refuses the whole command range, the label switch included, while
        // the links to tests still work.
        if (m_pExperiment->IsReadOnly(true))
            return;
        switch (code)
        {
        case kLinkRetryCamera:
            m_pExperiment->OpenCurrentVideoSource();
            BuildVideoInfosHtml();
            break;
        case kLinkRecordNow:
        case kLinkRecordProtocol:
            if (m_startRecording)
                m_startRecording(code == kLinkRecordProtocol);
            break;
        case kLinkKeep:
            if (m_keepRecording)
                m_keepRecording();
            break;
        case kLinkDiscard:
            if (m_discardRecording)
                m_discardRecording();
            break;
        case kLinkStopRecording:
            if (CVideoEngine* engine = m_engineOfPage ? m_engineOfPage() : nullptr)
            {
                // Set before the request is withdrawn, so the recorder is already untimed when it
                // sees the stop.
                engine->Recorder().SetUntimed(true);
                engine->Recorder().SetRequested(false);
            }
            break;
        case kLinkEditVideo:
            if (EditCurrentVideo(*m_pExperiment, this))
                BuildVideoInfosHtml();
            break;
        case kLinkAssign:
        {
            int count = 0;
            // Called for the count alone; the text it returns is dropped. Tests can be assigned
            // only while an arena is free.
            m_pExperiment->m_CurrentVideo.GetFreeArenasText(GetVideoProtocols(*m_pExperiment), count);
            if (count <= 0)
                platform::Ui().MessageBox(LangString(IDS_NO_FREE_ARENA), LangString(IDS_PRODUCT_NAME),
                                          MB_OK | MB_ICONWARNING);
            else if (m_assignTests)
                m_assignTests();
            break;
        }
        case kLinkLabels:
        {
            int& labels = m_pExperiment->m_DisplayOptions.m_bShowLabels;
            // Any nonzero value becomes 0. The picture is redrawn for the labels, and the page is
            // rebuilt because its link shows a different image for on and off.
            labels = labels ? 0 : 1;
            if (m_invalidatePicture)
                m_invalidatePicture();
            BuildVideoInfosHtml();
            break;
        }
        default:
            break;
        }
    }
    else if (code >= kLinkFirstTest)
    {
        const std::vector<tSourceArenaTest>& uses = m_pExperiment->m_CurrentVideo.m_Uses;
        const size_t index = static_cast<size_t>(code - kLinkFirstTest);
        // The link was made by an earlier build, so both the index and the test are checked again
        // before the switch.
        if (index >= uses.size() || !m_pExperiment->FindTest(uses[index].m_IdTest))
            return;
        // The test becomes current before its page is shown, so the page opens on the right one.
        m_pExperiment->SetCurrentTest(uses[index].m_IdTest);
        if (m_showTestPage)
            m_showTestPage();
    }
}

int CViewVideoInfos::TestLinkCode(int index)
{
    return kLinkFirstTest + index;
}

// Other application messages are passed on to further handlers.
void CViewVideoInfos::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message == kLinkMessage)
        OnLink(static_cast<int>(message.wParam));
    else
        event.Skip();
}

// The control gets its new width first, because the build measures the text against it; a client
// 400 wide with a margin of 10 gives 380.
void CViewVideoInfos::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const int left = m_html->GetPosition().x;
    const int width = std::max(10, GetClientSize().x - 2 * left);
    m_html->SetSize(left, m_html->GetPosition().y, width, m_html->GetSize().y);
    // The text wraps anew only when the width changes. A change of height alone must not rebuild,
    // as the build calls m_relayout, which may resize this panel again. The width is stored before
    // the build for the same reason: a nested size event then finds it unchanged.
    if (width != m_nLastWidth)
    {
        m_nLastWidth = width;
        BuildVideoInfosHtml();
    }
    Refresh();
}
