/*
 * Builds two protocol panels, one listing the stages and one showing the name of a single stage.
 * Both hold a reference to the protocol they are given, so it must outlive them. The list is
 * rebuilt from the protocol after an addition, and the parent then hears of it through a posted
 * message, which it handles after the current event handler has returned. Text typed on the name
 * panel is announced in the same way but is not written to the protocol here.
 */
#include "protocol/ui/ViewProtStages.h"

#include "controls/PPHtmlStatic.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "protocol/ui/PageControls.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

CViewProtStages::CViewProtStages(wxWindow* parent, CProtocol& protocol)
    : wxPanel(parent, IDD), m_Protocol(protocol)
{
    const int gap = FromDIP(7);
    m_pList = MakeReportList(this, IDC_LIST, {{IDS_STAGE_NAME, 150, false}, {IDS_STAGE_FACTORS, 150, true}});
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxStaticText(this, IDC_LABEL, "Stages :"), 1, wxALIGN_CENTER_VERTICAL);
    buttons->Add(MakeImageButton(this, IDC_ADD, 328), 0, wxRIGHT, gap);
    // The stages cannot be deleted yet: the button stays without action.
    buttons->Add(MakeImageButton(this, IDC_DELETE, 329), 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    FillList();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddStage(); }, IDC_ADD);
}

void CViewProtStages::FillList()
{
    m_pList->DeleteAllItems();
    for (const auto& stage : m_Protocol.m_Stages)
    {
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), stage->m_Name);
        // The count shown is never below 1: a stage with no factors shows 1, one with three shows
        // 3.
        m_pList->SetItem(row, 1, wxString::Format("%d", std::max<int>(1, int(stage->m_Factors.size()))));
        // The row carries the stage's id, so it can be matched to its stage whatever its position.
        m_pList->SetItemData(row, stage->m_Id);
    }
}

void CViewProtStages::OnAddStage()
{
    m_Protocol.AddDefaultStage();
    // The whole list is rebuilt, which also drops any selection the user had.
    FillList();
    platform::PostAppMessage(GetParent(), kMsgStagesChanged, 0, 0);
}

CViewProtStage::CViewProtStage(wxWindow* parent, CProtocol& protocol)
    : wxPanel(parent, IDD), m_Protocol(protocol)
{
    const int gap = FromDIP(7);
    m_pName = new wxTextCtrl(this, IDC_NAME);
    m_pDescription = new CPPHtmlStatic(this, IDC_DESCRIPTION);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const platform::Colour colour = platform::MakeColour(face.Red(), face.Green(), face.Blue());
    m_pDescription->SetBkColors(colour, colour, colour);
    m_pDescription->CreateToolTip();
    m_pDescription->SetLabel(LangString(IDS_STAGE_DESCRIPTION));
    auto* name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    name->Add(m_pName, 1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(name, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pDescription, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    // The page list shows the name as it is typed; the stage keeps its own.
    m_pName->Bind(wxEVT_TEXT, [this](wxCommandEvent&)
                  { platform::PostAppMessage(GetParent(), kMsgStagesChanged, 1, 0); });
}

void CViewProtStage::ShowStage(int idStage)
{
    for (const auto& stage : m_Protocol.m_Stages)
        if (stage->m_Id == idStage)
        {
            // ChangeValue sends no wxEVT_TEXT, so showing a stage does not post kMsgStagesChanged
            // as typing does.
            m_pName->ChangeValue(stage->m_Name);
            return;
        }
    // An id that matches no stage must not leave the previous stage's name on view.
    m_pName->ChangeValue(wxString());
}
