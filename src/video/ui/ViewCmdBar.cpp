/*
 * Turns clicks and menu choices into calls on the engine, the picture window or the host, and
 * turns messages about the source back into button states and a position text. Buttons and menus
 * meet in RunCommand. Messages go through OnAppMessage to OnSourceState, where ApplySourceState
 * works out new button states from the present ones, a bit mask and the host's answers. The host
 * is one pointer shared by all bars, while the engine is set per bar, and a bar must withdraw as
 * its engine's listener before it dies. The controls have to exist before tooltips and layout
 * touch them.
 */
#include "video/ui/ViewCmdBar.h"

#include "controls/Translate.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "platform/ui/MenuIds.h"
#include "video/VideoEngine.h"
#include "video/ui/BarGlyphs.h"

#include <LangIds.h>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <array>

namespace
{

// Not owned, and null until SetHost is called, so each use tests it first.
ICmdBarHost* g_host = nullptr;

// The template's geometry, in pixels: dialog units times 1.5 across.
constexpr int kBarHeight = 30;
int Dlu(int units)
{
    // Multiplies before dividing, so at most half a pixel is lost: 93 units give 279 / 2 = 139.
    // Taking 3 / 2 first would give 1 and leave the units unscaled.
    return units * 3 / 2;
}

// Width of the arrow part of a menu button; a click there opens its menu.
constexpr int kArrowWidth = 9;

// Ties a menu command to a playback speed: factor 10 with faster false is a tenth of normal speed,
// with faster true ten times it.
struct Speed
{
    int id;
    int factor;
    bool faster;
};
// BuildMenus pairs these rows with its texts by position, so a row added or moved here needs the
// same change there.
constexpr std::array<Speed, 10> kSpeeds{{{33106, 10, false},
                                         {33105, 5, false},
                                         {33104, 4, false},
                                         {33103, 3, false},
                                         {33102, 2, false},
                                         {33107, 1, true},
                                         {32856, 2, true},
                                         {32857, 5, true},
                                         {32858, 10, true},
                                         {32859, 20, true}}};

// A zoom command is kZoomFirstStep plus the position in this table: 100 % stands at index 4, so
// its command is kZoomFirstStep + 4. Inserting a value shifts the commands of those after it.
constexpr std::array<int, CViewCmdBar::kZoomStepCount> kZoomPercents{10,  20,  50,  75,  100, 125, 150,
                                                                     200, 250, 300, 400, 500, 600, 800};

// The menu numbers under which the language database is asked for the translated texts.
constexpr int kSpeedMenuId = 419;
constexpr int kPictMenuId = 341;

} // namespace

