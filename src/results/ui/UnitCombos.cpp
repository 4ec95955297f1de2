/*
 * Pairs the entries of a choice box with numbers held in a parallel vector, and fills such boxes
 * with the unit lists built elsewhere.
 */
#include "results/ui/UnitCombos.h"

#include "results/UnitChoices.h"

#include <wx/choice.h>

void tDataChoice::Clear()
{
    m_pChoice->Clear();
    m_Data.clear();
}

// Text and number are appended together, so position i in the box is always m_Data[i]. This holds
// only for a box that does not sort its entries.
void tDataChoice::Add(const wxString& text, int data)
{
    m_pChoice->Append(text);
    m_Data.push_back(data);
}

bool tDataChoice::Select(int data)
{
    for (std::size_t i = 0; i < m_Data.size(); ++i)
        if (m_Data[i] == data)
        {
            m_pChoice->SetSelection(static_cast<int>(i));
            return true;
        }
    // An empty box has no first entry to fall back on and stays without a selection.
    if (!m_Data.empty())
        m_pChoice->SetSelection(0);
    return false;
}

int tDataChoice::GetData() const
{
    const int selection = m_pChoice->GetSelection();
    return selection >= 0 && selection < static_cast<int>(m_Data.size())
               ? m_Data[static_cast<std::size_t>(selection)]
               : -1;
}

void tDataChoice::Fill(const tChoiceList& list)
{
    // Frozen while it is emptied and refilled, so the box is redrawn once. The selection comes
    // last because clearing drops it.
    m_pChoice->Freeze();
    Clear();
    for (const tChoiceEntry& entry : list.m_Entries)
        Add(entry.m_Text, entry.m_Data);
    m_pChoice->SetSelection(list.m_Selection >= 0 ? list.m_Selection : wxNOT_FOUND);
    m_pChoice->Thaw();
}

void FillSpeedUnitCombo(tDataChoice& combo, int current, bool withDefault)
{
    combo.Fill(GetSpeedUnitChoices(current, withDefault));
}

void FillDistanceUnitCombo(tDataChoice& combo, int current, bool withDefault)
{
    combo.Fill(GetDistanceUnitChoices(current, withDefault));
}

void FillAccelUnitCombo(tDataChoice& combo, int current, bool withDefault)
{
    combo.Fill(GetAccelUnitChoices(current, withDefault));
}

void FillAreaUnitCombo(tDataChoice& combo, int current, bool withDefault)
{
    combo.Fill(GetAreaUnitChoices(current, withDefault));
}

void FillPrecisionCombo(tDataChoice& combo, int current, bool withDefault)
{
    combo.Fill(GetPrecisionChoices(current, withDefault));
}

void FillDurationUnitCombo(tDataChoice& combo, int current)
{
    combo.Fill(GetDurationUnitChoices(current));
}
