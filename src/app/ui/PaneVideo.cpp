#include "app/ui/PaneVideo.h"

#include "app/ui/ViewVideoInfos.h"
#include "core/AppCore.h"

#include <LangIds.h>

#include <wx/sizer.h>
#include <wx/stattext.h>

CPaneVideo::CPaneVideo(wxWindow* parent, CExperiment* experiment) : CMyTasksPane(parent)
{
    m_groupName = new wxStaticText(this, wxID_ANY, LangString(IDS_INFORMATIONS));
    wxFont bold = m_groupName->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_groupName->SetFont(bold);
    m_infos = new CViewVideoInfos(this, wxID_ANY, experiment);
    m_infos->m_relayout = [this] { RecalcLayout(); };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_groupName, 0, wxLEFT | wxTOP | wxRIGHT, 8);
    sizer->Add(m_infos, 1, wxEXPAND | wxBOTTOM, 10);
    SetSizer(sizer);
}

void CPaneVideo::RecalcLayout()
{
    Layout();
    m_infos->Refresh();
}

void CPaneVideo::ApplyLanguage()
{
    m_groupName->SetLabel(LangString(IDS_INFORMATIONS));
    m_infos->BuildVideoInfosHtml();
}
