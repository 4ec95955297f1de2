#pragma once

// Turns a list field of the tests into a zone-list field of a combined zone of the exclusive-
// choice kind: each choice is given one member zone. Works on the protocol editor's own field
// list: nothing is written to the experiment file here, the field is stored with the protocol.

#include "controls/PositionDialog.h"

#include <vector>

class CDrawBoolean;
class CField;
class CInfosTestContext;
class CLstZones;
class CMyPropertyGridProperty;
class wxPropertyGridManager;

class CDlgConvertField : public CPositionDialog
{
public:
    enum
    {
        IDD = 636,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1229,
        IDC_CATEGORY = 1045,
        IDC_CATEGORY_LABEL = 1263,
        IDC_OLD_BOX = 1602,
        IDC_OLD_TYPE = 1603,
        IDC_OLD_PROTOCOL = 1604,
        IDC_NEW_BOX = 1606,
        IDC_NEW_TYPE = 1607,
        IDC_NEW_PROTOCOL = 1608,
        IDC_ZONE = 1609,
        IDC_ZONE_LABEL = 1102,
        IDC_CHOICES_LABEL = 1601,
        IDC_GRID = 2,
    };

    // idProtocol: -2 for a protocol not saved yet. experiment: names the field's old protocol.
    CDlgConvertField(wxWindow* parent, CField& field, const CDrawBoolean& zone, const CLstZones& zones,
                     const wxString& protocolName, int idProtocol, const CInfosTestContext& experiment);

    // One per choice, in the field's order.
    const std::vector<CMyPropertyGridProperty*>& GetChoiceProperties() const { return m_Properties; }
    wxPropertyGridManager* GetGrid() const { return m_pGrid; }

    bool TransferDataFromWindow() override;

private:
    CField& m_Field;
    const CDrawBoolean& m_Zone;
    const CLstZones& m_Zones;
    const int m_nProtocol;
    wxPropertyGridManager* m_pGrid = nullptr;
    std::vector<CMyPropertyGridProperty*> m_Properties;
};
