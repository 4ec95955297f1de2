/*
 * Shows a message with an icon, a set of buttons and an optional check box, and returns the result
 * code of the button that ended it. The caller fills the public fields and the message first;
 * ShowModal then calls Prepare, which builds the buttons and the layout from them once. A button
 * press goes to OnButton, Escape to OnEscape, and both close the box with a result code. Button
 * indexes are the same in m_Buttons and m_pButtons, and index 0 stands rightmost.
 */
#include "controls/DlgMyMsgBox.h"

#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "platform/UiServices.h"
#include "platform/ui/Launch.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <algorithm>

namespace
{
// The width the message wraps at, and the margin, in dialog units.
constexpr int kTemplateWidthDlu = 381;
constexpr int kMarginDlu = 7;
constexpr unsigned kIconExclamation = 48;
constexpr unsigned kIconQuestion = 32;
constexpr unsigned kIconInformation = 64;

// The context number is ignored: the help file opens as a whole, and nothing happens when the
// language has no path for it.
void OpenApplicationHelp(int)
{
    wxString path;
    if (AppCore().m_Language.GetHelpFilePath(path))
        platform::OpenWithDefaultProgram(path);
}

// A function-local static is built on first use, so the handler is ready however early a caller
// asks for it. Each box copies it when constructed, and a later SetHelpHandler leaves existing
// boxes as they are.
std::function<void(int)>& DefaultHelpHandler()
{
    static std::function<void(int)> handler = OpenApplicationHelp;
    return handler;
}
} // namespace

