/*
 * Builds one dialog in two forms, chosen by the duration that is set before Create. With no
 * duration it shows an OK button and waits for the user; with one it shows a progress bar that
 * timer ticks drive until the dialog destroys itself. Create draws the picture once into a bitmap,
 * which the paint handler then copies under the text controls. OnTimer and the destructor both
 * report the closing through NotifyClosed, and a flag keeps the callback to a single call.
 */
#include "controls/AboutDlg.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "platform/Version.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
constexpr int kTimerId = 2415;
constexpr int kSteps = 10;
constexpr int kVersionId = 1143;
constexpr int kMakerId = 1216;
constexpr int kProgressTextId = 1218;
constexpr int kProgressId = 1405;
const wxSize kPictureSize(430, 344);
// Where the texts start below the name drawn on the picture.
constexpr int kTextTop = 130;

// A COLORREF holds red in its lowest byte, so 0x8F471F becomes red 0x1F, green 0x47, blue 0x8F: a
// dark blue, not a brown.
wxColour FromColorRef(COLORREF colour)
{
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The program picture: its name on white, in the colour of the version line.
wxBitmap MakePicture()
{
    wxBitmap bitmap(kPictureSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetTextForeground(FromColorRef(0x8F471F));
    dc.SetFont(wxFontInfo(30).Family(wxFONTFAMILY_SWISS).Bold());
    dc.DrawText("Morvena", 24, 40);
    dc.SetPen(wxPen(FromColorRef(0x8F471F), 2));
    dc.DrawLine(24, 100, kPictureSize.x - 24, 100);
    // The bitmap has to leave the memory DC before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

CDlgAbout::CDlgAbout()
{
    m_Timer.SetOwner(this, kTimerId);
}

CDlgAbout::CDlgAbout(wxWindow* parent) : CDlgAbout()
{
    Create(parent);
}

CDlgAbout::~CDlgAbout()
{
    // Covers a splash that goes away before its time, for example with its parent; after a normal
    // end NotifyClosed does nothing more.
    m_Timer.Stop();
    NotifyClosed();
}

void CDlgAbout::NotifyClosed()
{
    if (m_nDuration <= 0 || m_bClosedNotified)
        return;
    // Set before the call, so a callback that leads back here cannot run it twice.
    m_bClosedNotified = true;
    if (m_OnClosed)
        m_OnClosed();
}

bool CDlgAbout::Create(wxWindow* parent)
{
    if (!CPositionDialog::Create(parent, IDD_ABOUTBOX, "Morvena", wxString(),
                                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    SetBackgroundColour(*wxWHITE);
    // The picture is the window's background; the texts lie on its white lower part.
    m_Picture = MakePicture();
    // With this style the system does not erase the background, so the handler has to paint the
    // whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT,
         [this](wxPaintEvent&)
         {
             wxPaintDC dc(this);
             dc.SetBackground(*wxWHITE_BRUSH);
             dc.Clear();
             dc.DrawBitmap(m_Picture, 0, 0);
         });

    // Heights from a 10-point bold face, as the picture was drawn for.
    const int h = std::max(1, 10 * GetDPI().y / 72);
    auto makeStatic = [this](int id, long align, int height, bool bold, COLORREF colour)
    {
        auto* text = new wxStaticText(this, id, wxString(), wxDefaultPosition, wxDefaultSize, align);
        wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName("Helvetica"));
        font.SetPixelSize(wxSize(0, height));
        font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        text->SetFont(font);
        text->SetBackgroundColour(*wxWHITE);
        text->SetForegroundColour(FromColorRef(colour));
        return text;
    };
    m_pVersion = makeStatic(kVersionId, wxALIGN_LEFT, int(1.8 * h), true, 0x8F471F);
    m_pMaker = makeStatic(kMakerId, wxALIGN_LEFT, int(1.1 * h), true, 0x464646);
    m_pProgressText = makeStatic(kProgressTextId, wxALIGN_RIGHT, h, false, 0);

    const platform::ProgramVersion version = platform::GetProgramVersion();
    m_pVersion->SetLabelText(FormatLang(411, version.major, version.minor, version.patch));
    m_pMaker->SetLabelText(LangString(540));
    m_pProgressText->SetLabelText(LangString(541));

    m_pProgress = new wxGauge(this, kProgressId, kSteps, wxDefaultPosition, wxSize(-1, 16),
                              wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_pOk = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));

    constexpr int kSide = 24;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(kTextTop);
    column->Add(m_pVersion, 0, wxEXPAND);
    column->AddSpacer(8);
    column->Add(m_pMaker, 0, wxEXPAND);
    column->AddStretchSpacer();
    column->Add(m_pProgressText, 0, wxEXPAND | wxBOTTOM, 4);
    column->Add(m_pProgress, 0, wxEXPAND);
    column->Add(m_pOk, 0, wxALIGN_RIGHT | wxTOP, 8);
    column->AddSpacer(16);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(column, 1, wxEXPAND | wxLEFT | wxRIGHT, kSide);
    // Never smaller than the picture.
    top->SetMinSize(kPictureSize);

    // All controls are created in both forms and the unused ones hidden; hidden windows take no
    // room in the sizer.
    if (m_nDuration <= 0)
    {
        m_pProgressText->Hide();
        m_pProgress->Hide();
        m_pOk->SetDefault();
        SetInitialFocus(m_pOk);
    }
    else
    {
        m_pOk->Hide();
        Bind(wxEVT_TIMER, &CDlgAbout::OnTimer, this, kTimerId);
        // 3000 ms gives a tick each 300 ms. A duration below 10 would divide to 0, hence the
        // minimum of 1.
        m_Timer.Start(std::max(1, m_nDuration / kSteps));
    }
    FinishLayout(top);
    return true;
}

void CDlgAbout::OnTimer(wxTimerEvent&)
{
    // The count is tested before it grows: eleven ticks advance it to 11, and the twelfth closes
    // the splash. The owner is told before Destroy, while the object still exists.
    if (m_nTicks > kSteps)
    {
        m_Timer.Stop();
        NotifyClosed();
        Destroy();
        return;
    }
    ++m_nTicks;
    // The eleventh tick would pass the gauge's range, so the bar stays full from the tenth on.
    m_pProgress->SetValue(std::min(m_nTicks, kSteps));
}
