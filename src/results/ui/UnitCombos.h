#pragma once

// Choice boxes whose entries carry a number each, and their fillers for the units in which
// results are shown: the three choices of a kind, after "Default" (the application's setting)
// where an experiment may override it.

#include <wx/string.h>

#include <vector>

class wxChoice;
struct tChoiceList;

struct tDataChoice
{
    wxChoice* m_pChoice = nullptr;
    std::vector<int> m_Data;

    void Clear();
    void Add(const wxString& text, int data);
    // The entry of that data, else the first; false when it took the first.
    bool Select(int data);
    // -1 without a selection.
    int GetData() const;
    // The list's entries and selection; none selected when the list has none.
    void Fill(const tChoiceList& list);
};

void FillSpeedUnitCombo(tDataChoice& combo, int current, bool withDefault);
void FillDistanceUnitCombo(tDataChoice& combo, int current, bool withDefault);
void FillAccelUnitCombo(tDataChoice& combo, int current, bool withDefault);
void FillAreaUnitCombo(tDataChoice& combo, int current, bool withDefault);
void FillPrecisionCombo(tDataChoice& combo, int current, bool withDefault);
// The item at current, else the first.
void FillDurationUnitCombo(tDataChoice& combo, int current);
