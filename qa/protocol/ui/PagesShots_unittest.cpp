// Screenshots of the editor's pages and their dialogs, in the language MORVENA_SHOT_LANGUAGE
// names, for looking at.
#include "PagesFixture.h"
#include "controls/Screenshot.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "protocol/ui/DlgBehavior.h"
#include "protocol/ui/DlgEvent.h"
#include "protocol/ui/DlgNameTestAuto.h"
#include "protocol/ui/ViewEvent.h"
#include "results/ResultTypes.h"
#include "testlib/GuiPump.h"

namespace
{

// The predicate is constantly false, so the pump runs for its whole 300 ms. That gives pending
// layout and paint events their turn before a picture is taken; a screenshot straight after a page
// change could show the window half drawn.
void Settle()
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
}

// Wraps the editor fixture in a language switch: the language is chosen before the base class sets
// up and put back after it has torn down, so the windows live entirely within one language.
class PagesShots : public EditorPages
{
protected:
    void SetUp() override
    {
        wxString language;
        // An unset variable, or a value other than exactly "1036", gives 1033. This must come
        // before the base SetUp, so that texts loaded from there on are in the chosen language.
        AppCore().m_Language.SetInterfaceLanguage(
            wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
        EditorPages::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the fixture goes first, then the language returns to 1033, so that
        // a test run later in the same program does not inherit the one chosen here.
        EditorPages::TearDown();
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

TEST_F(PagesShots, PagesAndDialogs)
{
    // The protocol gets one behaviour, one result and one filter, so that the lists in the
    // pictures have a row to show. Its id is kept because the field of tests below and the editor
    // are both tied to it.
    const int id = StoreProtocol("Open field",
                                 [](CProtocol& protocol)
                                 {
                                     protocol.m_InactivityDelay = 2;
                                     protocol.m_Notes = "Mice, 10 minutes.";
                                     auto behavior = std::make_unique<CBehavior>();
                                     behavior->m_Id = 1;
                                     behavior->m_Name = "Grooming";
                                     behavior->m_Key = 'G';
                                     protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
                                     auto result = std::make_unique<CResultProperties>();
                                     result->m_Id = 1;
                                     result->m_Name = "Time in the centre";
                                     result->m_Type = kResultTimeInZoneMeasure;
                                     protocol.m_Results.push_back(std::move(result));
                                     CFilter filter;
                                     filter.m_Id = 1;
                                     filter.m_Name = "Males";
                                     AddFilterCopy(protocol.m_Filters, filter);
                                 });
    AddField(12, "Group", kFieldChoice, kFieldOfTests, id);
    AddField(30, "Strain", kFieldChoice, kFieldOfAnimals, -1);
    auto dialog = OpenEditor(id);
    dialog->SetSize(1100, 700);
    // The page constants are cast to int because the number also goes into the picture's name
    // through %d.
    for (int page :
         {int(CDlgProtocol::kPageParams), int(CDlgProtocol::kPageFlow), int(CDlgProtocol::kPageFields),
          int(CDlgProtocol::kPageBehaviors), int(CDlgProtocol::kPageReports)})
    {
        dialog->ShowPage(page);
        Settle();
        SaveScreenshot(dialog.get(), wxString::Format("pages-page%d", page));
    }
    {
        auto* flow = dynamic_cast<CViewEvent*>(dialog->GetPage(CDlgProtocol::kPageFlow));
        dialog->ShowPage(CDlgProtocol::kPageFlow);
        // The preset puts events and actions in the flow's container. The two loops below search
        // that container, so it has to be loaded before them.
        flow->LoadPreset(CViewEvent::ID_PRESET_CONDITION_AND_DELAY);
        Settle();
        SaveScreenshot(dialog.get(), "pages-flow-preset-33146");
        CUMLEntityContainer* container = flow->GetContainer();
        // The container mixes kinds of entities, so the cast picks out the events. The break ends
        // the loop after the first match: one picture is enough, and a second would go to the same
        // name.
        for (int i = 0; i < container->GetSize(); ++i)
            if (auto* event = dynamic_cast<CUMLEntityEvent*>(container->GetAt(i)))
            {
                CDlgEvent eventDialog;
                eventDialog.SetEntity(event);
                // Show returns at once, unlike a modal call, so the test can go on to fill the
                // dialog and take its picture. The dialog is a local and closes when the break
                // leaves this scope.
                eventDialog.Show(dialog.get(), CDlgEvent::IDD);
                eventDialog.SetValues();
                Settle();
                SaveScreenshot(&eventDialog, "pages-event-dialog");
                break;
            }
        for (int i = 0; i < container->GetSize(); ++i)
            if (auto* action = dynamic_cast<CUMLEntityAction*>(container->GetAt(i)))
            {
                CDlgAction actionDialog;
                actionDialog.SetEntity(action);
                actionDialog.Show(dialog.get(), CDlgAction::IDD);
                actionDialog.SetValues();
                Settle();
                SaveScreenshot(&actionDialog, "pages-action-dialog");
                break;
            }
    }
    {
        // The dialog works on the open editor's own protocol and fields, so it must be gone before
        // the editor; the enclosing block sees to that.
        CDlgNameTestAuto naming(dialog.get(), m_experiment, dialog->GetProtocol(), &dialog->GetFields());
        naming.Show();
        Settle();
        SaveScreenshot(&naming, "pages-naming-rule");
    }
    {
        // Index 0 is the "Grooming" behaviour stored at the start of the test, the protocol's sole
        // one.
        CDlgBehavior behavior(dialog.get(), *GetBehaviorAt(dialog->GetProtocol().m_Behaviors, 0), nullptr,
                              dialog->GetProtocol().m_Behaviors);
        behavior.Show();
        Settle();
        SaveScreenshot(&behavior, "pages-behaviour");
        // A free-standing behaviour with just a name and a position mode, so that the mode can be
        // set for this picture without touching the protocol in the editor.
        CBehavior shown;
        shown.m_Name = "Grooming";
        shown.m_PositionMode = 3;
        CDlgDisplayBehaviorPos positions(dialog.get(), shown);
        positions.Show();
        Settle();
        SaveScreenshot(&positions, "pages-behaviour-positions");
    }
}

} // namespace
