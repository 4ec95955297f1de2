/*
 * Builds a page of check boxes for the zones a result covers and turns the ticks into a
 * comma-delimited text of signed ids. FillZoneList fills the list and m_Rows together, so a list
 * index is also the index of its zone and side. The buttons and the user's clicks change only the
 * ticks; ValidateChoice has to run for them to reach the definition. An empty selection text
 * stands for all rows, while a list with nothing ticked is refused. Selecting a row, as opposed to
 * ticking it, drives the picture and the size and surface fields.
 */
#include "results/ui/ViewSelectZones.h"

#include "LangIds.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "protocol/ResultProperties.h"
#include "results/ResultTypes.h"
#include "video/ui/MyPict.h"
#include "zones/DrawBoolean.h"
#include "zones/LstZones.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <tuple>

namespace
{

// The types whose hidden zones are computed, so they are offered too.
bool OffersHiddenZones(int type)
{
    // Types 3, 10 and 11 fall in the gaps, so for them FillZoneList skips zones marked hidden.
    return type == 1 || type == 2 || (type >= 4 && type <= 9) || (type >= 12 && type <= 15);
}

} // namespace

// The definition is held by reference and the zones by plain pointer, so both must outlive the
// panel; zones may be null, which leaves the list empty.
CViewSelectZones::CViewSelectZones(wxWindow* parent, CResultProperties& definition, CLstZones* zones)
    : wxPanel(parent, IDD), m_Definition(definition), m_pZones(zones)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::tuple<int, const char*, int> specs[] = {{IDC_ALL, "All", IDS_SELECT_ALL_AREAS},
                                                       {IDC_NONE, "None", IDS_UNSELECT_ALL_AREAS},
                                                       {IDC_INSIDE, "Int.", IDS_TIP_SELECT_INSIDE},
                                                       {IDC_OUTSIDE, "Ext.", IDS_TIP_SELECT_OUTSIDE}};
    for (const auto& [id, label, tip] : specs)
    {
        auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->SetToolTip(LangString(tip));
        buttons->Add(button, 0, wxRIGHT, FromDIP(4));
        m_Buttons.push_back(button);
    }
    m_pList = new wxCheckListBox(this, IDC_ZONES, wxDefaultPosition, FromDIP(wxSize(200, 260)));
    m_pName = new wxStaticText(this, IDC_NAME, wxString());
    m_pSizeLabel = new wxStaticText(this, IDC_SIZE_LABEL, "Dimension :");
    m_pSurfaceLabel = new wxStaticText(this, IDC_SURFACE_LABEL, "Surface :");
    m_pSize = new wxTextCtrl(this, IDC_SIZE, wxString(), wxDefaultPosition, FromDIP(wxSize(120, -1)),
                             wxTE_READONLY);
    m_pSurface = new wxTextCtrl(this, IDC_SURFACE, wxString(), wxDefaultPosition, FromDIP(wxSize(120, -1)),
                                wxTE_READONLY);
    m_pPicture = new CMyPict(this, IDC_PICTURE, wxDefaultPosition, FromDIP(wxSize(320, 240)), false);
    m_pPicture->m_pZones = m_pZones;
    m_pPicture->m_pHighlightObj = nullptr;
    // The arena and its zones, on which the chosen row's zone is highlighted.
    m_pPicture->SetMode(kPictShowZones, nullptr, false);
    if (m_pZones)
        m_pPicture->SetBlankImage(wxString(), 0, m_pZones->m_Width, m_pZones->m_Height);

    auto* details = new wxFlexGridSizer(2, FromDIP(wxSize(6, 4)));
    details->Add(m_pSizeLabel, 0, wxALIGN_CENTER_VERTICAL);
    details->Add(m_pSize);
    details->Add(m_pSurfaceLabel, 0, wxALIGN_CENTER_VERTICAL);
    details->Add(m_pSurface);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(buttons, 0, wxBOTTOM, FromDIP(6));
    left->Add(m_pList, 1, wxEXPAND | wxBOTTOM, FromDIP(6));
    left->Add(m_pName, 0, wxBOTTOM, FromDIP(4));
    left->Add(details);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 0, wxEXPAND | wxRIGHT, FromDIP(8));
    top->Add(m_pPicture, 1, wxEXPAND);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // Nothing is selected yet, so the detail fields stay hidden until OnZoneItemChanged shows
    // them.
    for (wxWindow* w : {(wxWindow*)m_pName, (wxWindow*)m_pSizeLabel, (wxWindow*)m_pSurfaceLabel,
                        (wxWindow*)m_pSize, (wxWindow*)m_pSurface})
        w->Hide();
    // This event comes from selecting a row, not from ticking its box, so a tick alone leaves the
    // details as they are.
    m_pList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnZoneItemChanged(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectAll(); }, IDC_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnselectAll(); }, IDC_NONE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectInside(); }, IDC_INSIDE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectOutside(); }, IDC_OUTSIDE);
    UpdateFromResult(true);
    // A new definition without a selection starts with the insides only, stored at once. It is
    // silent because a protocol without usable zones would otherwise raise the message while the
    // page opens.
    if (m_Definition.m_Id == -1 && m_Definition.m_Selection.empty())
    {
        OnSelectInside();
        ValidateChoice(true);
    }
}

