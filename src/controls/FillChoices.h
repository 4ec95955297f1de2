#pragma once

#include "core/ChoiceList.h"

class wxItemContainer;

// Puts the entries into a list or combo, each with its data, and selects the list's selection;
// the control does not redraw while it fills.
void FillChoices(wxItemContainer* control, const tChoiceList& choices);
// The data of the selected entry, or fallback when nothing is selected.
int GetSelectedData(const wxItemContainer* control, int fallback);
