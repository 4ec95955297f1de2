/*
 * Builds message boxes over a shown owner frame and checks their geometry, results, drawn links
 * and copied text. Layout tests fill in a box, call Prepare() and read the control rectangles
 * without showing it. The modal tests must arrange their clicks before ShowModal(), which blocks
 * until the box closes; one uses CallAfter(), the other a DialogDriver. The drawing tests go
 * through ShowAndPaint(), because they read link areas and text rectangles that depend on a
 * finished layout. The last test switches the interface language held by AppCore() and puts
 * English back.
 */
#include "controls/DlgMyMsgBox.h"

#include "DialogDriver.h"
#include "Screenshot.h"
#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statbmp.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;

// A box on a test's stack dies when the test body ends, before this destructor destroys the frame,
// so the frame never takes down a child that it must not delete.
struct MsgBoxFixture : ::testing::Test
{
    MsgBoxFixture() : frame(new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(600, 400)))
    {
        frame->Show();
    }
    ~MsgBoxFixture() override { testlib::DestroyNow(frame); }
    wxFrame* frame;
};

// Slots run from right to left: slot 0 ends one margin before the client edge, slot 1 one margin
// before slot 0 starts. With a margin of 10, a client width of 300 and a 70 pixel button, slot 0
// covers 220 to 289 and slot 1 ends at 209.
TEST_F(MsgBoxFixture, TwoButtonsSitAtTheRightEndButtonZeroRightmost)
{
    CDlgMyMsgBox box(frame);
    box.SetMessage("Delete the test?<br>It cannot be undone.", "", 32);
    box.m_Buttons[0] = {7, "No"};
    box.m_Buttons[1] = {6, "Yes"};
    box.Prepare();
    EXPECT_EQ(box.GetTitle(), LangString(IDS_PRODUCT_NAME));
    EXPECT_EQ(box.GetText()->GetLabel(), "Delete the test?<br>It cannot be undone.");
    const int m = box.GetMargin();
    const wxRect b0 = box.GetButton(0)->GetRect();
    const wxRect b1 = box.GetButton(1)->GetRect();
    EXPECT_TRUE(box.GetButton(0)->IsShown());
    EXPECT_TRUE(box.GetButton(1)->IsShown());
    for (int hidden : {2, 3})
        EXPECT_TRUE(box.GetButton(hidden) == nullptr || !box.GetButton(hidden)->IsShown()) << hidden;
    EXPECT_EQ(b0.GetRight() + 1, box.GetClientSize().x - m);
    EXPECT_EQ(b1.GetRight() + 1, b0.x - m);
    EXPECT_EQ(b0.y, box.GetBand()->GetSize().y + m);
    EXPECT_FALSE(box.GetCheckBox()->IsShown());
}

// The check box and the button share a row, so a long check text has to push the client width out.
// The gap between them may exceed a margin, but the button stays exactly one margin from the right
// edge.
TEST_F(MsgBoxFixture, LongCheckBoxTextWidensTheBoxInsteadOfOverlapping)
{
    CDlgMyMsgBox box(frame);
    box.SetMessage("Short.", "Caption", 0);
    box.m_Buttons[0] = {1, "OK"};
    box.m_strCheckText = "Do not show this message again, not today, not tomorrow, not in any week to come.";
    box.m_nCheckState = 1;
    box.Prepare();
    const int m = box.GetMargin();
    const wxRect check = box.GetCheckBox()->GetRect();
    const wxRect ok = box.GetButton(0)->GetRect();
    EXPECT_TRUE(box.GetCheckBox()->IsShown());
    EXPECT_TRUE(box.GetCheckBox()->GetValue());
    EXPECT_LE(check.GetRight() + 1 + m, ok.x);
    EXPECT_EQ(ok.GetRight() + 1, box.GetClientSize().x - m);
    EXPECT_EQ(box.GetBand()->GetSize().x, box.GetClientSize().x);
    EXPECT_FALSE(box.GetIcon()->IsShown());
    EXPECT_EQ(box.GetText()->GetPosition().x, m);
}