void CViewSelectZones::FillZoneList(bool keep)
{
    const int type = m_Definition.m_Type;
    const CDrawObj* arena = m_pZones ? m_pZones->FindArenaObject() : nullptr;
    // The ids to tick, in the format of BuildSelectionText; left empty, it ticks every row.
    wxString checks;
    if (type == kResultSpeedByRange)
        checks = arena ? wxString::Format(",%d,", arena->GetId()) : wxString();
    else if (keep)
        checks = m_Definition.m_Selection;
    else
    {
        // The ticks are read from the old rows, so this must come before the clearing below. A
        // fully ticked list becomes the empty text, so rows that only the new type offers are
        // ticked as well.
        bool every = false;
        checks = BuildSelectionText(every);
        if (every)
            checks.clear();
    }
    m_pList->Clear();
    m_Rows.clear();
    if (!m_pZones)
        return;
    // Two passes put all the insides first, then the outsides.
    for (bool outside : {false, true})
        for (const auto& zone : m_pZones->GetZones())
        {
            // Rulers and zones without area are never listed, and an arena gets no outside row.
            if (zone->IsRuler() || zone->GetArea() <= 0 || (outside && zone->IsArena()))
                continue;
            if (!OffersHiddenZones(type) && zone->m_bHidden)
                continue;
            // One row is pushed for each list item appended, and the list is unsorted; skipping a
            // zone after this point would shift every later index.
            m_Rows.push_back({zone.get(), outside});
            const int index = m_pList->Append(
                FormatLang(outside ? IDS_ZONE_OUT_FMT : IDS_ZONE_IN_FMT, zone->GetDisplayName()));
            // The commas on both sides keep id 1 from matching inside ",12,", and the sign keeps 3
            // apart from -3.
            const wxString key = wxString::Format(outside ? ",-%d," : ",%d,", zone->GetId());
            m_pList->Check(static_cast<unsigned>(index), checks.empty() || checks.Contains(key));
        }
}

wxString CViewSelectZones::BuildSelectionText(bool& every) const
{
    wxString text;
    // With no rows this stays true while the text is empty, so callers that need a choice must
    // test the text first.
    every = true;
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
    {
        if (!m_pList->IsChecked(static_cast<unsigned>(i)))
        {
            every = false;
            continue;
        }
        // The sign alone tells the side, so this relies on ids being positive.
        const int id = m_Rows[i].m_bOutside ? -m_Rows[i].m_pZone->GetId() : m_Rows[i].m_pZone->GetId();
        // Only the first item brings a leading comma: the inside of zone 3 and the outside of zone
        // 5 give ",3,-5,", where neighbours share a comma and both keys are still found.
        text += wxString::Format(text.empty() ? ",%d," : "%d,", id);
    }
    return text;
}

