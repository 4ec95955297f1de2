/*
 * Switches the video pane between plain information and information with the test selection below
 * it. The information panel opens the selection through m_assignTests and the selection panel
 * closes it through m_EndEditing; both end in UpdateContent, which changes m_bSelection, the edit
 * state, the picture's mode and the layout together. Without an experiment the selection group is
 * never made and UpdateContent does nothing.
 */
#include "app/ui/PaneVideo.h"

#include "app/ui/ViewVideoInfos.h"
#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "video/ui/MyPict.h"
#include "video/ui/TestUseDrop.h"

#include <LangIds.h>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

wxStaticText* GroupCaption(wxWindow* parent, int textId)
{
    auto* caption = new wxStaticText(parent, wxID_ANY, LangString(textId));
    wxFont bold = caption->GetFont();
    // GetFont returns a copy, so the weight takes effect only through SetFont.
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    caption->SetFont(bold);
    return caption;
}

} // namespace

CPaneVideo::CPaneVideo(wxWindow* parent, CExperiment* experiment) : CMyTasksPane(parent)
{
    m_groupName = GroupCaption(this, IDS_INFORMATIONS);
    m_infos = new CViewVideoInfos(this, wxID_ANY, experiment);
    m_infos->m_relayout = [this] { RecalcLayout(); };
    m_infos->m_isPaneTask = [this] { return m_bSelection; };
    m_infos->m_assignTests = [this] { UpdateContent(true); };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_groupName, 0, wxLEFT | wxTOP | wxRIGHT, 8);
    sizer->Add(m_infos, 1, wxEXPAND | wxBOTTOM, 10);
    if (experiment)
    {
        m_selectName = GroupCaption(this, IDS_ASSIGN_VIDEO_TO_TESTS);
        m_useTest = new CViewVideoUseTest(this, *experiment, true);
        m_useTest->m_EndEditing = [this] { UpdateContent(false); };
        // Hidden from the start, to agree with m_bSelection being false.
        m_selectName->Hide();
        m_useTest->Hide();
        sizer->Add(m_selectName, 0, wxLEFT | wxRIGHT, 8);
        sizer->Add(m_useTest, 1, wxEXPAND | wxBOTTOM, 10);
    }
    SetSizer(sizer);
}

// A repeated request returns at once, so the choices are stored and the edit state is changed once
// per opening or closing.
void CPaneVideo::UpdateContent(bool showSelection)
{
    if (!m_useTest || showSelection == m_bSelection)
        return;
    CMyPict* picture = m_pictureOfPage ? m_pictureOfPage() : nullptr;
    if (showSelection)
    {
        m_bSelection = true;
        if (m_setEditState)
            m_setEditState(1);
        m_useTest->SetPicture(picture);
        // The window owns its drop target, so the one set at the first opening stays for later
        // ones. With no picture the group still opens.
        if (picture)
        {
            // The drops are read only while the picture is in the editing mode of this panel.
            if (!picture->GetDropTarget())
                picture->SetDropTarget(new CTestUseDropTarget(*picture));
            picture->SetMode(kPictVideoUsesEdit, m_useTest, true);
        }
        m_useTest->SetVideo(nullptr);
    }
    else
    {
        // The choices are stored while the panel still has its picture.
        m_useTest->StoreLastChoices();
        m_bSelection = false;
        if (m_setEditState)
            m_setEditState(0);
        m_useTest->SetPicture(nullptr);
        // Another page may be shown by now, or the picture may work for another panel; its mode is
        // left alone then.
        if (picture && picture->GetTarget() == m_useTest)
            picture->SetMode(kPictVideoUses, nullptr, true);
    }
    m_groupName->SetLabel(LangString(IDS_INFORMATIONS));
    m_selectName->Show(showSelection);
    m_useTest->Show(showSelection);
    RecalcLayout();
    m_infos->BuildVideoInfosHtml();
    m_infos->Refresh();
}

void CPaneVideo::RecalcLayout()
{
    if (wxSizerItem* item = GetSizer()->GetItem(m_infos))
    {
        // Beside the selection group the information keeps the height of its text or buttons.
        int height = -1;
        if (m_bSelection)
        {
            // The keep button, when shown, sets the height, else the text does. A rectangle from
            // 20 with a height of 100 ends at 119, which gives 129.
            const wxRect lowest = m_infos->GetKeepButton()->IsShown() ? m_infos->GetKeepButton()->GetRect()
                                                                      : m_infos->GetHtml()->GetRect();
            height = lowest.GetBottom() + 10;
        }
        // With proportion 0 the selection panel takes the rest of the pane; with 1 the information
        // fills it, as hidden items take no room in a sizer.
        item->SetProportion(m_bSelection ? 0 : 1);
        item->SetMinSize(wxSize(-1, height));
    }
    Layout();
    m_infos->Refresh();
}

void CPaneVideo::ApplyLanguage()
{
    m_groupName->SetLabel(LangString(IDS_INFORMATIONS));
    if (m_selectName)
        m_selectName->SetLabel(LangString(IDS_ASSIGN_VIDEO_TO_TESTS));
    if (m_useTest)
        m_useTest->TranslateTexts();
    m_infos->BuildVideoInfosHtml();
}