TEST_F(MsgBoxFixture, ShortMessageWithIconKeepsTheBandAsHighAsTheIcon)
{
    CDlgMyMsgBox box(frame);
    box.SetMessage("Hi", "Caption", 48);
    box.m_Buttons[0] = {1, "OK"};
    box.Prepare();
    const int m = box.GetMargin();
    const wxRect icon = box.GetIcon()->GetRect();
    const wxRect text = box.GetText()->GetRect();
    ASSERT_TRUE(box.GetIcon()->IsShown());
    EXPECT_GE(text.height, icon.height + 5);
    EXPECT_EQ(box.GetBand()->GetSize().y, 2 * m + text.height);
    // Compares the gap above the icon with the gap below it. One pixel of slack covers an odd
    // remainder: a text height of 37 and an icon of 32 leave 2 above and 3 below.
    EXPECT_NEAR(icon.y - m, m + text.height - icon.GetBottom() - 1, 1) << "icon centred in the band";
    EXPECT_GT(text.x, icon.GetRight());
}

TEST_F(MsgBoxFixture, HelpButtonOpensHelpAndStaysTheCheckStateIsKeptOnClose)
{
    auto* box = new CDlgMyMsgBox(frame);
    box->SetMessage("Message", "Caption", 64);
    box->m_Buttons[0] = {2, "Cancel"};
    box->m_Buttons[1] = {4711, "Help"};
    // An index into m_Buttons, not a result code. The nResult of that slot, 4711, is what
    // m_openHelp receives as its context.
    box->m_nHelpButton = 1;
    box->m_strCheckText = "Do not ask again.";
    int helpContext = 0;
    box->m_openHelp = [&](int context) { helpContext = context; };
    int result = -1;
    // Queued before ShowModal() and run by the modal loop when it handles pending events. The
    // captured locals stay alive because ShowModal() does not return to this scope until the box
    // ends.
    box->CallAfter(
        [&]
        {
            box->GetCheckBox()->SetValue(true);
            wxCommandEvent help(wxEVT_BUTTON, box->GetButton(1)->GetId());
            help.SetEventObject(box->GetButton(1));
            box->GetButton(1)->ProcessWindowEvent(help);
            // The help click is dispatched synchronously, so its effect is visible here: the loop
            // still runs and the tick is not yet in m_nCheckState. The closing click below stores
            // it.
            EXPECT_TRUE(box->IsModal());
            EXPECT_EQ(box->m_nCheckState, 0) << "help does not store the state";
            wxCommandEvent cancel(wxEVT_BUTTON, box->GetButton(0)->GetId());
            cancel.SetEventObject(box->GetButton(0));
            box->GetButton(0)->ProcessWindowEvent(cancel);
        });
    result = box->ShowModal();
    EXPECT_EQ(helpContext, 4711);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(box->m_nCheckState, 1);
    testlib::DestroyNow(box);
}

TEST_F(MsgBoxFixture, EscapeEndsThroughCancelOrTheOnlyButtonAndIsRefusedOtherwise)
{
    struct Case
    {
        const char* name;
        std::vector<CDlgMyMsgBox::tButton> buttons;
        int expected; // -1: the box stays
    };
    // Escape takes the cancel result if a button has it, else the result of a lone button. With
    // two buttons and no cancel the box stays open, and the step has to click slot 0, which gives
    // IDNO.
    const Case cases[] = {
        {"cancel among three", {{IDCANCEL, "Cancel"}, {IDNO, "No"}, {IDYES, "Yes"}}, IDCANCEL},
        {"only button", {{IDOK, "OK"}}, IDOK},
        {"yes and no", {{IDNO, "No"}, {IDYES, "Yes"}}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDlgMyMsgBox box(frame);
        box.SetMessage("Question", "Caption", 32);
        box.m_Buttons = c.buttons;
        box.m_strCheckText = "Do not ask again.";
        bool stayed = false;
        // Has to exist before ShowModal() blocks. Declared after the box, the driver is destroyed
        // first, so its timer cannot call into a dead box.
        DialogDriver driver([&] { return box.IsShown() && box.IsModal(); },
                            [&]
                            {
                                box.GetCheckBox()->SetValue(true);
                                PressKey(&box, WXK_ESCAPE);
                                // PressKey() dispatches at once, so IsModal() tells here whether
                                // Escape was accepted. After a refusal the click is what lets
                                // ShowModal() return.
                                stayed = box.IsModal();
                                if (stayed)
                                    Click(box.GetButton(0));
                            });
        const int result = box.ShowModal();
        ASSERT_TRUE(driver.Ran());
        EXPECT_EQ(stayed, c.expected == -1);
        EXPECT_EQ(result, c.expected == -1 ? c.buttons[0].nResult : c.expected);
        EXPECT_EQ(box.WasEscaped(), c.expected != -1);
        // Escape is no button: the state of the box is not taken.
        EXPECT_EQ(box.m_nCheckState, c.expected == -1 ? 1 : 0);
    }
}

TEST_F(MsgBoxFixture, MarkupIsCopiedAsTextAndFourButtonsFitTheRow)
{
    CDlgMyMsgBox box(frame);
    // A doubled opening angle bracket is read as one literal bracket, so what follows it is text
    // and not a bold tag.
    box.SetMessage("Keep <b>both</b> copies? a <<b> c", "", 48);
    box.m_Buttons = {{1, "First choice"}, {2, "Second"}, {3, "Third, rather longer"}, {4, "4"}};
    box.m_nDefaultButton = 2;
    box.Prepare();
    EXPECT_TRUE(box.GetClipboardText().Contains("\r\nKeep both copies? a <b> c\r\n"))
        << box.GetClipboardText();
    const std::vector<wxButton*> row = box.GetButtonsLeftToRight();
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row.front(), box.GetButton(3));
    for (std::size_t i = 1; i < row.size(); ++i)
        EXPECT_LT(row[i - 1]->GetRect().GetRight(), row[i]->GetRect().x) << i;
    // Even a one-character button is as wide as seven letters.
    EXPECT_GE(box.GetButton(3)->GetSize().x, box.GetTextExtent("aaaaaaa").x + 10);
    EXPECT_GE(row.front()->GetRect().x, box.GetMargin());
    EXPECT_EQ(box.GetDefaultItem(), box.GetButton(2));
    EXPECT_EQ(box.GetInitialFocus(), box.GetButton(2));
}

