/*
 * Drives number and text edits with simulated keys, setters and a paste, then compares the text
 * shown, the value read back and the number of beeps. The fixture builds a real frame with one
 * counting edit, and the tests either reuse that edit or add short-lived ones to the same frame.
 * The modes are public fields of the edit, so each test sets them first and enters text
 * afterwards. The last test does the same for a time edit, whose text keeps a fixed mask.
 */
#include "controls/MyEdit.h"
#include "controls/MyTimeEdit.h"

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "Typing.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <climits>
#include <functional>

namespace
{

// Counts the refusals the user would hear.
class CountingEdit : public CMyEdit
{
public:
    using CMyEdit::CMyEdit;
    // Counts up over the life of the edit and is not reset, so a test with several refusals on one
    // edit has to expect the running total.
    int m_nBeeps = 0;

protected:
    void Beep() override { ++m_nBeeps; }
};

struct EditFixture : testing::Test
{
    EditFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Edits", wxPoint(40, 40), wxSize(360, 120)))
    {
        // The frame is the parent and deletes the edit with itself, so the destructor destroys
        // only the frame.
        edit = new CountingEdit(frame, 1001);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(edit, 0, wxEXPAND | wxALL, 10);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Raise();
        testlib::PumpUntil([&] { return edit->IsShownOnScreen(); });
    }
    ~EditFixture() override { testlib::DestroyNow(frame); }

