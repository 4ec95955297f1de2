/*
 * Fills a list or combo from a choice list and reads back the number stored with the selected
 * entry.
 */
#include "controls/FillChoices.h"

#include <wx/ctrlsub.h>
#include <wx/window.h>

#include <cstdint>

void FillChoices(wxItemContainer* control, const tChoiceList& choices)
{
    auto* window = dynamic_cast<wxWindow*>(control);
    if (window != nullptr)
        window->Freeze();
    control->Clear();
    // The number itself is stored in the pointer, so there is nothing to free.
    for (const tChoiceEntry& entry : choices.m_Entries)
        control->Append(entry.m_Text, reinterpret_cast<void*>(static_cast<std::intptr_t>(entry.m_Data)));
    // With five entries, a selection of -1 or 5 selects nothing.
    if (choices.m_Selection >= 0 && choices.m_Selection < int(control->GetCount()))
        control->SetSelection(choices.m_Selection);
    if (window != nullptr)
        window->Thaw();
}

int GetSelectedData(const wxItemContainer* control, int fallback)
{
    const int selection = control->GetSelection();
    if (selection == wxNOT_FOUND)
        return fallback;
    return int(reinterpret_cast<std::intptr_t>(control->GetClientData(unsigned(selection))));
}
