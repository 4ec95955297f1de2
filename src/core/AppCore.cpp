/*
 * Holds the program's single shared CAppCore and shortcuts that look up texts in its language
 * database.
 */
#include "core/AppCore.h"

CAppCore& AppCore()
{
    static CAppCore core;
    return core;
}

wxString LangString(int id)
{
    return GetLangString(AppCore().m_LangDb, id);
}

wxString FilterWildcard(int textId)
{
    wxString filter = LangString(textId);
    while (filter.EndsWith("|"))
        filter.RemoveLast();
    return filter;
}