    wxFrame* frame;
    CountingEdit* edit;
};

// The start text goes in without typing, the keys are typed after it, and the last two fields are
// the expected text and refusal count.
struct TypingCase
{
    const char* name;
    std::function<void(CMyEdit&)> setUp;
    const char* start;
    const char* keys;
    const char* shown;
    int beeps;
};

TEST_F(EditFixture, TypedKeysPassTheFilterOfEachMode)
{
    // The separator is captured by value, because the returned function runs long after this call
    // has ended.
    const auto separator = [](wxUniChar sep) { return [sep](CMyEdit& e) { e.m_cDecimalSeparator = sep; }; };
    const TypingCase cases[] = {
        {"point typed under a comma locale", separator(','), "", "1.5", "1,5", 0},
        {"second separator ignored silently", separator(','), "", "1,5.2,", "1,52", 0},
        {"comma typed under a point locale", separator('.'), "", "2,25", "2.25", 0},
        {"separator in an integers-only field", [](CMyEdit& e) { e.m_bIntegersOnly = true; }, "", "1.5", "15",
         1},
        {"digit that leaves the range",
         [](CMyEdit& e)
         {
             // Typing 0 after 50 would make 500, above the maximum of 100, so the text becomes the
             // maximum itself and one beep is counted.
             e.m_bRange = true;
             e.m_nMax = 100;
         },
         "50", "0", "100", 1},
        {"minus refused", nullptr, "", "-5", "5", 1},
        {"minus allowed at the start", [](CMyEdit& e) { e.m_bAllowNegative = true; }, "", "-5-", "-5", 0},
        {"letters and signs dropped in a number", nullptr, "", "4a2 ", "42", 0},
        {"expression text", [](CMyEdit& e) { e.m_bTextMode = true; }, "", "a+B*2!_", "a+B*2_", 1},
        {"file name",
         [](CMyEdit& e)
         {
             e.m_bTextMode = true;
             e.m_bFileNameChars = true;
         },
         "", "rat:1?.avi", "rat1.avi", 2},
    };
    for (const TypingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new edit for each case keeps modes and beeps from leaking into the next one. It lives
        // on the stack, so it leaves the frame at the end of the iteration.
        CountingEdit fresh(frame, wxID_ANY);
        // No sizer places this edit, so it borrows the rectangle of the fixture's edit.
        fresh.SetSize(edit->GetRect());
        if (c.setUp)
            c.setUp(fresh);
        fresh.ChangeValue(c.start);
        fresh.SetInsertionPointEnd();
        TypeKeys(&fresh, c.keys);
        EXPECT_EQ(fresh.GetText(), c.shown);
        EXPECT_EQ(fresh.m_nBeeps, c.beeps);
        // The caret is checked for the cases without a set-up function and for the one where the
        // text is replaced by the maximum, since replacing text could leave the caret at the
        // start.
        if (c.setUp == nullptr || wxString(c.name).StartsWith("digit"))
        {
            EXPECT_EQ(fresh.GetInsertionPoint(), fresh.GetLastPosition()) << "caret at the end";
        }
    }
}

TEST_F(EditFixture, MinusOnlyAtTheStartAndBackspaceKeepsTheRange)
{
    edit->m_bAllowNegative = true;
    edit->ChangeValue("5");
    edit->SetInsertionPointEnd();
    TypeKeys(edit, "-");
    EXPECT_EQ(edit->GetText(), "5") << "a minus after the first character is ignored";
    EXPECT_EQ(edit->m_nBeeps, 0);
    // With the caret in front of the 5, the key that was ignored a moment ago is accepted.
    TypeKey(edit, WXK_HOME);
    TypeKeys(edit, "-");
    EXPECT_EQ(edit->GetText(), "-5");

    edit->m_bAllowNegative = false;
    edit->m_bRange = true;
    edit->m_nMin = 10;
    edit->m_nMax = 100;
    edit->ChangeValue("12");
    edit->SetInsertionPointEnd();
    // Deleting the 2 leaves 1, below the minimum of 10, so the minimum replaces the text and the
    // caret goes behind it.
    TypeKey(edit, WXK_BACK);
    EXPECT_EQ(edit->GetText(), "10") << "1 would leave the range";
    EXPECT_EQ(edit->m_nBeeps, 1);
    EXPECT_EQ(edit->GetInsertionPoint(), edit->GetLastPosition());
}

// The offset is added for display and taken off on reading: with offset 1 a value of 0 shows as 1,
// and an empty field with offset 3 reads as 0 - 3 = -3. Reading as an integer drops the fraction
// towards zero and stops at INT_MAX.
TEST_F(EditFixture, ValuesWithOffsetZeroAndNegatives)
{
    struct Case
    {
        const char* name;
        int offset;
        bool showZero;
        bool allowNegative;
        std::function<void(CMyEdit&)> set;
        const char* shown;
        int value;
    };
    const Case cases[] = {
        {"offset shows one-based", 1, false, false, [](CMyEdit& e) { e.SetIntValue(0); }, "1", 0},
        {"zero hidden", 0, false, false, [](CMyEdit& e) { e.SetIntValue(0); }, "", 0},
        {"zero shown", 0, true, false, [](CMyEdit& e) { e.SetIntValue(0); }, "0", 0},
        {"empty field with offset", 3, false, false, [](CMyEdit& e) { e.ChangeValue(""); }, "", -3},
        {"negative refused", 0, true, false, [](CMyEdit& e) { e.SetDouble(-2.5, "%.1f"); }, "0", 0},
        {"negative allowed", 0, false, true, [](CMyEdit& e) { e.SetDouble(-2.5, "%.1f"); }, "-2,5", -2},
        {"beyond int32", 0, false, false, [](CMyEdit& e) { e.ChangeValue("99999999999"); }, "99999999999",
         INT_MAX},
        {"read as far as it goes", 0, false, false, [](CMyEdit& e) { e.ChangeValue("12,7"); }, "12,7", 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyEdit e(frame, wxID_ANY);
        e.m_cDecimalSeparator = ',';
        // Offset, zero and sign settings go in before the value, because the setters use them to
        // form the text.
        e.m_nOffset = c.offset;
        e.m_bShowZero = c.showZero;
        e.m_bAllowNegative = c.allowNegative;
        c.set(e);
        EXPECT_EQ(e.GetText(), c.shown);
        EXPECT_EQ(e.GetIntValue(), c.value);
    }
    CMyEdit e(frame, wxID_ANY);
    e.m_cDecimalSeparator = ',';
    e.SetDouble(1.25, "%.2f");
    EXPECT_EQ(e.GetText(), "1,25");
    EXPECT_DOUBLE_EQ(e.GetDouble(), 1.25);
}

TEST_F(EditFixture, DurationMaximumBringsALargerValueDown)
{
    // The argument picks a unit: 1 sets a maximum of 60000 and 0 one of 1000. The 90000 already in
    // the field is cut at once, with a beep, not at the next key.
    edit->SetIntValue(90000);
    edit->SetDurationMax(1);
    EXPECT_EQ(edit->GetText(), "60000");
    EXPECT_EQ(edit->m_nBeeps, 1);
    edit->SetDurationMax(7);
    EXPECT_EQ(edit->m_nMax, 60000) << "an unknown unit keeps the maximum";
    edit->SetDurationMax(0);
    EXPECT_EQ(edit->GetText(), "1000");
}

TEST_F(EditFixture, PastedTextPassesTheSameFilterAndRange)
{
    struct Case
    {
        const char* name;
        bool integersOnly;
        int max;
        const char* shown;
    };
    const Case cases[] = {
        {"letters dropped, separator kept", false, INT_MAX, "12,3"},
        {"integers only", true, INT_MAX, "123"},
        {"range", true, 50, "50"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One edit serves all the cases, so every setting is written again each time. INT_MAX
        // stands for no range here and switches the check off.
        edit->m_cDecimalSeparator = ',';
        edit->m_bIntegersOnly = c.integersOnly;
        edit->m_bRange = c.max != INT_MAX;
        edit->m_nMax = c.max;
        edit->ChangeValue("");
        {
            // The lock ends with this block, so the clipboard is closed again before the edit has
            // to open it for the paste. The clipboard takes ownership of the data object.
            wxClipboardLocker lock;
            ASSERT_TRUE(!!lock);
            wxTheClipboard->SetData(new wxTextDataObject("12a,3"));
        }
        edit->SetFocus();
        edit->Paste();
        // The wait relies on the field having been emptied above; text left from the previous case
        // would end it at once.
        testlib::PumpUntil([&] { return !edit->GetText().empty(); }, std::chrono::seconds(2));
        EXPECT_EQ(edit->GetText(), c.shown);
    }
}

// The dialogs' whole-number edits come from one function, each call with its own bounds and zero:
// every one of them must reach the edit, whatever the others.
TEST_F(EditFixture, RangeEditsTakeTheirBoundsAndZero)
{
    struct Case
    {
        int min, max;
        bool showZero;
        int set;
        const char* shown;
    };
    const Case cases[] = {
        {0, 100, true, 250, "100"},
        {0, 100, true, 0, "0"},
        {0, 100, false, 0, ""},
        {1, 1000, false, -3, "1"},
        {1, 99999, false, 120000, "99999"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        CMyEdit* made = MakeIntRangeEdit(frame, 1002, 70, c.min, c.max, c.showZero);
        made->SetIntValue(c.set);
        EXPECT_EQ(made->GetText(), c.shown);
        made->ChangeValue("");
        // 15 lies inside the bounds of all the cases, so only the filter can change this text.
        made->InsertFiltered("1.5");
        EXPECT_EQ(made->GetText(), "15") << "whole numbers only";
        made->Destroy();
    }
}

TEST_F(EditFixture, TimeEditTakesDigitsIntoItsMask)
{
    // Three filled parts are needed, otherwise the result is 0; a fourth part is ignored. So
    // 01:02:03 gives 3600 + 120 + 3 = 3723, while 12:34 and 1::3 give 0.
    struct
    {
        const char* text;
        std::int64_t seconds;
    } const texts[] = {
        {"01:02:03", 3723},   {"12:34", 0}, {"__:__:__", 0},
        {"99:59:59", 359999}, {"1::3", 0},  {"2:0:0:9", 7200},
    };
    for (const auto& t : texts)
        EXPECT_EQ(CMyTimeEdit::SecondsOf(t.text), t.seconds) << t.text;

    auto* time = new CMyTimeEdit(frame, 1002);
    time->SetSize(edit->GetRect());
    time->SetInsertionPoint(0);
    // The x is skipped and the colons are not typed: the digits step over them.
    TypeKeys(time, "01x0203");
    EXPECT_EQ(time->GetValue(), "01:02:03");
    EXPECT_EQ(time->GetSeconds(), 3723);
    // Backspace puts the placeholder back instead of shortening the text, so the mask keeps its
    // length.
    TypeKey(time, WXK_BACK);
    EXPECT_EQ(time->GetValue(), "01:02:0_");
    time->Destroy();
}

} // namespace