// Works on its own copy and depends on nothing but its arguments. It changes only the flags the
// state decides, so the caller has to pass the present button states for the rest to be kept.
tCmdBarButtons ApplySourceState(tCmdBarButtons b, std::int64_t mask, const tCmdBarContext& c)
{
    // These lists hold pointers into the copy b, so a loop over one changes the result directly.
    auto steps = {&b.first, &b.previous, &b.next, &b.last};
    auto transport = {&b.first, &b.previous, &b.next, &b.last, &b.play, &b.pause};
    auto records = {&b.recordNow, &b.recordProtocol, &b.stopRecord};
    auto setRecords = [&](bool now, bool protocol, bool stop)
    {
        b.recordNow.shown = now;
        b.recordProtocol.shown = protocol;
        b.stopRecord.shown = stop;
    };
    // With a camera there is nothing to step through, so the transport buttons give their place to
    // the record buttons. Only visibility is set for those; their enabled flags stay as they came
    // in.
    if (mask & kStateCameraOpen)
    {
        for (auto* button : transport)
            button->shown = false;
        if (c.appEngine && c.testUsable)
        {
            if (!c.testAnalysed && c.cameraOpen)
            {
                // Either the two start buttons show or the stop button does, since they share
                // places on the bar.
                const bool busy = c.analysing || c.recording;
                setRecords(!busy, !busy, busy);
            }
            else
                setRecords(false, false, false);
        }
        else if (c.videoPageEngine && (c.videoStatus & 1) && c.cameraOpen)
        {
            // While busy, the stop button shows only for a video that has no date yet; with a date
            // all three are hidden.
            if (!c.analysing && !c.recording)
                setRecords(true, true, false);
            else
                setRecords(false, false, !c.videoHasDate);
        }
        else
            setRecords(false, false, false);
    }
    else
    {
        // Undoes what the camera branch hides, in case the source has changed from camera to file.
        for (auto* button : steps)
            button->shown = true;
        for (auto* button : records)
            button->shown = false;
        if (mask & kStateFileOpen)
        {
            bool playing = false;
            // The order matters when several bits are set: the first frame wins over the last, and
            // both win over running. A source with both end bits set therefore keeps Next and Last
            // enabled.
            if (mask & kStateAtFirst)
            {
                b.first.enabled = b.previous.enabled = false;
                b.next.enabled = b.last.enabled = true;
            }
            else if (mask & kStateAtLast)
            {
                b.first.enabled = b.previous.enabled = true;
                b.next.enabled = b.last.enabled = false;
            }
            else if (mask & kStateRunning)
            {
                for (auto* button : steps)
                    button->enabled = false;
                // Pause takes Play's place while the source runs; playing keeps the block below
                // from swapping them back.
                b.play = {false, false};
                b.pause = {true, true};
                playing = true;
            }
            else
                for (auto* button : steps)
                    button->enabled = true;
            if (!playing)
            {
                // Play is disabled only at the last frame, and not when that is also the first:
                // with both bits set it stays enabled.
                b.play.enabled = !((mask & kStateAtLast) && !(mask & kStateAtFirst));
                b.pause.enabled = true;
                b.play.shown = true;
                b.pause.shown = false;
            }
        }
        else
            for (auto* button : transport)
                button->enabled = false;
    }
    // Comes last because it overrides the enabled flags chosen above: during an analysis of the
    // test the user cannot move the source. Visibility is left alone.
    if (c.appEngine && c.testUsable && (mask & kStateAnalysing))
        for (auto* button : transport)
            button->enabled = false;
    return b;
}

// The position text, right-aligned and centred vertically, with its icon at its right end.
class CViewCmdBar::PositionText : public wxWindow
{
public:
    PositionText(wxWindow* parent, wxWindowID id) : wxWindow(parent, id)
    {
        // OnPaint fills the whole window itself, so the separate background erase, which would
        // flicker, is turned off.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        font.SetNumericWeight(600);
        SetFont(font);
        SetForegroundColour(wxColour(70, 70, 70));
        Bind(wxEVT_PAINT, &PositionText::OnPaint, this);
    }
    // The setters only store; the caller has to refresh the window for the change to be seen.
    void SetIcon(const wxBitmap& icon) { m_icon = icon; }
    void SetText(const wxString& text) { m_text = text; }
    // The width a position and a duration take, with the icon: a narrower room hides the text.
    int NeededWidth() const
    {
        // The sample gives room for a full position and duration, so the text does not come and go
        // as the digits change. A longer current text counts instead.
        const int text = std::max(GetTextExtent("00:00:00 000 / 00:00:00 000").x, GetTextExtent(m_text).x);
        // Room for the icon is included even when none is set, so its appearance does not change
        // the answer.
        return text + 4 + DrawBarGlyph(BarGlyph::Tick).GetWidth();
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        const wxSize client = GetClientSize();
        // The right edge still free, moved left as parts are placed: in a window 200 wide with an
        // icon of 16, the icon starts at 184 and the text ends at 180.
        int right = client.x;
        if (m_icon.IsOk())
        {
            right -= m_icon.GetWidth();
            dc.DrawBitmap(m_icon, right, (client.y - m_icon.GetHeight()) / 2, true);
            right -= 4;
        }
        const wxSize text = dc.GetTextExtent(m_text);
        dc.DrawText(m_text, right - text.x, (client.y - text.y) / 2);
    }

