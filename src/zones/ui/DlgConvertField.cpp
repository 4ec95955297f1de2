/*
 * Shows a list field of the tests beside what it will become, and lets the user give each of its
 * choices a member of the combined zone. The constructor only reads the field: it fills the
 * read-only texts and adds one grid property per choice, kept in m_Properties in the order of the
 * field's choices. TransferDataFromWindow goes back through that parallel list, refuses a zone
 * used twice, and only then rewrites the field in place. The field, the zone and the layer are
 * held by reference, so they must outlive the dialog.
 */
#include "zones/ui/DlgConvertField.h"

#include "animals/Field.h"
#include "controls/MyPropertyGridProperty.h"
#include "core/AppCore.h"
#include "experiment/InfosTest.h"
#include "protocol/Protocol.h"
#include "zones/DrawBoolean.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <wx/propgrid/manager.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <set>

namespace
{

// The minimum width is given in DIPs, so the texts keep their proportion to the dialog on
// high-density screens. The caller's sizer takes care of placing the returned control.
wxTextCtrl* ReadOnlyEdit(wxWindow* parent, int id, const wxString& text)
{
    auto* edit = new wxTextCtrl(parent, id, text, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    edit->SetMinSize(wxSize(parent->FromDIP(200), -1));
    return edit;
}

} // namespace

CDlgConvertField::CDlgConvertField(wxWindow* parent, CField& field, const CDrawBoolean& zone,
                                   const CLstZones& zones, const wxString& protocolName, int idProtocol,
                                   const CInfosTestContext& experiment)
    : CPositionDialog(parent, IDD, "User field conversion", "DlgConvertField"), m_Field(field), m_Zone(zone),
      m_Zones(zones), m_nProtocol(idProtocol)
{
    const int gap = FromDIP(8);
    auto* form = new wxFlexGridSizer(2, gap, gap);
    form->AddGrowableCol(1, 1);
    form->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name : "), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(ReadOnlyEdit(this, IDC_NAME, field.m_Name), 1, wxEXPAND);
    form->Add(new wxStaticText(this, IDC_CATEGORY_LABEL, "Category : "), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(ReadOnlyEdit(this, IDC_CATEGORY, LangString(IDS_TESTS)), 1, wxEXPAND);

    wxString oldProtocol = LangString(IDS_ALL_PROTOCOLS);
    // An IdProtocol of -1, or a category other than the tests, leaves the text for all protocols
    // standing. A protocol the experiment can't find gives an empty text.
    if (field.m_Category == kFieldOfTests && field.m_IdProtocol != -1)
    {
        const CProtocol* protocol = experiment.FindProtocol(field.m_IdProtocol);
        oldProtocol = protocol ? protocol->m_Name : wxString();
    }
    // The edits inside a static box are made as children of the box, not of the dialog, as
    // wxWidgets advises for controls laid out by a wxStaticBoxSizer.
    auto* oldBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_OLD_BOX, " Old value "), wxVERTICAL);
    oldBox->Add(ReadOnlyEdit(oldBox->GetStaticBox(), IDC_OLD_TYPE, LangString(IDS_CHOICE)), 0,
                wxEXPAND | wxALL, gap);
    oldBox->Add(ReadOnlyEdit(oldBox->GetStaticBox(), IDC_OLD_PROTOCOL, oldProtocol), 0,
                wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    auto* newBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_NEW_BOX, " New value "), wxVERTICAL);
    newBox->Add(ReadOnlyEdit(newBox->GetStaticBox(), IDC_NEW_TYPE, LangString(IDS_ZONE_LIST)), 0,
                wxEXPAND | wxALL, gap);
    newBox->Add(ReadOnlyEdit(newBox->GetStaticBox(), IDC_NEW_PROTOCOL, protocolName), 0,
                wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    auto* values = new wxBoxSizer(wxHORIZONTAL);
    values->Add(oldBox, 1, wxEXPAND | wxRIGHT, gap);
    values->Add(newBox, 1, wxEXPAND);

    auto* zoneRow = new wxBoxSizer(wxHORIZONTAL);
    zoneRow->Add(new wxStaticText(this, IDC_ZONE_LABEL, "Zone :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    zoneRow->Add(ReadOnlyEdit(this, IDC_ZONE, zone.m_Name), 1, wxEXPAND);

    // The two flags belong to different enums, so each is cast to long before they are combined.
    m_pGrid = new wxPropertyGridManager(this, IDC_GRID, wxDefaultPosition, FromDIP(wxSize(420, 180)),
                                        long(wxPG_SPLITTER_AUTO_CENTER) | long(wxBORDER_THEME));
    m_pGrid->AddPage();
    m_pGrid->ShowHeader(true);
    m_pGrid->SetColumnTitle(0, LangString(IDS_CONVERT_FIELD_CHOICE_COLUMN));
    m_pGrid->SetColumnTitle(1, LangString(IDS_CONVERT_FIELD_ZONE_COLUMN));

    // The layer's zones by the combined zone's member order: choice k goes to member k by default.
    std::vector<const CDrawObj*> members;
    // A member id no longer found in the layer is skipped, and the members after it move up. With
    // members 4, 7 and 9 and zone 7 gone, the list is 4, 9, so choice 1 starts on zone 9.
    for (const int id : zone.GetMembers())
        if (const CDrawObj* member = zones.FindObjectById(id))
            members.push_back(member);
    // Gives GetText the zone names from this layer. The first argument is ignored, and a zone the
    // layer lacks yields no name rather than an empty one.
    const ZoneNameLookup names = [&zones](int, int idZone) -> std::optional<wxString>
    {
        if (const CDrawObj* found = zones.FindObjectById(idZone))
            return found->m_Name;
        return std::nullopt;
    };
    for (std::size_t k = 0; k < field.m_Choices.size(); ++k)
    {
        const tChoices& choice = *field.m_Choices[k];
        // The index makes the property name unique (choice0, choice1), which the label can't
        // promise: two choices may show the same text.
        auto* property =
            new CMyPropertyGridProperty(choice.GetText(false, names), wxString::Format("choice%zu", k));
        // The choice's id travels in the pointer itself; it is a number and must not be
        // dereferenced.
        property->SetClientData(reinterpret_cast<void*>(static_cast<std::intptr_t>(choice.m_Id)));
        // The zone id goes in as option data, so OK reads the zone back by id and zones of the
        // same name stay distinct.
        for (const CDrawObj* member : members)
            property->AddOption(member->m_Name, member->m_Id);
        // The grid owns the property from here on. m_Properties only refers to it and must not
        // delete it.
        m_pGrid->Append(property);
        property->SetCurOption(static_cast<int>(k));
        m_Properties.push_back(property);
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(12);
    top->Add(form, 0, wxEXPAND | wxALL, border);
    top->Add(values, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    top->Add(zoneRow, 0, wxEXPAND | wxALL, border);
    top->Add(new wxStaticText(this, IDC_CHOICES_LABEL, "Choices :"), 0, wxLEFT | wxRIGHT, border);
    top->Add(m_pGrid, 1, wxEXPAND | wxALL, border);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    FinishLayout(top);
    SetInitialFocus(m_pGrid->GetGrid());
}

// The check covers the whole list before the first write, so a refused OK leaves the field as it
// was.
bool CDlgConvertField::TransferDataFromWindow()
{
    // Two choices on one zone, or two without any, would leave a zone standing for nothing.
    std::set<int> used;
    // Option positions are compared, which is enough because each property got the same options in
    // the same order. A negative position counts as a value too: 0, -1, 1 passes with one choice
    // left without a zone, while 0, -1, -1 is refused.
    for (const CMyPropertyGridProperty* property : m_Properties)
    {
        if (!used.insert(property->GetCurOption()).second)
            return RefuseWithError(m_pGrid->GetGrid(), LangString(IDS_MSG_CHOICE_ZONE_TWICE));
    }

    m_Field.m_Type = kFieldZoneChoice;
    m_Field.m_Category = kFieldOfTests;
    m_Field.m_IdProtocol = m_nProtocol;
    // The field points to the combined zone; the choices below point to its members.
    m_Field.m_IdZone = m_Zone.m_Id;
    // Choice k belongs to property k, as paired in the constructor. The double bound keeps the
    // index inside both lists should their lengths differ.
    for (std::size_t k = 0; k < m_Field.m_Choices.size() && k < m_Properties.size(); ++k)
    {
        tChoices& choice = *m_Field.m_Choices[k];
        choice.m_IdProtocol = m_nProtocol;
        const CMyPropertyGridProperty* property = m_Properties[k];
        const int option = property->GetCurOption();
        // The zone is looked up again before its id is stored. A choice without an option, or
        // whose zone is not in the layer, keeps the m_IdZone it had.
        if (option >= 0 && m_Zones.FindObjectById(property->GetOptionData(option)))
            choice.m_IdZone = property->GetOptionData(option);
    }
    return true;
}
