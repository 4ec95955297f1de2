#pragma once

#include "core/AppSettings.h"
#include "core/Localisation.h"

// The language, texts and settings every subsystem reaches, model code included. The
// application object exposes them as its members; they live here so that code without a
// window can use them.
struct CAppCore
{
    CAppLanguage m_Language;
    CLangDatabase m_LangDb{&m_Language};
    CAppSettings m_Settings;
};

CAppCore& AppCore();

// Text N of the interface language.
wxString LangString(int id);
// A file filter text of the language ("name|*.ext||") as the file dialogs' wildcard, without the
// closing bars.
wxString FilterWildcard(int textId);

// Text N used as a format, checked against the arguments.
template <class... A> wxString FormatLang(int id, const A&... args)
{
    return FormatLangString(AppCore().m_LangDb, id, args...);
}
