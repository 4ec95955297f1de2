/*
 * Checks the program's message box: which button id it returns, when an answer is remembered, and
 * how buttons, check box and captions are chosen. ShowMsgBox blocks until the box is answered, so
 * tests arm a DialogDriver first; it waits for the box to appear and then operates it from inside
 * the modal loop. Other tests construct the dialog directly to measure it or read its text.
 * Remembered answers live in the settings section "MsgBox" under the message id, and the fixture
 * empties that section before a test.
 */
#include "controls/MsgBox.h"

#include "DialogDriver.h"
#include "core/AppCore.h"
#include "platform/Settings.h"
#include "platform/ui/WxUiServices.h"

#include "LangIds.h"
#include "Screenshot.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>

#include <map>
#include <vector>

namespace
{
// Default for reading a missing entry; it differs from the button ids, so "nothing stored" can be
// told from a stored answer.
constexpr int kNotStored = -1;

class MsgBoxTest : public testing::Test
{
protected:
    // An answer left by an earlier test or run would keep the box from appearing and the driver
    // from running.
    void SetUp() override { Store().DeleteSection("MsgBox"); }
    // The handler is static and may hold references to a test's local variables, so it must not
    // outlive the test.
    void TearDown() override { CXDialogTemplate::SetHelpHandler(nullptr); }

    static platform::SettingsStore& Store() { return platform::SettingsStore::Get(); }
    // The key is the message id in decimal, which is why other tests can write an entry such as
    // "12" directly.
    static long Stored(int msgId)
    {
        return Store().ReadInt("MsgBox", wxString::Format("%d", msgId), kNotStored);
    }
};

enum class Answer
{
    Yes,
    No,
    Cancel,
    Ok,
    Escape,
};

// One way of answering a box: the expected return value and the expected stored value are
// separate, because an answer can be returned without being remembered.
struct AnswerCase
{
    const char* name;
    int kind;
    unsigned style;
    bool tick;
    Answer answer;
    int expected;
    long stored;
};

TEST_F(MsgBoxTest, AnswersAndWhatIsRemembered)
{
    // A tick alone does not store an answer: Cancel is returned but not kept. Escape on an OK-only
    // box returns IDOK, yet nothing is kept even when ticked, while a ticked click on OK is.
    const AnswerCase cases[] = {
        {"ticked No", 3, MB_YESNO | MB_ICONQUESTION, true, Answer::No, IDNO, IDNO},
        {"unticked Yes", 3, MB_YESNO, false, Answer::Yes, IDYES, kNotStored},
        {"ticked Cancel", 1, MB_YESNOCANCEL, true, Answer::Cancel, IDCANCEL, kNotStored},
        {"ticked Escape on OK-only", 0, MB_OK | MB_ICONINFORMATION, true, Answer::Escape, IDOK, kNotStored},
        {"ticked OK", 0, MB_OK, true, Answer::Ok, IDOK, IDOK},
        {"Escape with Cancel", 2, MB_YESNOCANCEL, false, Answer::Escape, IDCANCEL, kNotStored},
        {"no check box, negative kind", -1, MB_YESNO, false, Answer::Yes, IDYES, kNotStored},
    };
    int msgId = 0;
    for (const AnswerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new id for each case, since an answer stored by one case would otherwise answer the
        // next without a box.
        ++msgId;
        bool sawCheckBox = false;
        // Armed before ShowMsgBox, which does not return until this action has closed the box.
        DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                            [&]
                            {
                                CXDialogTemplate* box = FindShown<CXDialogTemplate>();
                                sawCheckBox = box->GetCheckBox() != nullptr;
                                // Ticked before the answer is given, because the click closes the
                                // box.
                                if (c.tick)
                                    SetTicked(box->GetCheckBox(), true);
                                switch (c.answer)
                                {
                                case Answer::Yes:
                                    Click(box->FindWindow(IDYES));
                                    break;
                                case Answer::No:
                                    Click(box->FindWindow(IDNO));
                                    break;
                                case Answer::Cancel:
                                    Click(box->FindWindow(IDCANCEL));
                                    break;
                                case Answer::Ok:
                                    Click(box->FindWindow(IDOK));
                                    break;
                                case Answer::Escape:
                                    PressKey(box, WXK_ESCAPE);
                                    break;
                                }
                            });
        EXPECT_EQ(ShowMsgBox(nullptr, msgId, c.kind, "Delete the test?", "Morvena", c.style), c.expected);
        EXPECT_TRUE(driver.Ran());
        // For the kinds in this table the sign decides: 0 and above have the check box, -1 has
        // none.
        EXPECT_EQ(sawCheckBox, c.kind >= 0);
        EXPECT_EQ(Stored(msgId), c.stored);
    }
}

