// Pictures of every ribbon category in English and French, every state button of the current test in
// place; MORVENA_SHOT_DIR keeps them to compare two builds.
#include "LangIds.h"
#include "app/ui/MainRibbon.h"
#include "controls/html/HtmlResources.h"
#include "core/Localisation.h"

#include "../../controls/Screenshot.h"

#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/ribbon/bar.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <memory>

namespace
{
// A variable that is set but empty counts as unset, so the folder compiled into the test is used
// then too.
wxString BinDir()
{
    const char* env = std::getenv("MORVENA_BIN_DIR");
    return wxString::FromUTF8(env && *env ? env : MORVENA_DEFAULT_BIN_DIR);
}
} // namespace

TEST(RibbonShots, EveryCategoryInBothLanguages)
{
    CResourceFolder::SetDefaultFolder(BinDir() + "/res");
    CAppLanguage language;
    language.SetLocation(BinDir(), "morvena");
    CLangDatabase db{&language};
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ribbon", wxDefaultPosition, wxSize(1280, 200));
    auto ribbon = std::make_unique<CMainRibbon>(frame, db);
    // The language is chosen before its texts are opened, and Build comes after both. The loop
    // below repeats the same pair, then calls Retranslate on the ribbon already built.
    language.SetInterfaceLanguage(1033);
    OpenLanguageDatabase(db);
    ASSERT_TRUE(ribbon->Build());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ribbon->GetBar(), 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    ribbon->ShowExperimentCategories(true);
    // Start, stop, save and cancel are asked for together, so one picture covers them.
    ribbon->SetTestStateButtons({ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO, ID_BT_RIBB_RECORD_PROT,
                                 ID_BT_RIBB_RECORD_NOW, ID_BT_RIBB_STOP_REC, ID_BT_RIBB_SAVE_REC,
                                 ID_BT_RIBB_CANCEL_REC, ID_BT_RIBB_DEL_SRC, ID_BT_RIBB_ANALYSE,
                                 ID_BT_RIBB_STOP_ANALYSE, ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_BEHAVIOR});
    for (const auto& [id, suffix] : {std::pair{1033, "en"}, std::pair{1036, "fr"}})
    {
        language.SetInterfaceLanguage(static_cast<std::uint16_t>(id));
        OpenLanguageDatabase(db);
        for (const bool heatmap : {false, true})
        {
            ribbon->SetResultsHeatmap(heatmap);
            ribbon->Retranslate();
            for (int c = 0; c < CMainRibbon::CAT_COUNT; ++c)
            {
                // The heatmap pass photographs the results category alone, so a language gives
                // CAT_COUNT pictures plus one. Category 0 in English is named ribbon-0-en; the
                // extra picture has -heatmap before the language.
                if (heatmap && c != CMainRibbon::CAT_RESULTS)
                    continue;
                ASSERT_TRUE(ribbon->ActivateCategory(c)) << c;
                frame->Layout();
                SaveScreenshot(frame,
                               wxString::Format("ribbon-%d%s-%s", c, heatmap ? "-heatmap" : "", suffix));
            }
        }
    }
    // The ribbon was made on the frame, so it goes while the frame still exists. The frame is held
    // by a raw pointer and needs its own destruction.
    ribbon.reset();
    testlib::DestroyNow(frame);
}
