#pragma once

#include <wx/string.h>

#include <vector>

// The entries of a drop-down list and the one to select (-1 when empty).
struct tChoiceEntry
{
    wxString m_Text;
    int m_Data = 0;
};
struct tChoiceList
{
    std::vector<tChoiceEntry> m_Entries;
    int m_Selection = -1;
};