// A stored answer is returned without showing anything, and neither a negative kind nor the style
// prevents it: IDOK comes back although a Yes/No/Cancel box has no OK button.
TEST_F(MsgBoxTest, RememberedAnswerComesBackWithoutTheBox)
{
    struct
    {
        const char* name;
        long stored;
        int kind;
        int expected;
    } const cases[] = {
        {"kept No", IDNO, 2, IDNO},
        {"kept Yes, negative kind", IDYES, -1, IDYES},
        {"kept OK", IDOK, 0, IDOK},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Store().WriteInt("MsgBox", "12", c.stored);
        bool shown = false;
        DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                            [&]
                            {
                                shown = true;
                                // Runs only if a box appears after all; cancelling it lets the
                                // test fail instead of blocking in the modal loop.
                                FindShown<CXDialogTemplate>()->OnCancelCommand();
                            });
        EXPECT_EQ(ShowMsgBox(nullptr, 12, c.kind, "any text", "any caption", MB_YESNOCANCEL), c.expected);
        EXPECT_FALSE(shown);
    }
}

TEST_F(MsgBoxTest, DamagedRememberedValueAsksAgain)
{
    // 300 is no button's id, so the box must be shown and its own answer returned.
    Store().WriteInt("MsgBox", "4", 300);
    DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                        [] { Click(FindShown<CXDialogTemplate>()->FindWindow(IDYES)); });
    EXPECT_EQ(ShowMsgBox(nullptr, 4, 1, "Continue?", "Morvena", MB_YESNOCANCEL), IDYES);
    EXPECT_TRUE(driver.Ran());
}

// What a kind should produce; the text numbers are ids to look up with LangString.
struct KindCase
{
    int kind;
    int checkText;           // 0: no check box
    std::vector<int> greyed; // while ticked
    int extraButton;         // 0: none
    int extraText;
};

