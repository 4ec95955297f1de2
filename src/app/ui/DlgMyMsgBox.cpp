/*
 * Shows a message box whose layout is computed by hand from the measured text, icon and buttons
 * rather than by sizers. The caller sets the message and the public fields first; Prepare then
 * places everything once, and ShowModal runs it before the modal loop. A click arrives in
 * OnButton, which either opens help and keeps the box up or stores the check box's state and ends
 * the box with the button's result code.
 */
#include "app/ui/DlgMyMsgBox.h"

#include "app/ui/MorvenaApp.h"
#include "core/AppCore.h"
#include "platform/ui/Launch.h"

#include "LangIds.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// The template's size and margins, in dialog units.
const wxSize kTemplateSize(381, 203);
constexpr int kMarginDlu = 7;
constexpr int kButtonHeightDlu = 14;
constexpr unsigned kIconExclamation = 48;
constexpr unsigned kIconQuestion = 32;
constexpr unsigned kIconInformation = 64;
} // namespace

CDlgMyMsgBox::CDlgMyMsgBox(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString())
{
    m_pBand = new wxPanel(this, ID_BAND);
    m_pBand->SetBackgroundColour(*wxWHITE);
    m_pIcon = new wxStaticBitmap(m_pBand, ID_ICON, wxNullBitmap);
    m_pIcon->SetBackgroundColour(*wxWHITE);
    m_pText = new wxStaticText(m_pBand, ID_TEXT, wxString());
    m_pText->SetBackgroundColour(*wxWHITE);
    for (int i = 0; i < 4; ++i)
    {
        m_pButtons[i] = new wxButton(this, kButtonIds[i], wxString());
        // The index is captured by value, so the handler knows its own button after the loop has
        // ended.
        m_pButtons[i]->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { OnButton(i); });
    }
    m_pCheck = new wxCheckBox(this, ID_CHECK, wxString());
    m_pCheck->Hide();
    // The default ignores the context number and opens the help file as a whole; without an
    // application object or a file name it does nothing.
    m_openHelp = [](int)
    {
        if (CMorvenaApp* app = GetMorvenaApp(); app && !app->m_strHelpFile.empty())
            platform::OpenWithDefaultProgram(app->m_strHelpFile);
    };
}

void CDlgMyMsgBox::SetMessage(const wxString& message, const wxString& caption, unsigned iconStyle)
{
    m_strMessage = message;
    m_strCaption = caption.empty() ? LangString(IDS_PRODUCT_NAME) : caption;
    m_nIconStyle = iconStyle;
}

// Goes through the text once, copying what lies outside tags: "a<br>b <i>c</i> <<d" becomes "a", a
// line break, then "b c <d". Entities such as "&amp;" are not decoded.
wxString CDlgMyMsgBox::HtmlToPlainText(const wxString& html)
{
    wxString text;
    for (size_t i = 0; i < html.length(); ++i)
    {
        const wxUniChar c = html[i];
        if (c != '<')
        {
            text += c;
            continue;
        }
        // This test must come before the search for '>', or the doubled sign would be taken for
        // the start of a tag and swallow the text up to the next '>'.
        if (i + 1 < html.length() && html[i + 1] == '<')
        {
            text += '<';
            ++i;
            continue;
        }
        const size_t end = html.find('>', i);
        // A '<' that is never closed is ordinary text: it is kept with all that follows.
        if (end == wxString::npos)
        {
            text += html.Mid(i);
            break;
        }
        wxString tag = html.Mid(i + 1, end - i - 1).Lower();
        tag.Trim(true).Trim(false);
        if (tag == "br" || tag == "br/" || tag == "br /")
            text += '\n';
        // The index stops on the '>' and the loop's own step moves past it.
        i = end;
    }
    return text;
}