    wxString m_text;
    wxBitmap m_icon;
};

void CViewCmdBar::SetHost(ICmdBarHost* host)
{
    g_host = host;
}

ICmdBarHost* CViewCmdBar::GetHost()
{
    return g_host;
}

CViewCmdBar::CViewCmdBar(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(Dlu(553), kBarHeight), wxTAB_TRAVERSAL),
      CEngineMessagePoster(this)
{
    // Painted in one colour, so the position text's own background matches it.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // Must come first: SetTooltips and LayoutControls use the button pointers without testing
    // them.
    CreateControls();
    BuildMenus();
    SetTooltips();
    Bind(platform::EVT_APP_MESSAGE, &CViewCmdBar::OnAppMessage, this);
    Bind(wxEVT_BUTTON, &CViewCmdBar::OnButton, this);
    Bind(wxEVT_MENU, &CViewCmdBar::OnMenu, this);
    Bind(wxEVT_SIZE, &CViewCmdBar::OnSize, this);
    Bind(wxEVT_DESTROY, &CViewCmdBar::OnDestroy, this);
    LayoutControls();
}

CViewCmdBar::~CViewCmdBar()
{
    // Another bar may have become the engine's listener since, and that one must not be removed.
    if (m_pEngine && m_pEngine->GetBarListener() == this)
        m_pEngine->SetBarListener(nullptr);
}

void CViewCmdBar::CreateControls()
{
    // The buttons are children of this panel, which destroys them, so the pointers kept here own
    // nothing.
    auto make = [this](int id, BarGlyph glyph, bool arrow = false)
    {
        auto* button = new wxBitmapButton(this, id, DrawBarGlyph(glyph, arrow), wxDefaultPosition,
                                          wxSize(Dlu(20), kBarHeight), wxBORDER_NONE);
        // On the Play button, 45 pixels wide, a press at x 36 or beyond opens the menu. That press
        // is not skipped, so the button does not also report a click. The menu pointers are read
        // at the press, so menus rebuilt for another language are found.
        if (arrow)
            button->Bind(wxEVT_LEFT_DOWN,
                         [this, button](wxMouseEvent& event)
                         {
                             // A press on the arrow opens the menu; the face keeps its click.
                             if (event.GetX() >= button->GetClientSize().x - kArrowWidth)
                                 PopupMenuOf(button == m_btnPlay ? m_menuPlay.get() : m_menuZoom.get(),
                                             button);
                             else
                                 event.Skip();
                         });
        return button;
    };
    m_btnZoomOut = make(IDC_ZOOM_OUT, BarGlyph::ZoomOut);
    m_btnZoomMenu = make(IDC_ZOOM_MENU, BarGlyph::ZoomFit, true);
    m_btnZoomIn = make(IDC_ZOOM_IN, BarGlyph::ZoomIn);
    m_btnFirst = make(IDC_FIRST, BarGlyph::First);
    m_btnPrevious = make(IDC_PREVIOUS, BarGlyph::Previous);
    m_btnPause = make(IDC_PAUSE, BarGlyph::Pause);
    m_btnPlay = make(IDC_PLAY, BarGlyph::Play, true);
    m_btnNext = make(IDC_NEXT, BarGlyph::Next);
    m_btnLast = make(IDC_LAST, BarGlyph::Last);
    m_btnRecordProtocol = make(IDC_RECORD_PROTOCOL, BarGlyph::RecordProtocol);
    m_btnRecordNow = make(IDC_RECORD_NOW, BarGlyph::RecordNow);
    m_btnStopRecord = make(IDC_STOP_RECORD, BarGlyph::StopRecord);
    m_stPosition = new PositionText(this, IDC_POSITION);
    // The bar starts out as for a file: Play shows, and the record buttons wait for a state
    // message that asks for them.
    m_btnPause->Hide();
    m_btnRecordNow->Hide();
    m_btnStopRecord->Hide();
    m_btnRecordProtocol->Hide();
}