TEST_F(MsgBoxTest, KindsChooseCheckBoxButtonsAndWhatTickingGreys)
{
    const KindCase cases[] = {
        {0, 315, {}, 0, 0},         {1, 316, {IDYES}, 0, 0},     {2, 316, {IDYES, IDCANCEL}, 0, 0},
        {3, 316, {IDNO}, 0, 0},     {4, 316, {IDCANCEL}, 0, 0},  {5, 316, {IDNO, IDCANCEL}, 0, 0},
        {6, 0, {}, IDNOTOALL, 317}, {7, 0, {}, IDYESTOALL, 318}, {9, 0, {}, 0, 0},
    };
    for (const KindCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        std::map<int, bool> enabledTicked, enabledUnticked;
        std::vector<int> order;
        wxString checkText, extraText;
        DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                            [&]
                            {
                                CXDialogTemplate* box = FindShown<CXDialogTemplate>();
                                // GetButtons gives the buttons in their order in the box, which is
                                // compared below.
                                for (wxButton* button : box->GetButtons())
                                    order.push_back(button->GetId());
                                if (c.extraButton != 0)
                                    extraText = box->FindWindow(c.extraButton)->GetLabel();
                                if (wxCheckBox* check = box->GetCheckBox())
                                {
                                    checkText = check->GetLabel();
                                    SetTicked(check, true);
                                    // The states are read once ticked and once unticked, to show
                                    // that greying is undone when the tick is removed. With kind
                                    // 2, ticking leaves only No enabled.
                                    for (int id : {IDYES, IDNO, IDCANCEL})
                                        enabledTicked[id] = box->FindWindow(id)->IsEnabled();
                                    SetTicked(check, false);
                                    for (int id : {IDYES, IDNO, IDCANCEL})
                                        enabledUnticked[id] = box->FindWindow(id)->IsEnabled();
                                }
                                box->OnCancelCommand();
                            });
        // One id can serve all kinds because the box is cancelled with the tick removed, so no
        // answer is stored that would suppress the next box.
        EXPECT_EQ(ShowMsgBox(nullptr, 30, c.kind, "Save the changes?", "Morvena", MB_YESNOCANCEL), IDCANCEL);
        ASSERT_TRUE(driver.Ran());
        if (c.checkText != 0)
        {
            EXPECT_EQ(checkText, LangString(c.checkText));
            for (int id : {IDYES, IDNO, IDCANCEL})
            {
                // Buttons that the table does not list for this kind must stay enabled while
                // ticked.
                const bool greyed = std::find(c.greyed.begin(), c.greyed.end(), id) != c.greyed.end();
                EXPECT_EQ(enabledTicked[id], !greyed) << "button " << id;
                EXPECT_TRUE(enabledUnticked[id]) << "button " << id;
            }
        }
        else
        {
            EXPECT_TRUE(checkText.empty());
        }
        // The extra button follows the one it extends: kind 7 gives Yes, Yes to all, No, Cancel,
        // and kind 6 gives Yes, No, No to all, Cancel.
        std::vector<int> expectedOrder = {IDYES, IDNO, IDCANCEL};
        if (c.extraButton == IDYESTOALL)
            expectedOrder.insert(expectedOrder.begin() + 1, IDYESTOALL);
        if (c.extraButton == IDNOTOALL)
            expectedOrder.insert(expectedOrder.begin() + 2, IDNOTOALL);
        EXPECT_EQ(order, expectedOrder);
        if (c.extraButton != 0)
        {
            EXPECT_EQ(extraText, LangString(c.extraText));
        }
    }
}

TEST_F(MsgBoxTest, HelpOpensItsTopicAndLeavesTheBoxOpen)
{
    std::vector<int> topics;
    // Only records the topic instead of opening help. The lambda refers to a local vector, so
    // TearDown has to remove it.
    CXDialogTemplate::SetHelpHandler([&](int helpId) { topics.push_back(helpId); });
    bool stillShown = false;
    DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                        [&]
                        {
                            CXDialogTemplate* box = FindShown<CXDialogTemplate>();
                            Click(box->FindWindow(IDMSGHELP));
                            // Read after the help click and before No, to show that help did not
                            // end the modal loop.
                            stillShown = box->IsShown() && box->IsModal();
                            Click(box->FindWindow(IDNO));
                        });
    // The last argument is the help topic that the handler must receive.
    EXPECT_EQ(ShowMsgBox(nullptr, 5, 3, "Overwrite?", "Morvena", MB_YESNO | MB_HELP, 4711), IDNO);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(topics, std::vector<int>{4711});
}

// Fixed captions for a Yes/No box, so that its text and width do not depend on the interface
// language.
tMsgBoxParams Captions(const wxString& checkText)
{
    tMsgBoxParams params;
    params.m_bUseCaptions = true;
    params.m_Captions[MSG_CAPTION_YES] = "Yes";
    params.m_Captions[MSG_CAPTION_NO] = "No";
    params.m_Captions[MSG_CAPTION_DONT_TELL] = checkText;
    return params;
}

TEST_F(MsgBoxTest, ControlCCopiesTitleTextAndCaptions)
{
    // The ampersand marks the shortcut letter in the check box label; the copied text is expected
    // without it.
    CXDialogTemplate box(nullptr, "Delete the test.", "Question", MB_YESNO | 0x22020000,
                         Captions("Do not &ask again."));
    const wxString dashes(wxT('-'), 27);
    // Title, text and captions stand between rows of 27 dashes. The captions share one line, each
    // followed by three spaces, with the check box text last.
    const wxString expected = dashes + "\r\nQuestion\r\n" + dashes + "\r\nDelete the test.\r\n" + dashes +
                              "\r\nYes   No   Do not ask again.   \r\n" + dashes + "\r\n";
    EXPECT_EQ(box.GetClipboardText(), expected);

    // The text can be read from a hidden box, but the key press needs a shown one. Show does not
    // block as a modal call would, so no driver is needed.
    box.Show();
    PressKey(&box, 'C', true);
    wxString pasted;
    // If the clipboard cannot be opened or holds no text, the string stays empty and the
    // comparison below fails.
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            pasted = data.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(pasted, expected);
    box.Hide();
}

