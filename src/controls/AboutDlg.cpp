#include "controls/AboutDlg.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "platform/Version.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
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
constexpr int kPictureId = 1404;
const wxSize kPictureSize(430, 344);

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
    m_Timer.Stop();
    NotifyClosed();
}

void CDlgAbout::NotifyClosed()
{
    if (m_nDuration <= 0 || m_bClosedNotified)
        return;
    m_bClosedNotified = true;
    if (m_OnClosed)
        m_OnClosed();
}

bool CDlgAbout::Create(wxWindow* parent)
{
    if (!wxDialog::Create(parent, IDD_ABOUTBOX, "Morvena", wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    SetBackgroundColour(*wxWHITE);
    SetClientSize(kPictureSize);
    const wxSize client = GetClientSize();
    m_pPicture = new wxStaticBitmap(this, kPictureId, MakePicture(), wxPoint(0, 0), client);

    // Heights from a 10-point bold face, as the picture was drawn for.
    const int h = std::max(1, 10 * GetDPI().y / 72);
    auto makeStatic = [this](int id, const wxRect& rect, long align, int height, bool bold, COLORREF colour)
    {
        auto* text = new wxStaticText(this, id, wxString(), rect.GetPosition(), rect.GetSize(),
                                      wxST_NO_AUTORESIZE | align);
        wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName("Helvetica"));
        font.SetPixelSize(wxSize(0, height));
        font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        text->SetFont(font);
        text->SetBackgroundColour(*wxWHITE);
        text->SetForegroundColour(FromColorRef(colour));
        return text;
    };
    m_pVersion =
        makeStatic(kVersionId, wxRect(24, 130, 382, 2 * h + 16), wxALIGN_LEFT, int(1.8 * h), true, 0x8F471F);
    m_pMaker = makeStatic(kMakerId, wxRect(24, 200, 382, h + 10), wxALIGN_LEFT, int(1.1 * h), true, 0x464646);
    m_pProgressText = makeStatic(kProgressTextId, wxRect(24, 262, 382, h + 8), wxALIGN_RIGHT, h, false, 0);

    const platform::ProgramVersion version = platform::GetProgramVersion();
    m_pVersion->SetLabelText(FormatLang(411, version.major, version.minor, version.patch));
    m_pMaker->SetLabelText(LangString(540));
    m_pProgressText->SetLabelText(LangString(541));

    m_pProgress = new wxGauge(this, kProgressId, kSteps, wxPoint(24, 290), wxSize(382, 16),
                              wxGA_HORIZONTAL | wxGA_SMOOTH);
    const wxSize okSize = wxButton::GetDefaultSize(this);
    m_pOk = new wxButton(this, wxID_OK, "OK", wxPoint(client.x - 24 - okSize.x, client.y - 16 - okSize.y),
                         okSize);

    if (m_nDuration <= 0)
    {
        m_pProgressText->Hide();
        m_pProgress->Hide();
        m_pOk->SetDefault();
        m_pOk->SetFocus();
    }
    else
    {
        m_pOk->Hide();
        Bind(wxEVT_TIMER, &CDlgAbout::OnTimer, this, kTimerId);
        m_Timer.Start(std::max(1, m_nDuration / kSteps));
    }
    CentreOnParent();
    return true;
}

void CDlgAbout::OnTimer(wxTimerEvent&)
{
    if (m_nTicks > kSteps)
    {
        m_Timer.Stop();
        NotifyClosed();
        Destroy();
        return;
    }
    ++m_nTicks;
    m_pProgress->SetValue(std::min(m_nTicks, kSteps));
}