void CViewCmdBar::LayoutControls()
{
    // Left to right as the template places them; the play and record buttons sit on the places of
    // the buttons they stand in for.
    const int h = kBarHeight;
    m_btnZoomOut->SetSize(Dlu(0), 0, Dlu(20), h);
    m_btnZoomMenu->SetSize(Dlu(20), 0, Dlu(30), h);
    m_btnZoomIn->SetSize(Dlu(50), 0, Dlu(20), h);
    m_btnFirst->SetSize(Dlu(74), 0, Dlu(20), h);
    m_btnPrevious->SetSize(Dlu(93), 0, Dlu(20), h);
    // Pause and Play lie exactly on top of each other, and the button states decide which of them
    // shows. The record buttons below likewise cover Previous and Pause.
    m_btnPause->SetSize(Dlu(113), 0, Dlu(30), h);
    m_btnPlay->SetSize(Dlu(113), 0, Dlu(30), h);
    m_btnNext->SetSize(Dlu(143), 0, Dlu(20), h);
    m_btnLast->SetSize(Dlu(163), 0, Dlu(20), h);
    m_btnRecordProtocol->SetSize(Dlu(93), 0, Dlu(20), h);
    m_btnStopRecord->SetSize(Dlu(93), 0, Dlu(20), h);
    m_btnRecordNow->SetSize(Dlu(113), 0, Dlu(30), h);

    // The text keeps to the right; on a narrow bar it takes what is left of the last button, as
    // long as that holds it (the text is right-aligned in its window).
    const wxSize client = GetClientSize();
    const int textHeight = 21;
    // Centres the text: (30 - 21) / 2 gives 4, which also serves as the margin at its left and
    // right.
    const int top = (h - textHeight) / 2;
    const int right = client.x - top;
    // Last ends at pixel 273. On a bar 829 wide the right edge is 825 and 548 pixels are free, so
    // the full 261 are used; on a bar 500 wide only 496 - 273 - 4 = 219 remain.
    const int textWidth = std::min(Dlu(174), right - m_btnLast->GetRect().GetRight() - top);
    if (textWidth >= m_stPosition->NeededWidth())
    {
        m_stPosition->SetSize(right - textWidth, top, textWidth, textHeight);
        m_stPosition->Show();
    }
    else
        m_stPosition->Hide();
}

void CViewCmdBar::BuildMenus()
{
    CLangDatabase& db = AppCore().m_LangDb;
    // Replaces and frees the former menu when this runs again after a change of language.
    m_menuPlay = std::make_unique<wxMenu>();
    const std::array<const char*, 10> speedTexts{"Speed / 10", "Speed / 5",    "Speed / 4", "Speed / 3",
                                                 "Speed /2",   "Normal Speed", "Speed * 2", "Speed * 5",
                                                 "Speed * 10", "Speed * 20"};
    // ToMenuId turns the command number into the id the menu uses; OnMenu turns it back before
    // running the command.
    for (std::size_t i = 0; i < kSpeeds.size(); ++i)
        m_menuPlay->Append(platform::ToMenuId(kSpeeds[i].id), speedTexts[i]);
    TranslateMenu(db, m_menuPlay.get(), kSpeedMenuId);

    m_menuZoom = std::make_unique<wxMenu>();
    m_menuZoom->Append(platform::ToMenuId(kZoomFit), "Ajuster");
    m_menuZoom->Append(platform::ToMenuId(kZoomIn), "Zoom +");
    m_menuZoom->Append(platform::ToMenuId(kZoomOut), "Zoom -");
    TranslateMenu(db, m_menuZoom.get(), kPictMenuId);
    // Appended after the translation, as percentages are the same in all languages.
    AppendZoomSteps(m_menuZoom.get());
}

void AppendZoomSteps(wxMenu* menu)
{
    for (std::size_t i = 0; i < kZoomPercents.size(); ++i)
        menu->Append(platform::ToMenuId(CViewCmdBar::kZoomFirstStep + static_cast<int>(i)),
                     wxString::Format("%d %%", kZoomPercents[i]));
}