// The box as the message functions make it: a message shown exactly as given.
class PlainBox : public CDlgMyMsgBox
{
public:
    using CDlgMyMsgBox::CDlgMyMsgBox;
    using CDlgMyMsgBox::SetPlainMessage;
};

// Shows the box without running it and waits until its text was laid out and drawn.
void ShowAndPaint(CDlgMyMsgBox& box)
{
    box.Prepare();
    box.Show();
    box.Refresh();
    box.Update();
    // ASSERT_TRUE needs a function returning void, and on a timeout it leaves just this helper:
    // the calling test goes on with the failure recorded.
    ASSERT_TRUE(testlib::PumpUntil([&] { return box.GetText()->GetLayoutCount() > 0; }, 2s));
    // The condition never holds, so this pumps for the full 50 ms and lets remaining paint events
    // through.
    testlib::PumpUntil([] { return false; }, 50ms);
}

TEST_F(MsgBoxFixture, MarkupIsDrawnWithItsLinksAndATypedNameShowsLiterally)
{
    struct Case
    {
        const char* name;
        wxString message;
        bool plain;
        std::vector<wxString> links;
        wxString reads;
    };
    const wxString hostile[] = {"<a href=\"https://x\">x</a>", "&lt;b&gt;", "x\" msg=\"5",
                                "&quot; href=&quot;file:/etc", "a <> & <<b> &amp;"};
    std::vector<Case> cases = {
        {"markup",
         "Open <a href=\"https://example.org/help\">the help</a> for <b>Rat 3</b>.<br>Then <a "
         "msg=\"4\">go</a>.",
         false,
         {"https://example.org/help", "4"},
         "Open the help for Rat 3.\nThen go."},
    };
    for (const wxString& name : hostile)
        cases.push_back({"typed name",
                         "Delete the test \"" + name + "\"?\nIt cannot be undone.",
                         true,
                         {},
                         "Delete the test \"" + name + "\"?\nIt cannot be undone."});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        PlainBox box(frame);
        if (c.plain)
            box.SetPlainMessage(c.message, "Caption", wxART_QUESTION);
        else
            box.SetMessage(c.message, "Caption", 32);
        box.m_Buttons[0] = {IDOK, "OK"};
        ShowAndPaint(box);
        // The text control holds markup in both cases; a plain message reaches it escaped, which
        // is why it reads as typed.
        EXPECT_EQ(box.GetText()->GetLabel(), c.plain ? EscapeHtmlText(c.message) : c.message);
        std::vector<wxString> links;
        // One link can be drawn in several areas, so a target equal to the previous one is counted
        // once.
        for (const auto& area : box.GetText()->GetDrawer().GetLinkAreas())
            if (links.empty() || links.back() != area.sHyperlink)
                links.push_back(area.sHyperlink);
        EXPECT_EQ(links, c.links);
        const wxString dashes(wxT('-'), 27);
        // Lines of 27 dashes frame the caption, the message and the button label with its three
        // trailing spaces. The frame uses carriage return and newline, while breaks inside the
        // message stay single newlines.
        EXPECT_EQ(box.GetClipboardText(), dashes + "\r\nCaption\r\n" + dashes + "\r\n" + c.reads + "\r\n" +
                                              dashes + "\r\nOK   \r\n" + dashes + "\r\n");
        box.Hide();
    }
}

