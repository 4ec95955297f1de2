/*
 * Asks how a zone is to be enlarged, shrunk, turned or mirrored, and checks that the zone can take
 * it. The constructor offers only the operations the zone supports and starts from the settings
 * remembered from the last use; ShowOperationControls then swaps the value controls as the
 * operation changes. On OK, TransferDataFromWindow stores the settings, converts a distance to
 * pixels in m_nPixels, and asks the zone through CanInflate or CanRotate. The transformation
 * itself is not done here: the outcome is read from the shared settings and m_nPixels.
 */
#include "zones/ui/DlgTransform.h"

#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "core/ShownNumbers.h"
#include "platform/UiServices.h"
#include "zones/DrawObj.h"

#include "LangIds.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

// One instance, made on the first call and kept until the program ends. Callers get a reference,
// so what they change is what the next dialog starts with.
tTransformSettings& TransformSettings()
{
    static tTransformSettings settings;
    return settings;
}

wxString FormatRulerScale(double scale)
{
    // The thresholds are compared in single precision.
    const float f = static_cast<float>(scale);
    const char* format = f >= 0.1f ? "%.2f" : f >= 0.01f ? "%.4f" : "%.6f";
    return ShownDecimal(wxString::Format(format, scale));
}

// The zone may be null: the operation list then stays empty and ShowModal returns at once. The
// scale is in millimetres per pixel, and 0 or less means there is none.
CDlgTransform::CDlgTransform(wxWindow* parent, CDrawObj* zone, double scale)
    : CPositionDialog(parent, IDD, "Transform the zone", wxString(), wxDEFAULT_DIALOG_STYLE), m_pZone(zone),
      m_dScale(scale)
{
    tTransformSettings& remembered = TransformSettings();
    const int gap = FromDIP(8);
    m_pOperation = new wxChoice(this, IDC_OPERATION, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pValueLabel = new wxStaticText(this, IDC_VALUE_LABEL, "by :");
    m_pDistance = MakeIntRangeEdit(this, IDC_DISTANCE, 70, 1, 1000, false);
    m_pAngle = MakeIntRangeEdit(this, IDC_ANGLE, 70, 0, 180, false);
    m_pUnit = new wxChoice(this, IDC_UNIT, wxDefaultPosition, FromDIP(wxSize(130, -1)));
    m_pDirection = new wxChoice(this, IDC_DIRECTION, wxDefaultPosition, FromDIP(wxSize(130, -1)));
    m_pDegrees = new wxStaticText(this, IDC_DEGREES, wxString::FromUTF8("°"));
    m_pResolution = new wxStaticText(this, IDC_RESOLUTION, "Static");

    if (m_pZone != nullptr)
    {
        // The operation's code is kept as item data because positions shift with the zone: where
        // turning isn't offered, the vertical mirror is item 2 instead of 3.
        const auto add = [this](int textId, int operation) {
            m_pOperation->Append(LangString(textId),
                                 reinterpret_cast<void*>(static_cast<intptr_t>(operation)));
        };
        add(IDS_TRANSFORM_ENLARGE, tTransformSettings::kEnlarge);
        add(IDS_TRANSFORM_SHRINK, tTransformSettings::kShrink);
        // The call also fills m_bQuarterTurns, so it must come before the angle is set up below.
        if (m_pZone->IsRotatable(m_bQuarterTurns))
            add(IDS_TRANSFORM_TURN, tTransformSettings::kTurn);
        if (m_pZone->IsMirrorable())
        {
            add(IDS_TRANSFORM_MIRROR_VERTICAL, tTransformSettings::kMirrorVertical);
            add(IDS_TRANSFORM_MIRROR_HORIZONTAL, tTransformSettings::kMirrorHorizontal);
        }
    }
    int chosen = wxNOT_FOUND;
    for (unsigned i = 0; i < m_pOperation->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(m_pOperation->GetClientData(i)) == remembered.m_nOperation)
            chosen = static_cast<int>(i);
    // The remembered operation may not be offered for this zone. The first item is taken then, and
    // the remembered value is reset as well.
    if (chosen == wxNOT_FOUND)
    {
        chosen = 0;
        remembered.m_nOperation = 0;
    }
    if (m_pOperation->GetCount() > 0)
        m_pOperation->SetSelection(chosen);

    m_pDistance->SetIntValue(remembered.m_nDistance);
    // The angle is fixed at 90 for such a zone. The remembered angle is not touched, so it comes
    // back for the next zone that turns freely.
    if (m_bQuarterTurns)
    {
        m_pAngle->SetIntValue(90);
        m_pAngle->Enable(false);
    }
    else
        m_pAngle->SetIntValue(remembered.m_nAngle);

    const CAppSettings& settings = AppCore().m_Settings;
    m_pUnit->Append(LangString(IDS_UNIT_PIXELS));
    // Millimetres and centimetres need a scale; without one, pixels are the only unit. The order
    // of the items is the unit number TransferDataFromWindow switches on: 0 pixels, 1 millimetres,
    // 2 centimetres.
    if (m_dScale > 0)
    {
        m_pUnit->Append(settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_MM));
        m_pUnit->Append(settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_CM));
        m_pResolution->SetLabel(FormatLang(IDS_RESOLUTION, FormatRulerScale(m_dScale)));
    }
    else
        m_pResolution->Hide();
    if (remembered.m_nUnit >= 0 && remembered.m_nUnit < static_cast<int>(m_pUnit->GetCount()))
        m_pUnit->SetSelection(remembered.m_nUnit);

    m_pDirection->Append(LangString(IDS_DIRECTION_CLOCKWISE), reinterpret_cast<void*>(intptr_t{1}));
    m_pDirection->Append(LangString(IDS_DIRECTION_ANTICLOCKWISE), reinterpret_cast<void*>(intptr_t{0}));
    // Positions and values run opposite ways: direction 0, anticlockwise, is item 1, and any other
    // value selects item 0, clockwise.
    m_pDirection->SetSelection(remembered.m_nDirection == 0 ? 1 : 0);

    // The angle and the direction take the places of the distance and the unit.
    auto* values = new wxBoxSizer(wxHORIZONTAL);
    values->Add(m_pValueLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    values->Add(m_pDistance, 0, wxALIGN_CENTER_VERTICAL);
    values->Add(m_pAngle, 0, wxALIGN_CENTER_VERTICAL);
    values->Add(m_pDegrees, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(2));
    values->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    values->Add(m_pDirection, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pOperation, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    top->Add(values, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    top->Add(m_pResolution, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    top->AddStretchSpacer();
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, FromDIP(12));

    m_pOperation->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowOperationControls(); });
    // Laid out with every control shown, so that switching operations never clips.
    FinishLayout(top);
    // Selecting an item from code sends no choice event, so the controls for the starting
    // operation are set here.
    ShowOperationControls();
    SetInitialFocus(m_pOperation);
}