CDlgMyMsgBox::CDlgMyMsgBox(wxWindow* parent)
    : CPositionDialog(parent, 0, wxString(), wxString(), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Buttons(4), m_openHelp(DefaultHelpHandler())
{
    m_pBand = new wxPanel(this, ID_BAND);
    m_pBand->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_pIcon = new wxStaticBitmap(m_pBand, ID_ICON, wxNullBitmap);
    m_pText = new CPPHtmlStatic(m_pBand, ID_TEXT);
    const wxColour band = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const platform::Colour face = platform::MakeColour(band.Red(), band.Green(), band.Blue());
    m_pText->SetBkColors(face, face, face);
    m_pText->SetFont(GetFont());
    m_pCheck = new wxCheckBox(this, ID_CHECK, wxString());
    m_pCheck->Hide();
    Bind(wxEVT_CHAR_HOOK, &CDlgMyMsgBox::OnCharHook, this);
}

void CDlgMyMsgBox::SetHelpHandler(std::function<void(int)> handler)
{
    DefaultHelpHandler() = handler ? std::move(handler) : std::function<void(int)>(OpenApplicationHelp);
}

// Only stores the values; the controls get them in Prepare, so a call after that no longer changes
// what is shown.
void CDlgMyMsgBox::SetMessage(const wxString& message, const wxString& caption, unsigned iconStyle)
{
    m_strMessage = message;
    m_strCaption = caption.empty() ? LangString(IDS_PRODUCT_NAME) : caption;
    switch (iconStyle)
    {
    case kIconExclamation:
        m_Icon = wxART_WARNING;
        break;
    case kIconQuestion:
        m_Icon = wxART_QUESTION;
        break;
    case kIconInformation:
        m_Icon = wxART_INFORMATION;
        break;
    default:
        m_Icon = wxArtID();
        break;
    }
}

void CDlgMyMsgBox::SetPlainMessage(const wxString& text, const wxString& caption, const wxArtID& icon)
{
    // The text control reads markup, so a "<" in plain text has to be escaped to show as itself.
    m_strMessage = EscapeHtmlText(text);
    m_strCaption = caption;
    m_Icon = icon;
}

wxButton* CDlgMyMsgBox::GetButton(int index) const
{
    // Null also comes back for a valid index whose button has an empty text, because Prepare
    // creates no control for it.
    if (index < 0 || index >= int(m_pButtons.size()))
        return nullptr;
    return m_pButtons[index];
}

std::vector<wxButton*> CDlgMyMsgBox::GetButtonsLeftToRight() const
{
    // Index 0 is the rightmost button, so walking the vector backwards gives the order on screen.
    // Slots without a control are skipped.
    std::vector<wxButton*> shown;
    for (auto it = m_pButtons.rbegin(); it != m_pButtons.rend(); ++it)
        if (*it != nullptr && (*it)->IsShown())
            shown.push_back(*it);
    return shown;
}

void CDlgMyMsgBox::Prepare()
{
    // A second call would create the buttons twice. A caller may therefore run Prepare itself and
    // ShowModal afterwards, but changes to the fields in between are not laid out.
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    const int m = ConvertDialogToPixels(wxSize(kMarginDlu, 0)).x;
    m_nMargin = m;

    auto* bandSizer = new wxBoxSizer(wxHORIZONTAL);
    int bandHeight = 0;
    const wxBitmap icon = m_Icon.empty() ? wxBitmap() : wxArtProvider::GetBitmap(m_Icon, wxART_MESSAGE_BOX);
    if (icon.IsOk())
    {
        m_pIcon->SetBitmap(icon);
        bandSizer->Add(m_pIcon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, m);
        // A short message keeps the band as high as the icon and a little more.
        bandHeight = icon.GetHeight() + 5;
    }
    else
        m_pIcon->Hide();
    // Three margins come off the width: one to the left of the text and two to its right. The icon
    // and its margin are not counted here and widen the band further.
    const int maxWidth = ConvertDialogToPixels(wxSize(kTemplateWidthDlu, 0)).x - 3 * m;
    m_pText->SetLabel(m_strMessage);
    const wxSize text = m_pText->MeasureText(m_strMessage, maxWidth);
    // With an icon 32 pixels high the band starts at 37: a text of 16 pixels leaves it at 37, one
    // of 90 raises it to 90.
    bandHeight = std::max(bandHeight, text.y);
    // The control lays the text out again for its width less one pixel.
    const wxSize textSize(text.x + 1, bandHeight);
    m_pText->SetMinSize(textSize);
    m_pText->SetSize(textSize);
    bandSizer->Add(m_pText, 0, wxLEFT, m);
    bandSizer->AddSpacer(2 * m);
    auto* bandOuter = new wxBoxSizer(wxVERTICAL);
    bandOuter->Add(bandSizer, 1, wxEXPAND | wxTOP | wxBOTTOM, m);
    m_pBand->SetSizer(bandOuter);

    // Buttons are made from the leftmost, so that Tab walks them from left to right.
    const int count = int(m_Buttons.size());
    // Empty descriptors keep a null slot, so an index means the same button in both vectors.
    m_pButtons.assign(count, nullptr);
    const int minWidth = GetTextExtent("aaaaaaa").x + 10;
    for (int i = count - 1; i >= 0; --i)
    {
        const tButton& b = m_Buttons[i];
        if (b.strText.empty())
            continue;
        const int id = b.nControlId != 0 ? b.nControlId : (i < 4 ? kButtonIds[i] : wxID_ANY);
        auto* button = new wxButton(this, id, b.strText);
        // The widest of three wins: the caption without its "&" plus 10 pixels, the common minimum
        // that keeps short captions such as "OK" from giving tiny buttons, and the size the
        // toolkit asks for.
        const int width =
            std::max({GetTextExtent(wxStripMenuCodes(b.strText)).x + 10, minWidth, button->GetBestSize().x});
        button->SetMinSize(wxSize(width, -1));
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { OnButton(i); });
        m_pButtons[i] = button;
    }
    // The check box follows the buttons in Tab order.
    if (const std::vector<wxButton*> buttons = GetButtonsLeftToRight();
        !m_strCheckText.empty() && !buttons.empty())
        m_pCheck->MoveAfterInTabOrder(buttons.back());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const bool hasCheck = !m_strCheckText.empty();
    if (hasCheck)
    {
        m_pCheck->SetLabel(m_strCheckText);
        m_pCheck->SetValue(m_nCheckState != 0);
        m_pCheck->Show();
    }
    if (hasCheck && m_eCheckPlace == eCheckPlace::ButtonRow)
        row->Add(m_pCheck, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, m);
    row->AddStretchSpacer();
    bool first = true;
    for (wxButton* button : GetButtonsLeftToRight())
    {
        row->Add(button, 0, first ? 0 : wxLEFT, m);
        first = false;
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pBand, 0, wxEXPAND);
    if (hasCheck && m_eCheckPlace == eCheckPlace::AboveButtons)
        top->Add(m_pCheck, 0, wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(row, 0, wxEXPAND | wxALL, m);
    if (hasCheck && m_eCheckPlace == eCheckPlace::BelowButtons)
        top->Add(m_pCheck, 0, wxLEFT | wxRIGHT | wxBOTTOM, m);

    SetTitle(m_strCaption);
    FinishLayout(top);

    if (m_nDefaultButton >= 0 && m_nDefaultButton < count && m_pButtons[m_nDefaultButton] != nullptr)
    {
        m_pButtons[m_nDefaultButton]->SetDefault();
        SetInitialFocus(m_pButtons[m_nDefaultButton]);
    }
    // Only the answer matters here: when Escape would be refused, the close box is disabled as
    // well.
    int ignored = 0;
    if (!EscapeResult(ignored))
        EnableCloseButton(false);
}

int CDlgMyMsgBox::ShowModal()
{
    Prepare();
    return CPositionDialog::ShowModal();
}

void CDlgMyMsgBox::OnButton(int index)
{
    // For the help button nResult is a help context number, not a result code, so the box stays
    // open. With m_nHelpButton at -1 no index matches.
    if (index == m_nHelpButton)
    {
        if (m_openHelp)
            m_openHelp(m_Buttons[index].nResult);
        return;
    }
    // The check box is read before the box closes; OnEscape does not read it, so m_nCheckState
    // then keeps its initial value.
    if (!m_strCheckText.empty())
        m_nCheckState = m_pCheck->GetValue() ? 1 : 0;
    m_bEscaped = false;
    CloseDialog(m_Buttons[index].nResult);
}

// Cancel wins wherever it stands; otherwise the only button left apart from help decides. OK with
// Help gives OK's result, Yes with No gives false, and Yes, No and Cancel give IDCANCEL. On false,
// result is left untouched.
bool CDlgMyMsgBox::EscapeResult(int& result) const
{
    const tButton* only = nullptr;
    int shown = 0;
    for (int i = 0; i < int(m_Buttons.size()); ++i)
    {
        if (m_Buttons[i].strText.empty() || i == m_nHelpButton)
            continue;
        if (m_Buttons[i].nResult == IDCANCEL)
        {
            result = IDCANCEL;
            return true;
        }
        only = &m_Buttons[i];
        ++shown;
    }
    if (shown != 1)
        return false;
    result = only->nResult;
    return true;
}

void CDlgMyMsgBox::OnEscape()
{
    int result = 0;
    if (!EscapeResult(result))
        return;
    m_bEscaped = true;
    CloseDialog(result);
}

void CDlgMyMsgBox::OnCharHook(wxKeyEvent& event)
{
    // The modifiers must be Control alone, so Control+Shift+C goes on to the other handlers like
    // any other key.
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'C' || event.GetKeyCode() == 'c'))
    {
        CopyToClipboard();
        return;
    }
    event.Skip();
}