TEST_F(MsgBoxFixture, ALongMessageWrapsAtTheBoxWidthLessThreeMarginsAndIsDrawnAsMeasured)
{
    wxString message;
    for (int i = 0; i < 40; ++i)
        message += wxString::Format("word%d <b>bold</b> ", i);
    for (const unsigned icon : {0u, 48u})
    {
        SCOPED_TRACE(icon);
        CDlgMyMsgBox box(frame);
        box.SetMessage(message, "Caption", icon);
        box.m_Buttons[0] = {IDOK, "OK"};
        ShowAndPaint(box);
        const int m = box.GetMargin();
        // The widest text allowed: 381 dialog units in pixels, less one margin on the left and two
        // on the right. The limit is the same with an icon, so the picture widens the box instead
        // of narrowing the text.
        const int maxWidth = box.ConvertDialogToPixels(wxSize(381, 0)).x - 3 * m;
        CPPHtmlStatic* text = box.GetText();
        CPPHtmlStatic probe(frame, wxID_ANY);
        probe.SetFont(box.GetFont());
        const wxSize measured = probe.MeasureText(message, maxWidth);
        EXPECT_GT(measured.y, 3 * probe.MeasureText("word", 0).y) << "several lines";
        // The control is one pixel wider than the text, and painting lays out for the client width
        // less one. A measured width of 500 gives a control of 501 and a layout for 500 again, so
        // the lines break alike.
        EXPECT_EQ(text->GetSize().x, measured.x + 1);
        EXPECT_LE(text->GetSize().x, maxWidth + 1);
        // At paint the control lays the text out for its own width: the same lines.
        EXPECT_EQ(probe.MeasureText(message, text->GetClientSize().x - 1), measured);
        EXPECT_EQ(text->GetTextRect().GetSize(), measured);
        EXPECT_EQ(box.GetClientSize().x, text->GetRect().GetRight() + 1 + 2 * m);
        box.Hide();
    }
}

TEST_F(MsgBoxFixture, AnAnalysisSummaryInMarkupReadsInTheInterfaceLanguage)
{
    const struct
    {
        int language;
        const char* yes;
        const char* reads;
        const char* shot;
    } cases[] = {
        {1033, "Yes", "The analysis has ended.\n\n[Duration : 1 h 2 min, 90000 frame(s)", "msgbox-markup-en"},
        {1036, "Oui", "L'analyse est termin\u00e9e.\n\n[Dur\u00e9e : 1 h 2 min, 90000 image(s)",
         "msgbox-markup-fr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        // The summary is markup joined from formatted lines. Escaping the typed name keeps its
        // brackets and ampersand as text inside the bold tags.
        const wxString summary = FormatLang(IDS_ANALYSIS_DURATION_FMT, "1 h 2 min", "", 90000) + "<br>" +
                                 FormatLang(IDS_HTML_TOTAL_DISTANCE, "12.40 m") + "<br>" +
                                 FormatLang(IDS_HTML_SPEEDS, "3.1 cm/s", "18.0 cm/s") + "<br><b>" +
                                 EscapeHtmlText("Rat <3> & <b>co</b>") + "</b>";
        CDlgMyMsgBox box(frame);
        box.SetMessage(FormatLang(IDS_MSG_ANALYSIS_ENDED, summary), "", 32);
        box.m_Buttons[0] = {IDNO, LangString(320)};
        box.m_Buttons[1] = {IDYES, LangString(319)};
        box.m_nDefaultButton = 1;
        ShowAndPaint(box);
        EXPECT_EQ(box.GetButton(1)->GetLabel(), wxString::FromUTF8(c.yes));
        const wxString copied = box.GetClipboardText();
        EXPECT_TRUE(copied.Contains(wxString::FromUTF8(c.reads))) << copied;
        EXPECT_TRUE(copied.Contains("\nRat <3> & <b>co</b>]")) << copied;
        EXPECT_FALSE(copied.Contains("<br>")) << copied;
        SaveScreenshot(&box, c.shot);
        box.Hide();
    }
    // The language is shared with tests that run later. A timeout in ShowAndPaint() does not skip
    // this line.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