TEST_F(MsgBoxTest, LongCheckBoxTextWidensTheBox)
{
    CXDialogTemplate narrow(nullptr, "Short.", "Morvena", MB_YESNO | 0x22010000,
                            Captions("Do not ask again."));
    CXDialogTemplate wide(
        nullptr, "Short.", "Morvena", MB_YESNO | 0x22010000,
        Captions("Do not ask this again, not today, not tomorrow, not ever, whatever happens."));
    // The two boxes differ only in the check box text, so the extra width must come from it.
    EXPECT_GT(wide.GetClientSize().x, narrow.GetClientSize().x);
    EXPECT_LE(wide.GetCheckBox()->GetRect().GetRight(), wide.GetClientSize().x);
    // Lying inside the box is not enough: a control narrower than its best size would cut its
    // label.
    EXPECT_GE(wide.GetCheckBox()->GetSize().x, wide.GetCheckBox()->GetBestSize().x);
}

TEST_F(MsgBoxTest, DefaultButtonFollowsTheStyleAndFallsBackToTheFirst)
{
    // The third default button exists with Yes, No and Cancel, where it selects Cancel. A Yes/No
    // box has no third button, so the first, Yes, becomes the default.
    struct
    {
        unsigned style;
        int expected;
    } const cases[] = {
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
    };
    for (const auto& c : cases)
    {
        // Constructing the dialog is enough to settle the default button; it is not shown.
        CXDialogTemplate box(nullptr, "Text", "Caption", c.style | MB_NORESOURCE, tMsgBoxParams());
        EXPECT_EQ(box.GetDefaultButtonId(), c.expected) << std::hex << c.style;
    }
}

TEST_F(MsgBoxTest, CaptionsFollowTheInterfaceLanguage)
{
    struct Case
    {
        int language;
        std::vector<const char*> captions;
        const char* check;
        const char* shot;
    };
    // 1033 comes last, so the loop leaves the process in that language.
    const Case cases[] = {
        {1036, {"Oui", "Non", "Annuler"}, "Ne plus demander.", "msgbox-fr"},
        {1033, {"Yes", "No", "Cancel"}, "Do not ask again.", "msgbox-en"},
    };
    for (const Case& c : cases)
    {
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        std::vector<wxString> captions;
        wxString check;
        DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                            [&]
                            {
                                CXDialogTemplate* box = FindShown<CXDialogTemplate>();
                                for (wxButton* button : box->GetButtons())
                                    captions.push_back(button->GetLabel());
                                check = box->GetCheckBox()->GetLabel();
                                SaveScreenshot(box, c.shot);
                                Click(box->FindWindow(IDNO));
                            });
        // The message is formatted after the switch, so it follows the language too. Kind 1
        // provides the check box read above; it stays unticked, so id 40 is not remembered and the
        // second language gets its box.
        EXPECT_EQ(ShowMsgBox(nullptr, 40, 1, FormatLang(1207, wxString("Essai 3")), "Morvena",
                             MB_YESNOCANCEL | MB_ICONQUESTION),
                  IDNO);
        ASSERT_TRUE(driver.Ran());
        // Checked before the loop, which indexes both lists by the same position.
        ASSERT_EQ(captions.size(), c.captions.size());
        for (std::size_t i = 0; i < captions.size(); ++i)
            EXPECT_EQ(captions[i], wxString::FromUTF8(c.captions[i])) << c.language;
        EXPECT_EQ(check, wxString::FromUTF8(c.check));
    }
}

