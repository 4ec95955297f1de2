/*
 * Checks that the page listing a protocol's stages and the page showing one stage's name tell
 * their parent window of changes. Both pages work on the same protocol; the host collects the
 * value sent with each message, and the test pumps the event loop before comparing them.
 */
#include "protocol/ui/ViewProtStages.h"

#include "PagesFixture.h"
#include "core/AppCore.h"
#include "testlib/GuiPump.h"

#include "LangIds.h"

#include <wx/frame.h>
#include <wx/listctrl.h>

namespace
{

// A window that keeps what the stage pages tell it.
class StagesHost : public wxFrame
{
public:
    StagesHost() : wxFrame(nullptr, wxID_ANY, "stages")
    {
        Bind(platform::EVT_APP_MESSAGE,
             [this](wxThreadEvent& event)
             {
                 const platform::AppMessage message = platform::GetAppMessage(event);
                 if (message.message == kMsgStagesChanged)
                     m_told.push_back(int(message.wParam));
             });
    }
    std::vector<int> m_told;
};

std::vector<std::vector<wxString>> Rows(const wxListCtrl* list)
{
    std::vector<std::vector<wxString>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
        rows.push_back({list->GetItemText(row, 0), list->GetItemText(row, 1)});
    return rows;
}

void Pump()
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

TEST(StagePages, AddedStagesAreListedAndTold)
{
    CProtocol protocol;
    auto* host = new StagesHost;
    auto* stages = new CViewProtStages(host, protocol);
    EXPECT_EQ(0, stages->GetList()->GetItemCount());
    stages->OnAddStage();
    stages->OnAddStage();
    // A stage's second factor shows in its count; a stage always counts one.
    protocol.m_Stages[1]->m_Factors.push_back(std::make_unique<CFactor>(false));
    // The factor was added to the protocol directly, so the list has to be filled again to count
    // it.
    stages->FillList();
    EXPECT_EQ((std::vector<std::vector<wxString>>{{LangString(IDS_STAGE_DEFAULT), "1"},
                                                  {LangString(IDS_STAGE_NEW), "2"}}),
              Rows(stages->GetList()));
    Pump();
    // Either addition sends 0, whatever the place of the new stage.
    EXPECT_EQ((std::vector<int>{0, 0}), host->m_told);

    // The name page shows the stage's name and tells each change, keeping the stage's own.
    auto* name = new CViewProtStage(host, protocol);
    name->ShowStage(1);
    EXPECT_EQ(LangString(IDS_STAGE_NEW), name->GetNameEdit()->GetValue());
    host->m_told.clear();
    // AppendText sends a text event as typing does. The page tells the host 1 and leaves the name
    // in the protocol unchanged.
    name->GetNameEdit()->AppendText("!");
    Pump();
    EXPECT_EQ((std::vector<int>{1}), host->m_told);
    EXPECT_EQ(LangString(IDS_STAGE_NEW), protocol.m_Stages[1]->m_Name);
    // The protocol has two stages, so index 7 finds none and the field is emptied.
    name->ShowStage(7);
    EXPECT_TRUE(name->GetNameEdit()->GetValue().empty());
    testlib::DestroyNow(host);
    Pump();
}

} // namespace