void CViewCmdBar::SetTooltips()
{
    CLangDatabase& db = AppCore().m_LangDb;
    // A buffer for GetLangMenuString. The zoom buttons take their tips from the zoom menu's
    // entries, so button and menu use the same words.
    wxString text;
    m_btnPlay->SetToolTip(LangString(IDS_READ));
    m_btnPause->SetToolTip(LangString(IDS_PAUSE));
    m_btnFirst->SetToolTip(LangString(IDS_GOTO_FIRST_FRAME));
    m_btnPrevious->SetToolTip(LangString(IDS_GOTO_PREVIOUS_FRAME));
    m_btnNext->SetToolTip(LangString(IDS_GOTO_NEXT_FRAME));
    m_btnLast->SetToolTip(LangString(IDS_GOTO_LAST_FRAME));
    m_btnZoomOut->SetToolTip(GetLangMenuString(db, text, kPictMenuId, kZoomOut));
    m_btnZoomMenu->SetToolTip(GetLangMenuString(db, text, kPictMenuId, kZoomFit));
    m_btnZoomIn->SetToolTip(GetLangMenuString(db, text, kPictMenuId, kZoomIn));
    m_btnRecordNow->SetToolTip(LangString(IDS_TIP_RECORD_NOW));
    m_btnRecordProtocol->SetToolTip(LangString(IDS_TIP_RECORD_PROTOCOL));
    m_btnStopRecord->SetToolTip(LangString(IDS_STOP_RECORDING));
}

void CViewCmdBar::ApplyLanguage()
{
    SetTooltips();
    // Starts again from the built-in texts instead of translating entries that are already
    // translated.
    BuildMenus();
}

void CViewCmdBar::SetEngine(CVideoEngine* engine)
{
    // The old engine is released before the new one is stored, or it would keep calling a bar that
    // no longer belongs to it. Null just detaches the bar.
    if (m_pEngine && m_pEngine->GetBarListener() == this)
        m_pEngine->SetBarListener(nullptr);
    m_pEngine = engine;
    if (m_pEngine)
        m_pEngine->SetBarListener(this);
}

void CViewCmdBar::LoadImages()
{
    // Until this is set ShowStateIcon shows no icon, whatever the state says.
    m_bImages = true;
}

void CViewCmdBar::SetPositionText(const wxString* text, double rate, int state, bool immediate)
{
    (void)rate;
    // Null keeps the last text, so the state can change alone.
    if (text)
        m_strPosition = *text;
    const int previous = m_nState;
    m_nState = state;
    // Without immediate the text and state are only stored, and ShowPositionText brings them to
    // the screen later.
    if (!immediate)
        return;
    m_stPosition->SetText(m_strPosition);
    if (state != previous)
        ShowStateIcon();
    m_stPosition->Refresh();
    // Paints now instead of waiting for the event loop.
    m_stPosition->Update();
}

bool CViewCmdBar::IsPositionTextShown() const
{
    return m_stPosition->IsShown();
}

void CViewCmdBar::ShowPositionText()
{
    m_stPosition->SetText(m_strPosition);
    // Done without comparing states, because SetPositionText may have stored a new one without
    // showing it.
    ShowStateIcon();
    m_stPosition->Refresh();
}

void CViewCmdBar::ShowStateIcon()
{
    // Bit 0x10000 says that there is an icon and the low 16 bits say which: 0x10002 gives index 2,
    // the tick, while a plain 2 gives -1 and no icon. An index past the table also draws none.
    m_nShownIcon = (m_nState & 0x10000) && m_bImages ? (m_nState & 0xFFFF) : -1;
    static const std::array<BarGlyph, 3> icons{BarGlyph::NoEntry, BarGlyph::Warning, BarGlyph::Tick};
    m_stPosition->SetIcon(m_nShownIcon >= 0 && m_nShownIcon < 3 ? DrawBarGlyph(icons[m_nShownIcon])
                                                                : wxBitmap());
}

