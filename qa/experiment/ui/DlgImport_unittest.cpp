// The import dialog as the user drives it: a file chosen, its items listed, a root ticked, the
// import run, and the refusal of a file that is not an experiment.
#include "experiment/ui/DlgImport.h"

#include "ExperimentFileTest.h"

#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "LangIds.h"
#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/button.h>

#include <fstream>

namespace
{

// The base class opens open.mvdb as the target; a second file, m_other, is the source of the
// import.
class ImportDialog : public ExperimentFileTest
{
protected:
    ImportDialog() : ExperimentFileTest("open.mvdb") {}
    void SetUp() override
    {
        ExperimentFileTest::SetUp();
        wxString language;
        // Setting the variable to 1036 runs these tests in French, and Suffix() then names the
        // screenshot accordingly.
        if (wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036")
            AppCore().m_Language.SetInterfaceLanguage(1036);
        // The source shares the name "Open field" with the target on purpose, to show what an
        // import does with a namesake.
        RunSql(m_other.Path(),
               {"insert into Protocols(Id, Name) values (1, 'Open field'), (2, 'Elevated plus maze')",
                "insert into Fields(Id, Name, Category, Type) values (10, 'Strain', 0, 0)",
                "insert into Animals(Id, Name) values (5, 'A1'), (6, 'A2')"});
        Open({"insert into Protocols(Id, Name) values (1, 'Open field')"});
    }
    // The texts of a root's direct children in display order, with " [x]" after the ticked ones.
    // The cookie holds the position of the walk, so GetFirstChild() has to fill it before
    // GetNextChild() can use it.
    std::vector<wxString> Children(CDlgImport& dialog, CDlgImport::Root root)
    {
        std::vector<wxString> texts;
        wxTreeItemIdValue cookie;
        wxTreeCtrl* tree = dialog.GetTree();
        for (wxTreeItemId child = tree->GetFirstChild(dialog.GetRoot(root), cookie); child.IsOk();
             child = tree->GetNextChild(dialog.GetRoot(root), cookie))
            texts.push_back(tree->GetItemText(child) + (dialog.IsChecked(child) ? " [x]" : ""));
        return texts;
    }
    wxString Suffix() const { return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en"; }

    testlib::TempExperiment m_other{"other.mvdb"};
};

TEST_F(ImportDialog, TickingARootImportsItsItemsAndClosesTheDialog)
{
    CDlgImport dialog(nullptr, m_experiment, nullptr);
    dialog.Show();
    // Until a file is loaded there is nothing to tick, so both the tree and OK are disabled.
    EXPECT_FALSE(dialog.GetButton(IDOK)->IsEnabled());
    EXPECT_FALSE(dialog.GetTree()->IsEnabled());
    ASSERT_TRUE(dialog.LoadFile(m_other.Path()));
    // Sorted by name, not by id: "Elevated plus maze" has id 2 and still comes first.
    EXPECT_EQ((std::vector<wxString>{"Elevated plus maze", "Open field"}),
              Children(dialog, CDlgImport::ROOT_PROTOCOLS));
    EXPECT_EQ((std::vector<wxString>{"A1", "A2"}), Children(dialog, CDlgImport::ROOT_ANIMALS));

    // Toggling a root passes its tick on to its children, and the first tick enables OK.
    dialog.ToggleItem(dialog.GetRoot(CDlgImport::ROOT_PROTOCOLS));
    EXPECT_EQ((std::vector<wxString>{"Elevated plus maze [x]", "Open field [x]"}),
              Children(dialog, CDlgImport::ROOT_PROTOCOLS));
    EXPECT_TRUE(dialog.GetButton(IDOK)->IsEnabled());
    // A child ticked alone ticks its root; unticked again, the root follows.
    wxTreeItemIdValue cookie;
    const wxTreeItemId first =
        dialog.GetTree()->GetFirstChild(dialog.GetRoot(CDlgImport::ROOT_ANIMALS), cookie);
    dialog.ToggleItem(first);
    EXPECT_TRUE(dialog.IsChecked(dialog.GetRoot(CDlgImport::ROOT_ANIMALS)));
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    SaveScreenshot(&dialog, "import-dialog-" + Suffix());

    ASSERT_TRUE(dialog.Import());
    // One protocol of its own plus two imported: the second "Open field" is added beside the
    // first, not merged with it.
    EXPECT_EQ(3u, m_experiment.Protocols().size());
    // Only A1 was ticked. The tick that its root took on does not bring in A2.
    EXPECT_EQ(1u, m_experiment.Animals().size());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    // Two protocols and one animal make 3; the field Strain was never ticked and is not counted.
    EXPECT_EQ(FormatLang(IDS_ITEM_S_IMPORTED, 3), m_ui.Boxes()[0].text);
}

TEST_F(ImportDialog, AFileThatIsNoExperimentIsRefusedWithItsReason)
{
    testlib::TempDir dir;
    const wxString path = dir.FileW("notes.mvdb");
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before LoadFile() reads it.
    std::ofstream(path.utf8_string()) << "plain text";
    CDlgImport dialog(nullptr, m_experiment, nullptr);
    dialog.Show();
    EXPECT_FALSE(dialog.LoadFile(path));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains(path)) << m_ui.Boxes()[0].text;
    // A refused file leaves the dialog as it was before: no items and a disabled tree.
    EXPECT_TRUE(Children(dialog, CDlgImport::ROOT_PROTOCOLS).empty());
    EXPECT_FALSE(dialog.GetTree()->IsEnabled());
    // The open experiment itself is not another file.
    m_ui.Clear();
    EXPECT_FALSE(dialog.LoadFile(m_file.Path()));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_PLEASE_SELECT_AN_OTHER_FILE), m_ui.Boxes()[0].text);
}

} // namespace
