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
