/*
 * Drives in-place edits with simulated keys and focus changes and checks what the owner of the
 * list is told. An ending edit sends wxEVT_LIST_END_LABEL_EDIT, which the owner's handler copies
 * into a record, while a hook on the frame logs the keys that get as far as a dialog would see
 * them. Input arrives through the event loop, so the tests pump events until a condition holds or
 * its time runs out.
 */
#include "controls/InPlaceEdit.h"

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "Typing.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbase.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace
{

// A copy of the event's values, since the event itself is gone once the handler returns.
struct EndedEdit
{
    int id;
    long item;
    int column;
    bool cancelled;
    wxString text;
    bool fromList;
};

// A list window inside its owner, as the editable lists put their edits.
struct InPlaceFixture : testing::Test
{
    InPlaceFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Edit", wxPoint(40, 40), wxSize(320, 200));
        owner = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(320, 200));
        list = new wxPanel(owner, 1254, wxPoint(10, 10), wxSize(200, 120), wxWANTS_CHARS);
        other = new wxButton(owner, wxID_ANY, "Other", wxPoint(220, 10));
        owner->Bind(wxEVT_LIST_END_LABEL_EDIT, &InPlaceFixture::Ended, this);
        frame->Bind(wxEVT_CHAR_HOOK, &InPlaceFixture::Hook, this);
        frame->Show();
        frame->Raise();
        // Simulated keys go to the active window, so typing has to wait for the frame to be
        // activated.
        testlib::PumpUntil([this] { return frame->IsActive(); }, 2s);
    }
    ~InPlaceFixture() override
    {
        // Unbinding comes first: destroying the frame can take the focus from an open edit, and
        // its late event must not reach a fixture that is being torn down.
        owner->Unbind(wxEVT_LIST_END_LABEL_EDIT, &InPlaceFixture::Ended, this);
        frame->Unbind(wxEVT_CHAR_HOOK, &InPlaceFixture::Hook, this);
        testlib::DestroyNow(frame);
    }
    void Ended(wxListEvent& event)
    {
        ended = EndedEdit{event.GetId(),           event.GetIndex(),          event.GetColumn(),
                          event.IsEditCancelled(), event.GetItem().GetText(), event.GetEventObject() == list};
    }
    void Hook(wxKeyEvent& event)
    {
        hooked.push_back(event.GetKeyCode());
        // Skipping lets the key travel on to the focused window; without it the hook would swallow
        // the typing.
        event.Skip();
    }
    // Presses a key that ends the edit and waits for the owner to hear of it.
    void EndWith(int key)
    {
        wxUIActionSimulator().Char(key);
        testlib::PumpUntil([this] { return ended.has_value(); }, 2s);
    }

    wxFrame* frame;
    wxPanel* owner;
    wxPanel* list;
    wxButton* other;
    std::optional<EndedEdit> ended;
    std::vector<int> hooked;
};

TEST_F(InPlaceFixture, ADurationTakesItsUnitsAndSeparatorOnly)
{
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // Capitals become small letters, a point becomes the separator set below, and other characters
    // are dropped: "2x" leaves "2" and "-+a?" leaves nothing.
    const Case cases[] = {
        {"1H30", "1h30"},
        {"2x", "2"},
        {"1.5", "1,5"},
        {"3,25", "3,25"},
        {"1d 2j 3m 4n 5i", "1d 2j 3m 4n 5i"},
        {"DJMNI", "djmni"},
        {"-+a?", ""},
    };
    for (const Case& c : cases)
    {
        auto* edit = new CInPlaceEditDuration(list, 4000, 2, 1, "", wxRect(5, 5, 80, 22));
        // Fixed here, so that "1.5" gives "1,5" whatever separator the edit started with.
        edit->m_cDecimalSeparator = ',';
        TypeKeys(edit, c.typed);
        EXPECT_EQ(edit->GetValue(), c.shown) << c.typed;
        edit->Destroy();
        testlib::PumpUntil([] { return false; }, 20ms);
    }
}

TEST_F(InPlaceFixture, ReturnEndsWithTheTextAndTheDialogNeverSeesIt)
{
    // The weak reference turns null when the window is destroyed, which lets the test see the edit
    // delete itself without touching a dangling pointer.
    wxWeakRef<CInPlaceEditDuration> edit =
        new CInPlaceEditDuration(list, 4000, 3, 2, "1h", wxRect(5, 5, 80, 22));
    testlib::PumpUntil([&] { return wxWindow::FindFocus() == edit; }, 2s);
    testlib::PumpUntil([] { return false; }, 50ms);
    EXPECT_EQ(edit->GetStringSelection(), "1h") << "the whole text is selected to be typed over";
    TypeKeys(edit, "2H30");
    // Forgets the typed keys, so that what the hook logs from here on can only come from Return.
    hooked.clear();
    EndWith(WXK_RETURN);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->id, 1254);
    EXPECT_TRUE(ended->fromList);
    EXPECT_EQ(ended->item, 3);
    EXPECT_EQ(ended->column, 2);
    EXPECT_FALSE(ended->cancelled);
    EXPECT_EQ(ended->text, "2h30");
    EXPECT_TRUE(hooked.empty()) << "Return stays in the edit";
    EXPECT_TRUE(testlib::PumpUntil([&] { return !edit; }, 2s)) << "the edit goes by itself";
    EXPECT_EQ(wxWindow::FindFocus(), list);
}

TEST_F(InPlaceFixture, EscapeEndsWithoutText)
{
    wxWeakRef<CInPlaceEdit> edit = new CInPlaceEdit(list, 4000, 0, 0, "Rat 12", wxRect(5, 5, 80, 22));
    TypeKeys(edit, "Mouse");
    hooked.clear();
    EndWith(WXK_ESCAPE);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->cancelled);
    // Cancelling delivers an empty text, so a handler must look at the cancelled flag before
    // storing it.
    EXPECT_EQ(ended->text, "") << "the list keeps its old value";
    EXPECT_TRUE(hooked.empty()) << "Escape does not close the dialog";
    EXPECT_TRUE(testlib::PumpUntil([&] { return !edit; }, 2s));
}

TEST_F(InPlaceFixture, LosingTheFocusEndsWithTheText)
{
    auto* edit = new CInPlaceEdit(list, 4000, 1, 0, "", wxRect(5, 5, 80, 22));
    TypeKeys(edit, "abc");
    // Moving the focus away accepts the text, unlike Escape.
    other->SetFocus();
    testlib::PumpUntil([this] { return ended.has_value(); }, 2s);
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(ended->cancelled);
    EXPECT_EQ(ended->text, "abc");
}

TEST_F(InPlaceFixture, TheEditWidensUpToTheListsRightEdge)
{
    // The edit starts at 120 with a width of 40; in a client area 200 wide it can grow to 80 and
    // no further.
    auto* edit = new CInPlaceEdit(list, 4000, 1, 3, "", wxRect(120, 5, 40, 22));
    TypeKeys(edit, "ab");
    EXPECT_EQ(edit->GetSize().x, 40) << "short text fits";
    TypeKeys(edit, "cdefghijklmnopqrstuvwxyz");
    // GetRight gives the last column inside the rectangle, so one more is the edge to compare with
    // the width.
    EXPECT_EQ(edit->GetRect().GetRight() + 1, list->GetClientSize().x);
    edit->Destroy();
}

} // namespace