TEST_F(MsgBoxTest, PlatformBoxesAreTheProgramsOwn)
{
    auto services = std::make_unique<platform::WxUiServices>();
    // The boxes must be installed before the services are moved into the platform layer, as the
    // pointer is empty after that.
    InstallMessageBoxes(*services);
    auto previous = platform::SetUiServices(std::move(services));
    // Prepares the answer for the second half, where message 21 must not show a box.
    Store().WriteInt("MsgBox", "21", IDYES);

    // -1 means the driver never ran, 0 a box without a check box and 1 a box with one.
    int shownStyle = -1;
    DialogDriver driver([] { return FindShown<CXDialogTemplate>() != nullptr; },
                        [&]
                        {
                            CXDialogTemplate* box = FindShown<CXDialogTemplate>();
                            shownStyle = box->GetCheckBox() == nullptr ? 0 : 1;
                            Click(box->FindWindow(IDNO));
                        });
    // A plain box has no message id, so there is nothing to remember its answer under.
    EXPECT_EQ(platform::Ui().MessageBox("Replace the file?", "Morvena", MB_YESNO | MB_ICONWARNING), IDNO);
    EXPECT_TRUE(driver.Ran());
    EXPECT_EQ(shownStyle, 0) << "a plain box has no check box";
    // The remembered answer comes back through the same services without a box.
    bool shown = false;
    // Stands by for message 21: a box appearing here would be cancelled and noted rather than
    // block the test.
    DialogDriver none([] { return FindShown<CXDialogTemplate>() != nullptr; },
                      [&]
                      {
                          shown = true;
                          FindShown<CXDialogTemplate>()->OnCancelCommand();
                      });
    EXPECT_EQ(platform::Ui().ShowMsgBox(21, 1, "Again?", "Morvena", MB_YESNOCANCEL), IDYES);
    EXPECT_FALSE(shown);
    // Puts the earlier services back for the tests that follow in this process.
    platform::SetUiServices(std::move(previous));
}

} // namespace

// The working copy's messages name long paths: in both languages the box stays on the screen with
// its whole text, and its buttons inside it.
TEST(MsgBoxShots, WorkingCopyMessagesFitWithLongPaths)
{
    // Spaces, a comma and several folders make the path long and give the text uneven places to
    // wrap.
    const wxString experiment = "/home/lab/experiments/2026/open field, cohort B/Mice open field.mvdb";
    const wxString copy = experiment + "~";
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // Built inside the language loop, because FormatLang uses the language set at the time of
        // the call.
        const struct
        {
            const char* name;
            wxString text;
        } texts[] = {
            {"recover",
             FormatLang(IDS_MSG_NOT_PROPERLY_SAVED_OF, experiment, copy, 2048.0, "28/12/2026 11:52")},
            {"elsewhere", FormatLang(IDS_MSG_EXPERIMENT_OPEN_ELSEWHERE, experiment, copy)},
            {"earlier",
             FormatLang(IDS_MSG_EARLIER_WORKING_COPY_UNCLEAR, "/home/lab/Mice.mvd~",
                        "\"/home/lab/Mice.mvdb\"\n\"/home/lab/Mice.mvdz\"\n", "/home/lab/Mice.mvdb")},
        };
        for (const auto& t : texts)
        {
            SCOPED_TRACE(testing::Message() << language << " " << t.name);
            CXDialogTemplate box(nullptr, t.text, LangString(IDS_CONFIRMATION),
                                 MB_YESNOCANCEL | MB_ICONWARNING, tMsgBoxParams());
            // Shown without a modal loop; the yield lets pending layout and paint events run
            // before the sizes are read.
            box.Show();
            wxYield();
            EXPECT_LE(box.GetSize().x, wxGetDisplaySize().x);
            EXPECT_LE(box.GetSize().y, wxGetDisplaySize().y);
            // Long captions could push the last button out, so the right edge of each is compared
            // with the client width.
            for (wxButton* button : box.GetButtons())
                EXPECT_LE(button->GetRect().GetRight(), box.GetClientSize().x);
            // Compares just the first line of the message, since the text may contain line breaks.
            // A message without one is compared whole.
            EXPECT_TRUE(box.GetClipboardText().Contains(t.text.BeforeFirst('\n'))) << box.GetClipboardText();
            SaveScreenshot(
                &box, wxString::Format("msgbox-workingcopy-%s-%s", t.name, language == 1033 ? "en" : "fr"));
            box.Hide();
        }
    }
    // The loop ends with 1036, so the language is set back to 1033 for later tests.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}