wxString CDlgMyMsgBox::GetClipboardText() const
{
    const wxString dashes(wxT('-'), 27);
    const wxString eol = "\r\n";
    // The title and the buttons read below are set by Prepare, so the text is complete only after
    // it has run.
    const wxString message = m_pText->GetDrawer().ToPlainText(m_strMessage);
    wxString out =
        dashes + eol + GetTitle().Left(1000) + eol + dashes + eol + message.Left(4000) + eol + dashes + eol;
    const std::vector<wxButton*> buttons = GetButtonsLeftToRight();
    std::vector<wxWindow*> controls(buttons.begin(), buttons.end());
    if (!m_strCheckText.empty())
        controls.push_back(m_pCheck);
    for (const wxWindow* control : controls)
    {
        // Captions lose their mnemonic marks: "&Yes" and "&No" come out as "Yes   No   ".
        wxString caption = control->GetLabel().Left(199);
        caption.Replace("&", "");
        out += caption + "   ";
    }
    out += eol + dashes + eol;
    return out.Left(8192);
}

void CDlgMyMsgBox::CopyToClipboard()
{
    // The locker opens the clipboard and closes it again on return; if it cannot be opened,
    // nothing is copied.
    wxClipboardLocker lock;
    if (!lock)
        return;
    // The clipboard takes ownership of the data object, so it is not deleted here. Flush keeps the
    // text available after the program ends.
    wxTheClipboard->SetData(new wxTextDataObject(GetClipboardText()));
    wxTheClipboard->Flush();
}
