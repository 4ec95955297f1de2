/*
 * Builds a list of tickable rows from one of two fixed tables and turns the ticks back into a
 * string of option numbers. The constructor ticks the rows from the caller's flags and keeps each
 * option number as the row's item data; TransferDataFromWindow reads that data back, so row order
 * and numbering stay independent. The list control uses the image list, but the dialog owns it.
 */
#include "controls/DlgColumnsLite.h"

#include "controls/ListCtrlCol.h"
#include "core/AppCore.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>

namespace
{

struct tOption
{
    int text;
    int number;
};

// The rows in the order the lists show them, each with the option number it switches.
constexpr tOption kVideoOptions[] = {{262, 1}, {227, 3}, {971, 2}, {433, 4}, {588, 5}, {987, 6}};
// Numbers count within their own list: text 588 is option 5 for videos and option 3 here.
constexpr tOption kAnimalOptions[] = {{232, 1}, {268, 2}, {588, 3}, {222, 4}};

// A label text ("Image size : ") without its colon.
wxString RowText(int id)
{
    wxString text = LangString(id);
    text.Trim();
    if (text.EndsWith(":"))
        text.RemoveLast().Trim();
    return text;
}

} // namespace

CDlgColumnsLite::CDlgColumnsLite(wxWindow* parent, eListKind list, const std::vector<bool>& flags)
    : CPositionDialog(parent, IDD, "Columns", "ColumnsLite")
{
    m_pImages = CListCtrlCol::CreateChoiceImages();
    m_pList = new CListCtrlCol(this, IDC_LIST, wxDefaultPosition, FromDIP(wxSize(260, 200)));
    m_pList->m_pImageList = m_pImages;
    m_pList->m_nAlignColumn = -1;
    m_pList->m_bGridLines = true;
    m_pList->InsertColumn(0, LangString(183), CReportList::ALIGN_LEFT, FromDIP(200));

    std::vector<tOption> options;
    if (list == kVideosList)
        options.assign(std::begin(kVideoOptions), std::end(kVideoOptions));
    else if (list == kAnimalsList)
        options.assign(std::begin(kAnimalOptions), std::end(kAnimalOptions));
    for (const tOption& option : options)
    {
        const long item = m_pList->InsertItem(m_pList->GetItemCount(), RowText(option.text));
        m_pList->SetItemData(item, wxUIntPtr(option.number));
        // Option 3 is read from flags[2]; an option past the end of a short vector starts
        // unticked.
        const auto flag = static_cast<std::size_t>(option.number - 1);
        m_pList->SetChecked(item, flag < flags.size() && flags[flag]);
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pList, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    FinishLayout(top);
    SetInitialFocus(m_pList->GetBody());
}

CDlgColumnsLite::~CDlgColumnsLite()
{
    // The list may still paint while the window goes.
    m_pList->m_pImageList = nullptr;
    // The list is a child window and outlives this body, so it has to let go of the images first.
    delete m_pImages;
}

bool CDlgColumnsLite::TransferDataFromWindow()
{
    // Numbers come out in row order: videos with options 1, 2 and 3 ticked give ",1,3,2,".
    m_strResult.clear();
    for (long item = 0; item < m_pList->GetItemCount(); ++item)
        if (m_pList->IsChecked(item))
            m_strResult << wxString::Format(",%d", int(m_pList->GetItemData(item)));
    if (!m_strResult.empty())
        m_strResult << ",";
    return true;
}