void CViewCmdBar::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message == kMsgSourceState)
        OnSourceState(message.wParam, message.lParam, message.text);
    else
        event.Skip();
}

void CViewCmdBar::OnSourceState(std::intptr_t wParam, std::intptr_t lParam, const wxString& text)
{
    // Here lParam tells whether the message carries a text; with another value than 1 the stored
    // one is shown.
    if (wParam == 0)
    {
        // The engine's thread hands its text over with the message, never through a shared field.
        if (lParam == 1)
            m_strPosition = text;
        ShowPositionText();
        return;
    }
    if (wParam == 1)
    {
        // Without a host its default values stand, and only cameraOpen is filled in.
        tCmdBarContext context;
        if (g_host)
        {
            context.appEngine = g_host->IsAppEngine(m_pEngine);
            context.videoPageEngine = g_host->IsVideoPageEngine(m_pEngine);
            context.testUsable = g_host->IsCurrentTestUsable();
            context.testAnalysed = g_host->IsCurrentTestAnalysed();
            context.analysing = g_host->IsAnalysing();
            context.recording = g_host->IsRecording();
            context.videoStatus = g_host->GetCurrentVideoStatus();
            context.videoHasDate = g_host->CurrentVideoHasDate();
        }
        context.cameraOpen = m_pEngine && m_pEngine->IsCameraOpened();
        // Here lParam is the bit mask. The present states are read from the buttons themselves, so
        // no second copy can drift away from what is on screen.
        SetButtons(ApplySourceState(GetButtons(), lParam, context));
    }
    Refresh();
    Update();
}

tCmdBarButtons CViewCmdBar::GetButtons() const
{
    // IsShown gives the button's own flag even when the bar or its page is hidden, so states read
    // in the background are still right.
    auto of = [](const wxBitmapButton* b) { return tCmdBarButtons::Button{b->IsShown(), b->IsEnabled()}; };
    tCmdBarButtons b;
    b.first = of(m_btnFirst);
    b.previous = of(m_btnPrevious);
    b.next = of(m_btnNext);
    b.last = of(m_btnLast);
    b.play = of(m_btnPlay);
    b.pause = of(m_btnPause);
    b.recordNow = of(m_btnRecordNow);
    b.recordProtocol = of(m_btnRecordProtocol);
    b.stopRecord = of(m_btnStopRecord);
    return b;
}

void CViewCmdBar::SetButtons(const tCmdBarButtons& b)
{
    auto set = [](wxBitmapButton* button, const tCmdBarButtons::Button& state)
    {
        button->Show(state.shown);
        button->Enable(state.enabled);
    };
    set(m_btnFirst, b.first);
    set(m_btnPrevious, b.previous);
    set(m_btnNext, b.next);
    set(m_btnLast, b.last);
    set(m_btnPlay, b.play);
    set(m_btnPause, b.pause);
    set(m_btnRecordNow, b.recordNow);
    set(m_btnRecordProtocol, b.recordProtocol);
    set(m_btnStopRecord, b.stopRecord);
}

wxBitmapButton* CViewCmdBar::GetButton(int id) const
{
    for (wxBitmapButton* b :
         {m_btnPlay, m_btnPause, m_btnFirst, m_btnPrevious, m_btnNext, m_btnLast, m_btnZoomOut, m_btnZoomMenu,
          m_btnZoomIn, m_btnRecordNow, m_btnStopRecord, m_btnRecordProtocol})
        if (b->GetId() == id)
            return b;
    // Reached for an id that belongs to none of the buttons, so callers must expect null.
    return nullptr;
}

bool CViewCmdBar::SpeedOfCommand(int id, int& factor, bool& faster)
{
    // The face of the Play button stands for normal speed, though its id is not in the table.
    if (id == IDC_PLAY)
    {
        factor = 1;
        faster = true;
        return true;
    }
    for (const Speed& s : kSpeeds)
        if (s.id == id)
        {
            factor = s.factor;
            faster = s.faster;
            return true;
        }
    // Leaves factor and faster as the caller set them.
    return false;
}