// Returns the code stored with the item, not its position, or -1 when nothing is selected, as with
// an empty list.
int CDlgTransform::GetSelectedOperation() const
{
    const int item = m_pOperation->GetSelection();
    if (item == wxNOT_FOUND)
        return -1;
    return static_cast<int>(
        reinterpret_cast<intptr_t>(m_pOperation->GetClientData(static_cast<unsigned>(item))));
}

// A mirror needs no value, so neither group is shown for it. Layout is required at the end:
// showing and hiding doesn't move the neighbours, and the sizer gives hidden controls no room.
void CDlgTransform::ShowOperationControls()
{
    const int operation = GetSelectedOperation();
    const bool distance =
        operation == tTransformSettings::kEnlarge || operation == tTransformSettings::kShrink;
    const bool turn = operation == tTransformSettings::kTurn;
    m_pValueLabel->Show(distance || turn);
    m_pDistance->Show(distance);
    m_pUnit->Show(distance);
    m_pAngle->Show(turn);
    m_pDirection->Show(turn);
    m_pDegrees->Show(turn);
    Layout();
}

// TransferDataFromWindow uses the zone without a null check, so a dialog without a zone must not
// get as far as OK.
int CDlgTransform::ShowModal()
{
    if (m_pZone == nullptr)
        return IDCANCEL;
    return CPositionDialog::ShowModal();
}

