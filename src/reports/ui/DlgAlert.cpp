/*
 * Lets the user edit a copy of one alert column. The constructor fills the controls from that
 * copy, and TransferDataFromWindow writes them back into m_Column once the name has passed its
 * check, so a refused or cancelled dialog leaves the copy as it came. The threshold goes through
 * UnitFactor in both directions, with the speed unit read once at construction. The combo entries
 * carry their numbers as client data, which SelectData and SelectedData turn into a selection and
 * back.
 */
#include "reports/ui/DlgAlert.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Statics.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "detect/InfosAnalyse.h"
#include "platform/ui/ImageConvert.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// Finds the entry by its client data, not by its position. A value that no entry carries, such as
// 7 against the entries 0 to 2, selects the first entry.
void SelectData(CReadOnlyCB* combo, int value)
{
    int selection = 0;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (int(reinterpret_cast<std::intptr_t>(combo->GetClientData(i))) == value)
            selection = int(i);
    combo->SetSelection(selection);
}

// With nothing selected the fallback comes back, which lets TransferDataFromWindow keep the number
// already in the column.
int SelectedData(const CReadOnlyCB* combo, int fallback)
{
    const int selection = combo->GetSelection();
    if (selection < 0)
        return fallback;
    return int(reinterpret_cast<std::intptr_t>(combo->GetClientData(unsigned(selection))));
}

} // namespace

// Cuts the strip into 16 by 16 pictures from the left and stops at the last whole one: a strip 100
// pixels wide gives six, as a seventh would need 112. A bitmap that fails to load gives an empty
// list, not null.
wxImageList* CreateAlertImages()
{
    auto* images = new wxImageList(16, 16, true, CDlgAlert::kImageCount);
    const wxBitmap strip = platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(436));
    for (int i = 0; strip.IsOk() && i < CDlgAlert::kImageCount && (i + 1) * 16 <= strip.GetWidth(); ++i)
        images->Add(strip.GetSubBitmap(wxRect(i * 16, 0, 16, 16)));
    return images;
}

double CDlgAlert::UnitFactor(int unit)
{
    return unit == 1 ? 10.0 : unit == 2 ? 1000.0 : 1.0;
}

CDlgAlert::CDlgAlert(wxWindow* parent, const CColumnAlert& column)
    : CPositionDialog(parent, IDD, "Alert", wxString(), wxDEFAULT_DIALOG_STYLE), m_Column(column),
      m_nUnit(AppCore().m_Settings.GetSpeedUnit())
{
    const int gap = FromDIP(8);
    m_pName = new wxTextCtrl(this, IDC_NAME, column.m_strName, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pImageList = CreateAlertImages();
    m_pImages = new CImgSelector(this, IDC_IMAGE, wxDefaultPosition, wxSize(5 * 36, 2 * 36));
    m_pImages->m_pImageList = m_pImageList;
    // The count comes from the list and not from kImageCount, because a short or missing strip
    // gives fewer pictures.
    m_pImages->m_nCount = m_pImageList->GetImageCount();
    m_pImages->m_nSelected = column.m_nIcon >= 0 ? column.m_nIcon : -1;
    m_pMeasure = new CReadOnlyCB(this, IDC_MEASURE, wxDefaultPosition, FromDIP(wxSize(160, -1)));
    for (int measure = 0; measure < 3; ++measure)
        m_pMeasure->Append(GetSpeedStatLabel(measure), reinterpret_cast<void*>(std::intptr_t(measure)));
    SelectData(m_pMeasure, column.m_nMeasure);
    m_pComparison = new CReadOnlyCB(this, IDC_COMPARISON, wxDefaultPosition, FromDIP(wxSize(60, -1)));
    for (int comparison = 0; comparison < 3; ++comparison)
        m_pComparison->Append(GetComparisonLabel(comparison),
                              reinterpret_cast<void*>(std::intptr_t(comparison)));
    SelectData(m_pComparison, column.m_nComparison);
    m_pThreshold = new CMyEdit(this, IDC_THRESHOLD, wxString(), wxDefaultPosition, FromDIP(wxSize(80, -1)));
    m_pThreshold->m_bShowZero = true;
    // A stored 250 mm/s appears as 25 when the unit is cm/s.
    m_pThreshold->SetDouble(column.m_dThreshold / UnitFactor(m_nUnit), "%g");
    // The speed labels the column titles show.
    const int labels[3] = {479, 480, 550};
    m_pUnit =
        new wxStaticText(this, IDC_UNIT, LangString(labels[m_nUnit >= 0 && m_nUnit <= 2 ? m_nUnit : 1]));

    auto* grid = new wxFlexGridSizer(2, wxSize(gap, gap));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pName, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, IDC_CONDITION_LABEL, "Condition :"), 0, wxALIGN_CENTER_VERTICAL);
    auto* condition = new wxBoxSizer(wxHORIZONTAL);
    condition->Add(m_pMeasure, 1, wxALIGN_CENTER_VERTICAL);
    condition->Add(m_pComparison, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    condition->Add(m_pThreshold, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    condition->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap / 2);
    grid->Add(condition, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, IDC_IMAGE_LABEL, "Image : "), 0, wxALIGN_TOP);
    grid->Add(m_pImages, 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    FinishLayout(top);
    SetInitialFocus(m_pName);
}

CDlgAlert::~CDlgAlert()
{
    // The selector is a child window that the base class destroys after this body has run, so its
    // pointer is cleared before the list is deleted.
    m_pImages->m_pImageList = nullptr;
    delete m_pImageList;
}

bool CDlgAlert::TransferDataFromWindow()
{
    const double threshold = m_pThreshold->GetDouble() * UnitFactor(m_nUnit);
    wxString name = m_pName->GetValue();
    // Returning false keeps the dialog open. Nothing has been stored in m_Column yet, so an empty
    // name leaves all its fields as they were.
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(263), LangString(115), MB_OK | MB_ICONWARNING);
        m_pName->SetFocus();
        return false;
    }
    m_Column.m_dThreshold = threshold;
    m_Column.m_strName = name;
    m_Column.m_nMeasure = SelectedData(m_pMeasure, m_Column.m_nMeasure);
    m_Column.m_nComparison = SelectedData(m_pComparison, m_Column.m_nComparison);
    m_Column.m_nIcon = m_pImages->m_nSelected;
    return true;
}
