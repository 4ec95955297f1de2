/*
 * Edits a copy of a result definition on up to three pages (type, zones, periods), whose windows
 * all exist from the constructor on and are shown one at a time by ShowPage. A change on the type
 * page comes back as a command to OnTypeChanged, which may rename the definition, then refills the
 * page list and refreshes the other pages. Leaving a page through the list and pressing OK both
 * pass through ValidatePage. OK then stores the name, lets the pages save, and finally resets what
 * picture results do not use.
 */
#include "results/ui/DlgReport.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "results/ui/PagedLayout.h"
#include "results/ui/ViewPeriods.h"
#include "results/ui/ViewReportType.h"
#include "results/ui/ViewSelectZones.h"

#include <wx/treectrl.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

int CDlgReport::s_nLastPage = 0;
int CDlgReport::s_nLastId = -1;
std::function<void(int topic)> CDlgReport::s_ShowHelp;

CDlgReport::CDlgReport(wxWindow* parent, const CResultProperties& definition, const CLstZones* zones,
                       const CProtocol* protocol)
    : CPositionDialog(parent, IDD_TEXTS, LangString(IDS_REPORT), "Report"), m_Result(definition)
{
    // The stored selection goes to the type page as behaviours only when the definition's type is
    // a behaviour one; any other type passes an empty text.
    wxString behaviors;
    if (IsBehaviorResult(m_Result.m_Type))
        behaviors = m_Result.m_Selection;
    m_pPages = new wxListBox(this, IDC_PAGES, wxDefaultPosition, FromDIP(wxSize(110, -1)));
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(360, -1)));
    m_pType = new CViewReportType(this, m_Result, protocol, behaviors);
    m_pZones = new CViewSelectZones(this, m_Result, const_cast<CLstZones*>(zones));
    m_pPeriods = new CViewResultsGammePeriode(this, m_Result, protocol);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 FromDIP(8));
    nameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(nameRow, 0, wxEXPAND | wxBOTTOM, FromDIP(8));
    // All three pages sit in one column with the same stretch; a hidden window takes no room in a
    // sizer, so the page shown gets the whole height.
    right->Add(m_pType, 1, wxEXPAND);
    right->Add(m_pZones, 1, wxEXPAND);
    right->Add(m_pPeriods, 1, wxEXPAND);
    wxSizer* top = LayoutPagedDialog(*this, m_pPages, right);

    // Command events travel up from the page to its parent, so the dialog can catch the type
    // page's message here. It is bound after the pages are built, which is why the first
    // OnTypeChanged is called by hand below.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnTypeChanged(); }, CViewReportType::kMsgTypeChanged);
    m_pPages->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnPageListClick(); });
    m_pName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNameChanged(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            // Calling an empty std::function throws, so Help does nothing until a handler is
            // installed.
            if (s_ShowHelp)
                s_ShowHelp(GetHelpTopic(m_nPage, m_Result.m_Type));
        },
        IDHELP);

    // The type page names the definition first; a copy then starts with its own empty name.
    OnTypeChanged();
    m_bNaming = false;
    m_pName->ChangeValue(m_Result.m_Name);
    m_bNaming = true;
    m_bAutoName = m_Result.m_Name.empty();
    // Only a stored definition reopened right after itself returns to its last page: id 7 left on
    // the periods opens there again, while id 8, or a new one with id -1, opens on the type page.
    const int page = m_Result.m_Id != -1 && m_Result.m_Id == s_nLastId ? s_nLastPage : PAGE_TYPE;
    s_nLastId = m_Result.m_Id;
    ShowPage(page, true);
    SetInitialFocus(m_Result.m_Name.empty() ? static_cast<wxWindow*>(m_pName) : m_pType->GetTree());
    FinishLayout(top);
    // The texts are another dialog's, whose caption is not this one's.
    SetTitle(LangString(IDS_REPORT));
}

void CDlgReport::OnNameChanged()
{
    if (m_bNaming)
        m_bAutoName = false;
}

void CDlgReport::OnTypeChanged()
{
    // An emptied name turns automatic naming back on. After typing "Run 1" a new type keeps that
    // name; after clearing the box the next type change fills it in again.
    if (m_pName->GetValue().empty())
        m_bAutoName = true;
    if (m_bAutoName)
    {
        m_bNaming = false;
        m_pName->ChangeValue(m_pType->GetSelectedTypeName());
        m_bNaming = true;
    }
    // The list and both other pages depend on the type, so they follow every change of it, even
    // while hidden.
    FillPageList();
    if (m_pZones)
        m_pZones->UpdateFromResult(false);
    if (m_pPeriods)
        m_pPeriods->UpdateFromResult();
}

void CDlgReport::FillPageList()
{
    // Behaviours and pictures are not computed per zone.
    std::vector<int> pages{PAGE_TYPE};
    if (m_Result.m_Type < kResultLongestBehavior)
        pages.push_back(PAGE_ZONES);
    pages.push_back(PAGE_PERIODS);
    const wxString periods = LangString(m_Result.m_Type == kResultSpeedByRange ? IDS_RANGES : IDS_PERIOD);
    std::vector<wxString> texts;
    for (int page : pages)
        texts.push_back(page == PAGE_TYPE    ? LangString(IDS_TYPE)
                        : page == PAGE_ZONES ? LangString(IDS_ARENA_ITEM)
                                             : periods);
    // The list is rebuilt only when its set of pages changes; otherwise the texts are replaced in
    // place, which is enough when "periods" becomes "ranges". Going from a zone type to a
    // behaviour turns {0, 1, 2} into {0, 2}, so item 1 then means page 2 and positions must be
    // read through m_ListedPages.
    if (pages != m_ListedPages)
    {
        m_pPages->Clear();
        for (const wxString& text : texts)
            m_pPages->Append(text);
        m_ListedPages = pages;
    }
    else
        for (std::size_t i = 0; i < texts.size(); ++i)
            m_pPages->SetString(static_cast<unsigned>(i), texts[i]);
    for (std::size_t i = 0; i < m_ListedPages.size(); ++i)
        if (m_ListedPages[i] == m_nPage)
            m_pPages->SetSelection(static_cast<int>(i));
}

