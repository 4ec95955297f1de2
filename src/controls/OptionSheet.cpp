/*
 * Runs a dialog of option pages through a fixed life: added, filled, shown, applied. The owner
 * creates each page as a child of the book, hands it to AddPage and then calls FinishSheet, which
 * fills the pages, sizes the sheet and selects the first one. Showing a page marks it, and OK
 * applies the marked pages in order until one refuses.
 */
#include "controls/OptionSheet.h"

#include "controls/Translate.h"
#include "core/AppCore.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

COptionPage::COptionPage(wxWindow* parent, int dialogId) : wxPanel(parent, wxID_ANY), m_nDialogId(dialogId) {}

void COptionPage::EnsureFilled()
{
    if (m_bFilled)
        return;
    // Set before InitPage, so a call that comes back here during the filling does not fill the
    // page twice.
    m_bFilled = true;
    InitPage();
}

void COptionPage::Retranslate()
{
    TranslateDialog(AppCore().m_LangDb, this, m_nDialogId);
    Layout();
}

wxString COptionPage::GetCaption() const
{
    wxString text;
    return GetLangDialogString(AppCore().m_LangDb, text, m_nDialogId, -1);
}

void COptionPage::FinishPage(wxSizer* sizer)
{
    TranslateDialog(AppCore().m_LangDb, this, m_nDialogId);
    SetSizer(sizer);
}

COptionSheet::COptionSheet(wxWindow* parent, int dialogId, const wxString& title,
                           const wxString& placementName, int barWidth)
    : CPositionDialog(parent, dialogId, title, placementName)
{
    m_pBook = new wxListbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_LEFT);
    // The book owns the list from here on and deletes it.
    m_pBook->AssignImageList(new wxImageList(32, 32, true));
    if (wxListView* bar = m_pBook->GetListView())
        bar->SetMinSize(wxSize(FromDIP(barWidth), -1));
    m_pBook->Bind(wxEVT_LISTBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent&) { OnPageChanged(); });
}

void COptionSheet::AddPage(COptionPage* page, const wxBitmap& image)
{
    // An index of -1 gives the page a button without an image.
    int imageIndex = -1;
    if (image.IsOk())
        imageIndex = m_pBook->GetImageList()->Add(image);
    // Both lists grow together, so a book selection is also an index into m_Pages; GetPage relies
    // on that.
    m_Pages.push_back(page);
    m_pBook->AddPage(page, page->GetCaption(), false, imageIndex);
}

void COptionSheet::FinishSheet(int firstPage, wxWindow* bottomLeft)
{
    const int border = FromDIP(10);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pBook, 1, wxEXPAND | wxALL, border);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (bottomLeft)
        row->Add(bottomLeft, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    row->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL | DLG_BUTTONS_HELP), 1, wxEXPAND);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    if (wxButton* cancel = GetButton(IDCANCEL))
    {
        // The flag is read once here, so SetNoCancel must come before FinishSheet to hide the
        // button. Escape and the close box read it each time.
        cancel->Show(!m_bNoCancel);
        // Escape may be swallowed while the button still leaves the sheet.
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseDialog(IDCANCEL); });
    }
    // Bound after the base's handler, so it runs first.
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             // A close that cannot be vetoed goes on to the base's handler; any other is held back
             // and becomes a Cancel, or nothing when Cancel is not allowed.
             if (!event.CanVeto())
             {
                 event.Skip();
                 return;
             }
             event.Veto();
             if (!m_bNoCancel)
                 CloseDialog(IDCANCEL);
         });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            const COptionPage* page = GetPage(GetActivePage());
            if (page && m_ShowHelp)
                m_ShowHelp(page->GetHelpTopic());
        },
        IDHELP);
    // Every page button shows without scrolling: an image and two lines of caption each.
    if (wxListView* bar = m_pBook->GetListView())
    {
        // With a character height of 16 and a gap of 10 pixels an item takes 32 + 32 + 10 = 74, so
        // five pages ask for 370.
        const int item = 32 + 2 * bar->GetCharHeight() + FromDIP(10);
        m_pBook->SetMinSize(wxSize(-1, item * GetPageCount()));
    }
    // Filled before the sizes are taken, so that the sheet fits its largest page.
    for (COptionPage* page : m_Pages)
    {
        // Filling does not mark the page as shown, so OK still passes over pages the user never
        // opened.
        page->EnsureFilled();
        page->Layout();
    }
    TranslateButtons();
    FinishLayout(top);
    SetActivePage(firstPage >= 0 && firstPage < GetPageCount() ? firstPage : 0);
}

COptionPage* COptionSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_Pages[static_cast<std::size_t>(index)] : nullptr;
}

int COptionSheet::GetActivePage() const
{
    return m_pBook->GetSelection();
}

void COptionSheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    if (m_pBook->GetSelection() != index)
        m_pBook->SetSelection(static_cast<std::size_t>(index));
    // Called directly because selecting the current page again sends no change event. After a real
    // change it may run twice, which is harmless: the filling is guarded and the mark just stays
    // set.
    OnPageChanged();
}

void COptionSheet::OnPageChanged()
{
    if (COptionPage* page = GetPage(GetActivePage()))
    {
        page->EnsureFilled();
        page->MarkShown();
        page->Layout();
    }
}

void COptionSheet::RetranslateSheet()
{
    for (int i = 0; i < GetPageCount(); ++i)
    {
        m_Pages[static_cast<std::size_t>(i)]->Retranslate();
        m_pBook->SetPageText(static_cast<std::size_t>(i), m_Pages[static_cast<std::size_t>(i)]->GetCaption());
    }
    TranslateButtons();
    m_pBook->Refresh();
    Layout();
}

bool COptionSheet::TransferDataFromWindow()
{
    if (!CanAccept())
        return false;
    // Pages before the refusing one have been applied by then and are applied again at the next
    // OK, so ApplyPage must bear repeating.
    for (COptionPage* page : m_Pages)
        if (page->WasShown() && !page->ApplyPage())
            return false;
    return true;
}

void COptionSheet::OnEscape()
{
    if (m_bNoCancel || !m_bEscapeCloses)
        return;
    CPositionDialog::OnEscape();
}