// The settings are stored before the checks, so a refused entry is remembered too, and the code
// below reads the unit and direction back from them. Returning false keeps the dialog open.
bool CDlgTransform::TransferDataFromWindow()
{
    const int operation = GetSelectedOperation();
    if (operation < 0)
        return false;
    tTransformSettings& remembered = TransformSettings();
    remembered.m_nOperation = operation;
    remembered.m_nUnit = m_pUnit->GetSelection();
    remembered.m_nDistance = m_pDistance->GetIntValue();
    // The fixed 90 of a quarter-turn zone must not replace the angle the user last typed.
    if (!m_bQuarterTurns)
        remembered.m_nAngle = m_pAngle->GetIntValue();
    const int direction = m_pDirection->GetSelection();
    // Turns the position back into the value: item 0 is 1, clockwise, and item 1 is 0. No
    // selection counts as clockwise.
    remembered.m_nDirection = direction == wxNOT_FOUND ? 1 : (direction == 0 ? 1 : 0);
    const wxString error = LangString(IDS_ERROR);

    if (operation == tTransformSettings::kEnlarge || operation == tTransformSettings::kShrink)
    {
        const int typed = m_pDistance->GetIntValue();
        double pixels = 0;
        // Dividing by millimetres per pixel gives pixels. At a scale of 0.2, 5 mm make 25 pixels,
        // and 2 cm make 10 * 2 / 0.2 = 100.
        switch (remembered.m_nUnit)
        {
        case 0:
            pixels = typed;
            break;
        case 1:
            pixels = m_dScale > 0 ? typed / m_dScale : 0;
            break;
        case 2:
            pixels = m_dScale > 0 ? 10.0 * typed / m_dScale : 0;
            break;
        default:
            break;
        }
        // Rounds to the nearest pixel, halves upwards. A distance can vanish here although the
        // number typed is above zero: 1 mm at 3 mm per pixel is 0.33, which becomes 0 and is
        // refused.
        m_nPixels = static_cast<int>(std::floor(pixels + 0.5));
        if (m_nPixels <= 0)
            return RefuseValue(m_pDistance, LangString(IDS_MSG_VALUE_ABOVE_ZERO));
        const bool grow = operation == tTransformSettings::kEnlarge;
        if (!m_pZone->CanInflate(grow, m_nPixels))
        {
            const int message = !m_pZone->IsPolygon() ? IDS_MSG_ZONE_TOO_SMALL_TO_SHRINK
                                : grow                ? IDS_MSG_POLYGON_CANNOT_ENLARGE
                                                      : IDS_MSG_POLYGON_CANNOT_SHRINK;
            platform::Ui().MessageBox(LangString(message), error, MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    }
    if (operation == tTransformSettings::kTurn)
    {
        const int angle = m_bQuarterTurns ? 90 : m_pAngle->GetIntValue();
        // The edit's range starts at 0, so a turn by nothing has to be refused here.
        if (angle < 1)
            return RefuseValue(m_pAngle, LangString(IDS_MSG_VALUE_ABOVE_ZERO));
        bool becomesPolygon = false;
        // Clockwise is positive: 30 degrees anticlockwise is passed as -30.
        const int signedAngle = remembered.m_nDirection == 0 ? -angle : angle;
        if (!m_pZone->CanRotate(signedAngle, becomesPolygon, remembered.m_nDirection != 0))
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_ZONE_CANNOT_TURN), error, MB_OK | MB_ICONWARNING);
            return false;
        }
        // CanRotate reports that the turned zone would become a polygon. The user has to agree to
        // that; any answer but yes returns to the dialog.
        if (becomesPolygon &&
            platform::Ui().MessageBox(LangString(IDS_MSG_RECT_BECOMES_POLYGON), LangString(IDS_CONFIRMATION),
                                      MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    // The mirrors arrive here without a check of their own, since the constructor lists them only
    // for a zone that can be mirrored.
    return true;
}