bool CDlgReport::ValidatePage()
{
    wxString message;
    if (m_nPage == PAGE_TYPE)
    {
        // Checks are made in this order because the second needs a type: a behaviour type also
        // needs at least one behaviour ticked. The other two pages run their own check and show
        // their own message.
        if (m_Result.m_Type < 0)
            message = LangString(IDS_MSG_SELECT_TYPE_REPORT);
        else if (m_Result.m_Type >= kResultLongestBehavior && m_Result.m_Type <= kResultBehaviorCount &&
                 m_pType->CheckedBehaviorCount() == 0)
            message = LangString(IDS_MSG_SELECT_BEHAVIOUR);
    }
    else if (m_nPage == PAGE_ZONES)
        return m_pZones->ValidateChoice(false);
    else if (m_nPage == PAGE_PERIODS)
        return m_pPeriods->Validate();
    if (message.empty())
        return true;
    platform::Ui().MessageBox(message, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    return false;
}

void CDlgReport::ShowPage(int page, bool forced)
{
    if (page == m_nPage && !forced)
        return;
    // Behaviours and pictures have no zone page: their second page is the periods'.
    if (page == PAGE_ZONES && m_Result.m_Type >= kResultLongestBehavior)
        page = PAGE_PERIODS;
    // Any other number, such as -1, ends on the type page.
    m_nPage = page == PAGE_ZONES || page == PAGE_PERIODS ? page : PAGE_TYPE;
    m_pType->Show(m_nPage == PAGE_TYPE);
    m_pZones->Show(m_nPage == PAGE_ZONES);
    m_pPeriods->Show(m_nPage == PAGE_PERIODS);
    wxWindow* shown = m_nPage == PAGE_TYPE    ? static_cast<wxWindow*>(m_pType)
                      : m_nPage == PAGE_ZONES ? static_cast<wxWindow*>(m_pZones)
                                              : static_cast<wxWindow*>(m_pPeriods);
    shown->SetFocus();
    for (std::size_t i = 0; i < m_ListedPages.size(); ++i)
        if (m_ListedPages[i] == m_nPage)
            m_pPages->SetSelection(static_cast<int>(i));
    // Noted at each page shown rather than on OK, so a cancelled dialog is remembered too.
    s_nLastPage = m_nPage;
    Layout();
    GrowDialogToFit(this);
}

void CDlgReport::OnPageListClick()
{
    const int selection = m_pPages->GetSelection();
    const int page = selection >= 0 && selection < static_cast<int>(m_ListedPages.size())
                         ? m_ListedPages[static_cast<std::size_t>(selection)]
                         : m_nPage;
    // The click has already moved the list's selection. A refused change therefore shows the
    // current page again, forced because the page number is the same, to put the selection back. A
    // click that leaves nothing selected keeps the page.
    if (page != m_nPage && !ValidatePage())
    {
        ShowPage(m_nPage, true);
        return;
    }
    ShowPage(page, false);
}

bool CDlgReport::TransferDataFromWindow()
{
    // Only the page shown is checked here; pages left through the list were checked on leaving.
    if (!ValidatePage())
        return false;
    const wxString name = wxString(m_pName->GetValue()).Trim(true).Trim(false);
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        m_pName->SetFocus();
        return false;
    }
    m_Result.m_Name = name;
    m_pType->SaveToResult();
    m_pPeriods->SaveToResult();
    // Must follow the pages' saving, which writes the period mode and events again. Pictures keep
    // modes 0 and 1 with their events; a higher mode falls back to 0 and loses its events, segment
    // length, periods and ranges.
    if (IsImageResult(m_Result.m_Type))
    {
        m_Result.m_Measure = 0;
        m_Result.m_Selection.clear();
        m_Result.m_Precision = 0;
        m_Result.m_IgnoreStartInZone = false;
        if (m_Result.m_PeriodMode > 1)
        {
            m_Result.m_PeriodMode = 0;
            m_Result.m_StartEvent = CMyEvent();
            m_Result.m_EndEvent = CMyEvent();
            m_Result.m_SegmentLength = 0;
            m_Result.m_SegmentUnit = 1;
            m_Result.ClearPeriodsAndRanges();
            m_Result.m_Periods.m_MaxPeriodBound = 0;
        }
    }
    return true;
}

int CDlgReport::GetHelpTopic(int page, int type)
{
    if (page == 1)
        return 1030;
    if (page == 2)
        return type == kResultSpeedByRange ? 1023 : 1010;
    // Indexed by result type: type 2 gives 580, type -1 gives 260. A type added without an entry
    // at its place would get topic 0.
    static constexpr int topics[kResultTypeCount] = {270, 280, 580, 300, 1024, 1025, 1026, 1027, 1028, 1029,
                                                     450, 460, 580, 620, 630,  640,  690,  700,  710,  720,
                                                     760, 770, 780, 790, 800,  810,  880,  890,  900};
    return type >= 0 && type < kResultTypeCount ? topics[type] : 260;
}
