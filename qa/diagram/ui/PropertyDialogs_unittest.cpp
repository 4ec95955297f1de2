// The property dialog base with a small dialog of its own, and the link dialog.

#include "DiagramTestTexts.h"
#include "EditorFixture.h"
#include "Screenshot.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/UMLLinkPropertyDialog.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace
{

// Edits an object's title; counts how often it was filled.
class CTitleDialog : public CDiagramPropertyDlg
{
public:
    CTitleDialog() : CDiagramPropertyDlg(0) {}

    // Counts calls, even those that find no text field or no object. The field is null until
    // BuildControls has run, so the guard allows a call before the window exists.
    void SetValues() override
    {
        ++filled;
        if (m_pText != nullptr && GetEntity() != nullptr)
            m_pText->SetValue(GetEntity()->GetTitle());
    }

    wxTextCtrl* m_pText = nullptr;
    int filled = 0;

protected:
    void BuildControls() override
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        m_pText = new wxTextCtrl(this, wxID_ANY);
        top->Add(m_pText, 0, wxEXPAND | wxALL, 6);
        top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, 6);
        FinishLayout(top);
    }
    // Returning false refuses the input: Accept then leaves the dialog open and the object
    // untouched, so the check has to come before SetTitle.
    bool ApplyValues() override
    {
        if (m_pText->GetValue().empty())
            return false;
        GetEntity()->SetTitle(m_pText->GetValue());
        return true;
    }
};

TEST_F(EditorFixture, PropertyDialogIsMadeOnFirstShowAndWritesBackOnOk)
{
    auto* editor = MakeBaseEditor({400, 300}, {400, 300});
    CDiagramEntity* box = AddBox(*editor->GetDiagramEntityContainer(), 10, 10, 60, 40);
    box->SetTitle("first");
    // Owned by the test and lent to the object as a raw pointer. The object has to be given a null
    // dialog before this one goes out of scope, because the editor and its objects live on until
    // TearDown.
    auto dialog = std::make_unique<CTitleDialog>();
    // Nothing to redraw before the window exists.
    dialog->Redraw();
    int attached = 0;
    editor->SetPropertyDialogAttacher(
        [&](CDiagramEntity& object)
        {
            ++attached;
            object.SetPropertyDialog(dialog.get(), 77);
        });
    // ShowProperties works on the selected object, so the box has to be selected first.
    box->Select(true);
    editor->ShowProperties();
    Pump();
    ASSERT_NE(dialog->GetHandle(), nullptr);
    EXPECT_TRUE(dialog->IsShown());
    // The editor and the template id 77 were handed over on the way through ShowProperties and the
    // attacher, and both have to arrive at the dialog.
    EXPECT_EQ(dialog->GetRedrawWnd(), editor);
    EXPECT_EQ(dialog->GetTemplateId(), 77);
    EXPECT_EQ(dialog->m_pText->GetValue(), "first");
    EXPECT_EQ(attached, 1);

    // An empty title is refused: the dialog stays with the object unchanged.
    dialog->m_pText->SetValue(wxString());
    dialog->Accept();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(box->GetTitle(), "first");
    dialog->m_pText->SetValue("second");
    dialog->Accept();
    Pump();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(box->GetTitle(), "second");

    // Shown again, the same window is filled again; the attacher is not asked twice.
    editor->ShowProperties();
    // One filling for each ShowProperties call; neither the refused nor the successful Accept
    // fills again. The attacher stays at one call because the object already has a dialog.
    EXPECT_EQ(dialog->filled, 2);
    EXPECT_EQ(attached, 1);
    // A press elsewhere hides the dialogs of objects no longer selected.
    box->SetPropertyDialog(nullptr, 0);
    dialog->Hide();
}

// The default flow's first line: "77" (from the start), "87" (no length), "89" (to the event).
struct LinkDialogFixture : EditorFixture
{
    CUMLEditor* editor = nullptr;
    CUMLEntityContainer* objs = nullptr;
    std::unique_ptr<CUMLLinkPropertyDialog> dialog;

    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = MakeUmlEditor({700, 500}, {800, 600});
        objs = editor->GetUMLContainer();
        // Zero means the text was loaded. The segment names used below come from this text.
        ASSERT_EQ(objs->LoadDiagramText(kDefaultFlow), 0);
        dialog = std::make_unique<CUMLLinkPropertyDialog>();
    }
    void TearDown() override
    {
        // The dialog was shown over the editor, so it has to go before the base TearDown destroys
        // the frame and the editor with it.
        dialog.reset();
        EditorFixture::TearDown();
    }
    // Null when the name is unknown or belongs to something other than a line segment. The tests
    // use the result unchecked, so a name has to exist in the loaded flow.
    CUMLLineSegment* Segment(const char* name) const
    {
        return dynamic_cast<CUMLLineSegment*>(objs->FindObjectByName(name));
    }
    void Open(CUMLLineSegment* segment)
    {
        // The segment is set before Show so that the controls have something to show. The separate
        // SetValues fills them from this segment even if the window is left over from an earlier
        // round.
        dialog->SetEntity(segment);
        dialog->Show(editor, CUMLLinkPropertyDialog::IDD);
        dialog->SetValues();
        Pump();
    }
};

