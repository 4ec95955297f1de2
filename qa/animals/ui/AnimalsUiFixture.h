#pragma once

#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <wx/window.h>

// The dialogs' texts and pictures from the build, in English unless a test asks otherwise.
class AnimalsUiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
    void TearDown() override { AppCore().m_Language.SetInterfaceLanguage(1033); }

    template <class T> static T* Child(wxWindow* parent, int id)
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, parent));
    }
};
