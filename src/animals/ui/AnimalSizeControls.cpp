/*
 * Builds the controls for an animal's size and keeps slider, spins and edits on the same pair of
 * grams. The slider's zone is the shared state: a spin arrow steps a copy of its bounds in
 * MoveRangeBound and SetRange writes the result to all of them, while a drag of the slider comes
 * through the parent to OnRangeChanged and goes out to the spins and edits. SetRange must come
 * first, since it makes the zone without which the other two return at once.
 */
#include "animals/ui/AnimalSizeControls.h"

#include "animals/AnimalSize.h"
#include "controls/MyEdit.h"
#include "controls/RangeSlider.h"
#include "controls/ReadOnlyCB.h"
#include "detect/DetectionRanges.h"
#include "platform/AppMessage.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>

CAnimalSizeControls::CAnimalSizeControls(wxWindow* parent, wxSizer* sizer, int gap)
{
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(new wxStaticText(parent, IDC_SIZE_LABEL, "Size :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 gap);
    m_pSize = new CReadOnlyCB(parent, IDC_SIZE, wxDefaultPosition, parent->FromDIP(wxSize(300, -1)));
    sizeRow->Add(m_pSize, 1, wxEXPAND);
    sizer->Add(sizeRow, 0, wxEXPAND | wxALL, gap);

    // Makes one bound's row and hands the edit and spin back through the reference parameters, so
    // that one body serves both bounds. Being in m_CustomControls is what lets ShowCustom hide the
    // three controls.
    auto makeBound =
        [&](int labelId, const char* label, int editId, int spinId, CMyEdit*& edit, wxSpinButton*& spin)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStaticText(parent, labelId, label);
        edit = new CMyEdit(parent, editId, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(60, -1)));
        edit->m_bIntegersOnly = true;
        edit->m_bShowZero = true;
        spin = new wxSpinButton(parent, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin->SetRange(0, kRangeMax);
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(spin, 0, wxEXPAND);
        m_CustomControls.insert(m_CustomControls.end(), {text, edit, spin});
        return row;
    };
    auto* bounds = new wxBoxSizer(wxHORIZONTAL);
    bounds->Add(makeBound(IDC_MIN_LABEL, "Min ( grams )", IDC_MIN, IDC_MIN_SPIN, m_pMin, m_pMinSpin), 0,
                wxRIGHT, 2 * gap);
    bounds->Add(makeBound(IDC_MAX_LABEL, "Max ( grams )", IDC_MAX, IDC_MAX_SPIN, m_pMax, m_pMaxSpin));
    sizer->Add(bounds, 0, wxLEFT | wxRIGHT, gap);
    m_pRange = new CRangeSlider(parent, IDC_RANGE, wxDefaultPosition, parent->FromDIP(wxSize(300, 28)));
    m_pRange->SetChannelBitmaps();
    m_pRange->SetThumbBitmap();
    m_pRange->m_nMin = 0;
    m_pRange->m_nMax = kRangeMax;
    m_CustomControls.push_back(m_pRange);
    sizer->Add(m_pRange, 0, wxEXPAND | wxALL, gap);
    // wxST_NO_AUTORESIZE keeps the width given by the sizer when SetLabel changes the text, so the
    // text stays centred in the row.
    m_pRangeText = new wxStaticText(parent, IDC_RANGE_TEXT, "Min < Size < Max", wxDefaultPosition,
                                    wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    sizer->Add(m_pRangeText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    // m_OnSizeChosen is tested at the event, so the owner may set it after construction or leave
    // it empty.
    m_pSize->Bind(wxEVT_COMBOBOX,
                  [this](wxCommandEvent&)
                  {
                      if (m_OnSizeChosen)
                          m_OnSizeChosen();
                  });
    // An arrow counts only as a step of one gram: the spin's own position is not read, and
    // SetRange sets it afterwards.
    m_pMinSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { MoveRangeBound(true, 1); });
    m_pMinSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { MoveRangeBound(true, -1); });
    m_pMaxSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { MoveRangeBound(false, 1); });
    m_pMaxSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { MoveRangeBound(false, -1); });
    // The slider tells its parent.
    parent->Bind(
        platform::EVT_APP_MESSAGE,
        [this](wxThreadEvent& event)
        {
            const platform::AppMessage message = platform::GetAppMessage(event);
            // Any other message is skipped on, so that the parent's remaining handlers still get
            // it.
            if ((message.message == WM_RANGESLIDER_MOVING || message.message == WM_RANGESLIDER_MOVED) &&
                message.wParam == IDC_RANGE)
                OnRangeChanged();
            else
                event.Skip();
        });
}

void CAnimalSizeControls::ShowCustom(bool custom, int sizeClass)
{
    // Nothing is laid out here: the caller has to do it afterwards, as the controls shown take a
    // different space.
    for (wxWindow* control : m_CustomControls)
        control->Show(custom);
    m_pRangeText->Show(!custom);
    if (!custom)
        m_pRangeText->SetLabel(FormatAnimalSizeClass(sizeClass));
}

void CAnimalSizeControls::SetRange(int low, int high)
{
    if (m_pRange->m_Zones.empty())
        m_pRange->AddZone(low, high);
    m_pRange->SetSelection(low, high);
    m_pMinSpin->SetValue(low);
    m_pMin->SetIntValue(low);
    m_pMaxSpin->SetValue(high);
    m_pMax->SetIntValue(high);
}

void CAnimalSizeControls::OnRangeChanged()
{
    if (m_pRange->m_Zones.empty())
        return;
    // A negative current zone means the first, and an index past the end falls back to the last: 2
    // with a single zone gives 0.
    const std::size_t index =
        m_pRange->m_nCurrentZone >= 0 ? static_cast<std::size_t>(m_pRange->m_nCurrentZone) : 0;
    const CRangeSlider::tZone& zone = m_pRange->m_Zones[std::min(index, m_pRange->m_Zones.size() - 1)];
    // The zone's values are taken in either order: 300 and 120 give low 120 and high 300.
    const int low = std::min(zone.nLowValue, zone.nHighValue);
    const int high = std::max(zone.nLowValue, zone.nHighValue);
    m_pMinSpin->SetValue(low);
    m_pMin->SetIntValue(low);
    m_pMaxSpin->SetValue(high);
    m_pMax->SetIntValue(high);
}

void CAnimalSizeControls::MoveRangeBound(bool isMin, int delta)
{
    if (m_pRange->m_Zones.empty())
        return;
    const CRangeSlider::tZone& zone = m_pRange->m_Zones.front();
    int low = zone.nLowValue;
    int high = zone.nHighValue;
    StepPushedRange(low, high, isMin, delta, m_pRange->m_nMin, m_pRange->m_nMax);
    SetRange(low, high);
}