// One dialog choice and the style number it should leave on segments "77", "87" and "89", in the
// order of the line.
struct tLinkCase
{
    CUMLLinkPropertyDialog::eLinkType type;
    bool directional;
    int first;
    int middle;
    int last;
};

TEST_F(LinkDialogFixture, EachLinkTypeStylesTheWholeLineAndReadsBack)
{
    // The choice touches the ends differently from the middle. Interface puts 16 on each segment
    // and 1 more on the last, while a directional inheritance puts 2 on the first and 1 on the
    // last with nothing between.
    const std::vector<tLinkCase> cases{
        {CUMLLinkPropertyDialog::kInvisible, false, 32, 32, 32},
        {CUMLLinkPropertyDialog::kInterface, false, 16, 16, 17},
        {CUMLLinkPropertyDialog::kInheritance, true, 2, 0, 1},
        {CUMLLinkPropertyDialog::kComposition, false, 0, 0, 8},
        {CUMLLinkPropertyDialog::kPartOf, false, 0, 0, 4},
        {CUMLLinkPropertyDialog::kDependency, false, 16, 16, 16},
        {CUMLLinkPropertyDialog::kAssociation, false, 0, 0, 0},
    };
    for (const tLinkCase& c : cases)
    {
        // Opened on the middle segment, which has no length.
        Open(Segment("87"));
        dialog->SetLinkType(c.type);
        dialog->m_pDirectional->SetValue(c.directional);
        // Accepting on the middle segment has to restyle its neighbours too, which the next three
        // checks look at.
        dialog->Accept();
        EXPECT_EQ(Segment("77")->GetStyle(), c.first) << c.type;
        EXPECT_EQ(Segment("87")->GetStyle(), c.middle) << c.type;
        EXPECT_EQ(Segment("89")->GetStyle(), c.last) << c.type;
        Open(Segment("77"));
        // Read back from the first segment, whose own style is not enough: it is 16 for both
        // interface and dependency, and 0 for composition, part-of and association. The dialog has
        // to look along the line to tell them apart.
        EXPECT_EQ(dialog->GetLinkType(), c.type);
        EXPECT_EQ(dialog->m_pDirectional->GetValue(), c.directional);
        dialog->Hide();
    }
}

TEST_F(LinkDialogFixture, TextsAndFontGoBackIntoTheSegmentOnlyOnOk)
{
    CUMLLineSegment* segment = Segment("89");
    // Comma, bar and hash would upset the diagram text if written as they are, so this label tests
    // the escapes at the end.
    segment->m_startLabel = "a,b|c#d";
    Open(segment);
    EXPECT_EQ(dialog->m_pStartLabel->GetValue(), "a,b|c#d");
    dialog->m_pTitle->SetValue("then");
    dialog->m_pEndLabel->SetValue("end");
    dialog->m_pSecondStartLabel->SetValue("below");
    dialog->SetChosenFont("Serif");
    // Typing in the controls must leave the segment alone until Accept.
    EXPECT_TRUE(segment->GetTitle().empty());
    dialog->Accept();
    EXPECT_EQ(segment->GetTitle(), "then");
    EXPECT_EQ(segment->m_endLabel, "end");
    EXPECT_EQ(segment->m_secondaryStartLabel, "below");
    EXPECT_EQ(segment->GetFont(), "Serif");
    EXPECT_FALSE(dialog->IsShown());

    // The text survives the diagram text through its escapes.
    const wxString text = objs->GetDiagramText();
    // A second container reads the text, so nothing can be left over from the first. A failed load
    // shows up as a missing segment "89".
    CUMLEntityContainer reread;
    reread.LoadDiagramText(text);
    auto* back = dynamic_cast<CUMLLineSegment*>(reread.FindObjectByName("89"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_startLabel, "a,b|c#d");
    EXPECT_EQ(back->GetTitle(), "then");
}

TEST_F(LinkDialogFixture, LinkDialogScreenshot)
{
    Segment("89")->SetTitle("then");
    Open(Segment("89"));
    dialog->SetLinkType(CUMLLinkPropertyDialog::kComposition);
    // A longer pump than usual, giving the dialog time to paint before it is captured.
    Pump(200);
    SaveScreenshot(dialog.get(), "link-dialog");
}

} // namespace