void CViewSelectZones::UpdateFromResult(bool keep)
{
    FillZoneList(keep);
    // For this type the choice is fixed to the arena's inside when there is one: it is written to
    // the definition here, and the list and buttons are disabled.
    const bool locked = m_Definition.m_Type == kResultSpeedByRange;
    if (locked)
    {
        bool every = false;
        m_Definition.m_Selection = BuildSelectionText(every);
    }
    m_pList->Enable(!locked);
    for (wxWindow* button : m_Buttons)
        button->Enable(!locked);
}

bool CViewSelectZones::ValidateChoice(bool silent)
{
    const int type = m_Definition.m_Type;
    // These types pass whatever is ticked, and their stored selection is left untouched.
    if (IsBehaviorResult(type))
        return true;
    bool every = false;
    const wxString text = BuildSelectionText(every);
    if (!text.empty())
    {
        // All ticked is stored as the empty text, which FillZoneList reads back as every row; the
        // locked type keeps its explicit ids.
        m_Definition.m_Selection = every && type != kResultSpeedByRange ? wxString() : text;
        return true;
    }
    if (!silent)
        platform::Ui().MessageBox(LangString(IDS_MSG_SELECT_LEAST_ONE_AREA), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
    return false;
}

void CViewSelectZones::OnZoneItemChanged()
{
    const int selection = m_pList->GetSelection();
    CDrawObj* zone = selection >= 0 ? m_Rows[static_cast<std::size_t>(selection)].m_pZone : nullptr;
    const auto* combined = dynamic_cast<CDrawBoolean*>(zone);
    // A combined zone whose operation is 2 is treated like no selection: no highlight and no
    // fields.
    const bool details = zone && !(combined && combined->GetOperation() == 2);
    m_pPicture->m_pHighlightObj = details ? zone : nullptr;
    // Testing details first keeps a selection of -1 from indexing m_Rows.
    m_pPicture->m_bHighlightFlag = details && m_Rows[static_cast<std::size_t>(selection)].m_bOutside;
    m_pPicture->Refresh(false);
    for (wxWindow* w : {(wxWindow*)m_pName, (wxWindow*)m_pSizeLabel, (wxWindow*)m_pSurfaceLabel,
                        (wxWindow*)m_pSize, (wxWindow*)m_pSurface})
        w->Show(details);
    if (!details)
        return;
    const bool outside = m_Rows[static_cast<std::size_t>(selection)].m_bOutside;
    m_pName->SetLabel(m_pList->GetString(static_cast<unsigned>(selection)));
    CRect box;
    zone->GetPosition(box);
    // The corners may come in either order, hence the absolute values. An outside row still shows
    // the zone's own box.
    m_pSize->ChangeValue(
        wxString::Format("%d * %d", std::abs(box.right - box.left), std::abs(box.bottom - box.top)));
    double pixels = zone->GetArea();
    if (outside)
    {
        const CDrawObj* arena = m_pZones->FindArenaObject();
        // The outside is what the zone leaves of the arena: 50000 less 12000 gives 38000.
        pixels = (arena ? arena->GetArea() : 0) - pixels;
    }
    // The scale applies to lengths, so an area takes it twice: 38000 at a scale of 0.5 becomes
    // 9500. A row exists only when m_pZones is set, so it needs no test here.
    const double scale = m_pZones->GetRulerScale();
    m_pSurface->ChangeValue(AppCore().m_Settings.FormatArea(pixels * scale * scale, true));
    // The name's length and the fields just shown change the space needed, so the sizers are run
    // again.
    Layout();
}

// Each row is set one way or the other, so a button replaces the earlier ticks rather than adding
// to them.
void CViewSelectZones::CheckRows(bool inside, bool outside)
{
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        m_pList->Check(static_cast<unsigned>(i), m_Rows[i].m_bOutside ? outside : inside);
}

void CViewSelectZones::OnSelectAll()
{
    CheckRows(true, true);
}

void CViewSelectZones::OnUnselectAll()
{
    CheckRows(false, false);
}

void CViewSelectZones::OnSelectInside()
{
    CheckRows(true, false);
}

void CViewSelectZones::OnSelectOutside()
{
    CheckRows(false, true);
}