void CViewCmdBar::PopupMenuOf(wxMenu* menu, wxWindow* button)
{
    // Opens at the button's lower left corner, in this panel's own coordinates.
    if (menu)
        PopupMenu(menu, button->GetPosition() + wxPoint(0, button->GetSize().y));
}

void CViewCmdBar::FocusPicture()
{
    // A click leaves the keyboard focus on the button; this gives it back to the picture.
    if (m_pFocusWnd)
        m_pFocusWnd->SetFocus();
}

void CViewCmdBar::OnButton(wxCommandEvent& event)
{
    RunCommand(event.GetId());
}

void CViewCmdBar::OnMenu(wxCommandEvent& event)
{
    // Menu ids differ from command numbers, so they are converted back before they join the path
    // the buttons use.
    RunCommand(platform::FromMenuId(event.GetId()));
}

void CViewCmdBar::RunCommand(int id)
{
    // The bar does no zooming of its own: it sends the command to the picture window as a menu
    // event, which is handled before ProcessEvent returns. Without a picture window nothing
    // happens.
    auto zoom = [this](int command)
    {
        if (!m_pFocusWnd)
            return;
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(this);
        m_pFocusWnd->GetEventHandler()->ProcessEvent(event);
    };
    int factor = 1;
    bool faster = true;
    // Tried before the switch, which has no case for Play or the speed commands.
    if (SpeedOfCommand(id, factor, faster))
    {
        if (!m_pEngine)
            return;
        m_pEngine->StartPlaybackAtSpeed(factor, faster);
        FocusPicture();
        return;
    }
    switch (id)
    {
    case IDC_PAUSE:
        if (!m_pEngine)
            return;
        m_pEngine->SetPositionText(nullptr, 0.0);
        m_pEngine->StopThreads();
        FocusPicture();
        break;
    case IDC_FIRST:
    case IDC_PREVIOUS:
    case IDC_NEXT:
    case IDC_LAST:
    {
        if (!m_pEngine)
            return;
        // Shows the wait cursor until the end of this block, as the frame calls run on this
        // thread.
        wxBusyCursor wait;
        // GotoFrame counts from 0 at the source's first frame, so the last one is a difference: a
        // source running from frame 100 to 349 needs GotoFrame(249).
        if (id == IDC_FIRST)
            m_pEngine->GotoFrame(0);
        else if (id == IDC_PREVIOUS)
            m_pEngine->PreviousFrame();
        else if (id == IDC_NEXT)
            m_pEngine->NextFrame();
        else
            m_pEngine->GotoFrame(m_pEngine->Source().GetLastFrame() - m_pEngine->Source().GetFirstFrame());
        FocusPicture();
        break;
    }
    case IDC_ZOOM_OUT:
        zoom(kZoomOut);
        break;
    case IDC_ZOOM_IN:
        zoom(kZoomIn);
        break;
    case IDC_ZOOM_MENU:
        zoom(kZoomFit);
        break;
    case IDC_RECORD_NOW:
    case IDC_RECORD_PROTOCOL:
        // Recording belongs to the host, not to the engine, so these two commands work without an
        // engine; the flag tells which button was pressed.
        if (g_host)
            g_host->StartRecording(id == IDC_RECORD_PROTOCOL);
        break;
    case IDC_STOP_RECORD:
        if (g_host)
            g_host->StopRecordVideo();
        break;
    default:
        // The entries of the zoom menu pass on unchanged; an id that is none of these is ignored.
        if (id == kZoomFit || id == kZoomIn || id == kZoomOut ||
            (id >= kZoomFirstStep && id <= kZoomLastStep))
            zoom(id);
        break;
    }
}

void CViewCmdBar::OnSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutControls();
}

void CViewCmdBar::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // The destroy events of the child buttons travel up to this handler too, so the object is
    // compared: otherwise the first button to go would detach a bar that is still alive.
    if (event.GetEventObject() == this && m_pEngine && m_pEngine->GetBarListener() == this)
        m_pEngine->SetBarListener(nullptr);
}