void CDlgMyMsgBox::Prepare()
{
    // A second call would lay the box out again, so fields changed after the first one have no
    // effect on the layout.
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    // The margin is converted along the vertical axis and used in both directions, so it is
    // equally wide on all sides.
    const int m = ConvertDialogToPixels(wxSize(0, kMarginDlu)).y;
    const int h = ConvertDialogToPixels(wxSize(0, kButtonHeightDlu)).y;
    m_nMargin = m;
    const wxSize templateSize = ConvertDialogToPixels(kTemplateSize);

    wxArtID art;
    if (m_nIconStyle == kIconExclamation)
        art = wxART_WARNING;
    else if (m_nIconStyle == kIconQuestion)
        art = wxART_QUESTION;
    else if (m_nIconStyle == kIconInformation)
        art = wxART_INFORMATION;
    const bool hasIcon = !art.empty();

    m_pText->SetLabel(HtmlToPlainText(m_strMessage));
    m_pText->Wrap(templateSize.x - 3 * m);
    const wxSize textSize = m_pText->GetBestSize();
    const int w = textSize.x;
    const int t = textSize.y;

    int start = m;
    int b = t;
    if (hasIcon)
    {
        m_pIcon->SetBitmap(wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX));
        const wxSize icon = m_pIcon->GetBestSize();
        start = m + icon.x + m;
        // The band's content is as high as the taller of the text and the icon with 5 pixels
        // added. A text 20 high beside an icon 32 high gives 37, and the icon sits (37 - 32) / 2 =
        // 2 pixels below the margin.
        b = std::max(t, icon.y + 5);
        m_pIcon->SetSize(m, m + (b - icon.y) / 2, icon.x, icon.y);
        m_pIcon->Show();
    }
    else
        m_pIcon->Hide();
    m_pText->SetSize(start, m, w, b);
    const int bandHeight = 2 * m + b;

    int clientWidth = start + w + 2 * m;
    SetClientSize(clientWidth, 2 * m + b + m + h + m);
    m_pBand->SetSize(0, 0, clientWidth, bandHeight);

    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int minWidth = dc.GetTextExtent("aaaaaaa").x;
    int right = clientWidth - m;
    int leftmost = right;
    // Placed from the right edge leftwards, beginning with button 0. A button without text is
    // hidden and does not move the edge, so it leaves no gap.
    for (int i = 0; i < 4; ++i)
    {
        wxButton* button = m_pButtons[i];
        if (m_Buttons[i].strText.empty())
        {
            button->Hide();
            continue;
        }
        button->SetLabel(m_Buttons[i].strText);
        // Short texts such as "OK" get at least the width of seven letters, so the buttons do not
        // shrink to their captions.
        const int bw = std::max(dc.GetTextExtent(m_Buttons[i].strText).x, minWidth) + 10;
        button->SetSize(right - bw, bandHeight + m, bw, h);
        button->Show();
        leftmost = right - bw;
        right = leftmost - m;
    }
    int needed = m;
    if (!m_strCheckText.empty())
    {
        m_pCheck->SetLabel(m_strCheckText);
        const int boxWidth = m_pCheck->GetBestSize().x - dc.GetTextExtent(m_strCheckText).x;
        const int cw = dc.GetTextExtent(m_strCheckText).x + std::max(boxWidth, 0) + 10;
        m_pCheck->SetSize(m, bandHeight + m, cw, h);
        m_pCheck->SetValue(m_nCheckState != 0);
        m_pCheck->Show();
        // The check box and the buttons share the row.
        needed = m + cw + m;
    }
    // If the leftmost button starts at 100 and the check box needs 140, they would overlap by 40,
    // so the window widens by 40.
    if (leftmost < needed)
    {
        const int missing = needed - leftmost;
        clientWidth += missing;
        SetClientSize(clientWidth, GetClientSize().y);
        m_pBand->SetSize(0, 0, clientWidth, bandHeight);
        for (int i = 0; i < 4 && !m_Buttons[i].strText.empty(); ++i)
            m_pButtons[i]->Move(m_pButtons[i]->GetPosition() + wxPoint(missing, 0));
    }
    CentreOnParent();

    SetTitle(m_strCaption);
    // The initial -1 leaves the box without a default button.
    if (m_nDefaultButton >= 0 && m_nDefaultButton < 4)
    {
        m_pButtons[m_nDefaultButton]->SetDefault();
        m_pButtons[m_nDefaultButton]->SetFocus();
    }
}

int CDlgMyMsgBox::ShowModal()
{
    Prepare();
    return wxDialog::ShowModal();
}

void CDlgMyMsgBox::OnButton(int index)
{
    // For the help button the result code serves as the context number. The box stays open, and
    // m_nCheckState keeps its old value; with -1 no button is the help button.
    if (index == m_nHelpButton)
    {
        if (m_openHelp)
            m_openHelp(m_Buttons[index].nResult);
        return;
    }
    m_nCheckState = m_pCheck->GetValue() ? 1 : 0;
    // EndModal is valid only in a modal loop; otherwise the code is just stored, to be read with
    // GetReturnCode.
    if (IsModal())
        EndModal(m_Buttons[index].nResult);
    else
        SetReturnCode(m_Buttons[index].nResult);
}
