// Class-diagram objects on the canvas, and their property dialogs driven as a user would.

#include "EditorFixture.h"
#include "Screenshot.h"
#include "core/AppCore.h"
#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/ui/ClassDiagramDialogs.h"
#include "diagram/ui/DiagramDraw.h"
#include "platform/MatCanvas.h"

#include "testlib/UiRecorder.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <wx/app.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace
{

// One object of each kind, in z-order, with the package at index 0 and the class Shape at 1. The
// dialog tests rely on the order inside Shape: m_name is attribute 1, Move is operation 2, and
// there are two attributes and four operations.
const char* const kClassDiagram =
    "uml_package:10.000000,10.000000,700.000000,460.000000,Geometry,40,0,,Arial,16768477;"
    "uml_class:40.000000,60.000000,260.000000,240.000000,Shape,20,0,,Arial,14286847,abstract,author=me,0,2,4,"
    "1|1|s_count|int|0..5|0||,0|0|m_name|CString||||,0|2|Shape||||0|0||,2|2|Area|double|query=||0|0||,"
    "0|2|Move||||0|0||dx\\hashint\\hash0\\hash0\\hash1\\hash0@dy\\hashint\\hash\\hash0\\hash1\\hash0,"
    "0|1|GetCount|int|query=||1|0|s_count|;"
    "uml_template:320.000000,60.000000,520.000000,160.000000,TList,21,0,,Arial,14286847,,,0,class T,1,1,"
    "0|0|m_items|T*||||,0|2|Add||||0|0||item\\hashT\\hash\\hash1\\hash1\\hash0;"
    "uml_interface:600.000000,80.000000,632.000000,112.000000,IDrawable,60,0,,Arial,14286847;"
    "uml_note:320.000000,240.000000,460.000000,320.000000,Shapes know their area and can be "
    "moved.,30,0,,Arial,"
    "14680031;"
    "uml_label:500.000000,260.000000,680.000000,290.000000,Class diagram,50,0,,Arial,0,16,1,0,1;";

// Draws the objects one after another into the same image and compares it before and after each.
// An object must change some pixels, and none of them may lie outside its box plus a margin.
TEST(ClassDiagramDraw, EveryKindDrawsInsideItsBoxAtEveryZoom)
{
    CUMLEntityContainer container;
    ASSERT_EQ(container.LoadDiagramText(kClassDiagram), 0);
    for (double zoom : {0.5, 1.0, 2.0})
    {
        SCOPED_TRACE(zoom);
        cv::Mat image(1000, 1500, CV_8UC3, cv::Scalar(255, 255, 255));
        platform::MatCanvas canvas(image);
        // Starts at the class; the package at index 0 is not drawn here.
        for (int i = 1; i < container.GetSize(); ++i)
        {
            CDiagramEntity& object = *container.GetAt(i);
            SCOPED_TRACE(object.GetType());
            // A deep copy is needed, as a plain cv::Mat copy shares its pixels and would change
            // along with the image.
            const cv::Mat before = image.clone();
            DrawEntityZoomed(canvas, object, zoom);
            // The box in pixels, with each edge scaled by the same function.
            const platform::PixelRect device{
                ZoomLength(object.GetLeft(), zoom), ZoomLength(object.GetTop(), zoom),
                ZoomLength(object.GetRight(), zoom), ZoomLength(object.GetBottom(), zoom)};
            cv::Mat changed;
            // Leaves just what this object drew, since the earlier objects are the same in both
            // images.
            cv::absdiff(before, image, changed);
            cv::cvtColor(changed, changed, cv::COLOR_BGR2GRAY);
            EXPECT_GT(cv::countNonZero(changed), 0);
            // Nothing lands far from the box (the name above an interface, the template's
            // parameter box over its corner).
            const int reach = ZoomLength(40, zoom);
            cv::Mat outside = changed.clone();
            // The margin of 40 is scaled like the box. Left and top stop at 0, because the
            // rectangle has to start inside the image.
            const cv::Rect near(std::max(device.left - reach, 0), std::max(device.top - reach, 0),
                                device.right - device.left + 2 * reach,
                                device.bottom - device.top + 2 * reach);
            // Cut to the image, since OpenCV throws for a region that reaches beyond it. The
            // allowed area is blanked, so any pixel left lies too far out.
            outside(near & cv::Rect(0, 0, outside.cols, outside.rows)).setTo(0);
            EXPECT_EQ(cv::countNonZero(outside), 0);
        }
        // One picture is enough, and at this zoom the crop of 720 by 480 holds the whole diagram,
        // which ends at 700 by 460. It is written only when the variable names a folder.
        if (zoom == 1.0)
        {
            wxString dir;
            if (wxGetEnv("MORVENA_SHOT_DIR", &dir) && !dir.empty())
                cv::imwrite((dir + "/class_diagram_canvas.png").ToStdString(),
                            image(cv::Rect(0, 0, 720, 480)));
        }
    }
    // A class box's rows follow the zoom: at 2 its compartment lines are twice as far down.
    auto* box = dynamic_cast<CUMLEntityClass*>(container.GetAt(1));
    ASSERT_NE(box, nullptr);
    // Draws the box alone on white and goes down one column until it meets a purely black pixel.
    // Returns its distance from the top of the box, or -1 when there is none.
    const auto firstLine = [&](double zoom)
    {
        cv::Mat image(1000, 1500, CV_8UC3, cv::Scalar(255, 255, 255));
        platform::MatCanvas canvas(image);
        DrawEntityZoomed(canvas, *box, zoom);
        // Left of every text, below the rounded corner.
        const int x = ZoomLength(box->GetLeft() + 5, zoom);
        // Starts 12 below the top, scaled, so the box's own upper border is not taken for a
        // compartment line.
        for (int y = ZoomLength(box->GetTop() + 12, zoom); y < image.rows; ++y)
            if (image.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 0))
                return y - ZoomLength(box->GetTop(), zoom);
        return -1;
    };
    const int one = firstLine(1.0);
    // Must come before the comparison: if no line were found at either zoom, -1 against -2 would
    // lie within the tolerance.
    EXPECT_GT(one, 0);
    // Two pixels are allowed for rounding.
    EXPECT_NEAR(firstLine(2.0), 2 * one, 2);
}

// The property dialogs against the objects of one editor.
struct ClassDialogs : EditorFixture
{
    CUMLEditor* editor = nullptr;
    CUMLEntityContainer* objs = nullptr;
    // Records the message boxes and replies with the answers queued beforehand, so a question does
    // not wait for a user.
    testlib::UiRecorder ui;
    // The pickers as they were before SetUp replaced them.
    tClassDialogPickers saved;

    void SetUp() override
    {
        EditorFixture::SetUp();
        editor = MakeUmlEditor({800, 600}, {800, 600});
        objs = editor->GetUMLContainer();
        ASSERT_EQ(objs->LoadDiagramText(kClassDiagram), 0);
        // Shows the objects of any package, so that a filter does not hide them from the lookups
        // by title.
        objs->SetPackage("all");
        // Saved before the replacement below; the pickers are shared by the whole program, not
        // owned by this fixture.
        saved = ClassDialogPickers();
        // Stands in for the font chooser and returns true as if the user had pressed OK. The
        // values differ from those in the diagram, so a test can tell that they were applied.
        ClassDialogPickers().font = [](wxWindow*, wxFont& font)
        {
            font.SetFaceName("DejaVu Serif");
            font.SetPointSize(20);
            font.SetWeight(wxFONTWEIGHT_BOLD);
            return true;
        };
        ClassDialogPickers().colour = [](wxWindow*, unsigned& colour)
        {
            colour = 0x123456;
            return true;
        };
    }
    void TearDown() override
    {
        // Pickers and language outlive the fixture, so both are put back for the tests that
        // follow. The language matters after the screenshots, which end in French.
        ClassDialogPickers() = saved;
        AppCore().m_Language.SetInterfaceLanguage(1033);
        EditorFixture::TearDown();
    }
    // Null when no object has the title or when it is of another type.
    template <class T> T* Find(const char* title) { return dynamic_cast<T*>(objs->FindObjectByTitle(title)); }
    // Runs the modal dialog the action opens: fill is called on it once it shows.
    template <class Dialog> void WithModal(std::function<void(Dialog&)> fill, std::function<void()> action)
    {
        bool seen = false;
        std::function<void()> poll;
        // The action blocks inside the dialog's own event loop, so the dialog can be reached only
        // from an event. This one looks for an open modal dialog of the wanted type and queues
        // itself again until it finds one.
        poll = [&]
        {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<Dialog*>(window); dialog != nullptr && dialog->IsModal())
                {
                    seen = true;
                    // The callback has to close the dialog, for instance by Accept; otherwise the
                    // action would not return.
                    fill(*dialog);
                    return;
                }
            wxTheApp->CallAfter(poll);
        };
        // Queued before the action starts, as nothing after action() runs while the dialog is
        // open.
        wxTheApp->CallAfter(poll);
        action();
        // Fails when the action returned without having opened the expected dialog.
        EXPECT_TRUE(seen);
    }
    template <class Dialog> void Shoot(Dialog& dialog, const wxString& name)
    {
        dialog.Refresh();
        // Lets the pending paint events run, so the picture shows the finished dialog.
        Pump(120);
        SaveScreenshot(&dialog, name);
    }
};

TEST_F(ClassDialogs, ClassDialogWritesBackOnOkAndNothingOnCancel)
{
    auto* box = Find<CUMLEntityClass>("Shape");
    ASSERT_NE(box, nullptr);
    // The complete record, so that a change to any stored field would be noticed after Cancel.
    const wxString stored = box->GetString();
    CUMLClassPropertyDialog dialog;
    // The order is the same throughout these tests: set the object, show the dialog, then fill its
    // controls with SetValues.
    dialog.SetEntity(box);
    dialog.Show(editor, CUMLClassPropertyDialog::IDD);
    dialog.SetValues();
    Pump();
    ASSERT_EQ(dialog.m_pAttributes->GetCount(), 2u);
    // The # marks protected access, followed by name, type, multiplicity and initial value.
    EXPECT_EQ(dialog.m_pAttributes->GetString(0), "#s_count:int[ 0..5 ] = 0");
    ASSERT_EQ(dialog.m_pOperations->GetCount(), 4u);
    EXPECT_EQ(dialog.m_pProperties->GetValue(), "{ author = me }");

    // Cancel after adding an attribute: the box is as it was.
    WithModal<CClassAttributePropertyDialog>(
        [](CClassAttributePropertyDialog& add)
        {
            add.m_pName->SetValue("m_extra");
            add.m_pType->SetValue("double");
            add.Accept();
        },
        [&] { dialog.OnAddAttribute(); });
    // The new attribute is in the dialog's list while the box still has two: the dialog edits a
    // copy and writes it back on Accept.
    EXPECT_EQ(dialog.m_pAttributes->GetCount(), 3u);
    dialog.m_pName->SetValue("Changed");
    dialog.OnEscape();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(box->GetString(), stored);

    // OK: the name loses its spaces, guillemets leave the stereotype, "interface" makes every
    // member abstract, the font and colour chosen are taken.
    dialog.Show(editor, CUMLClassPropertyDialog::IDD);
    dialog.SetValues();
    dialog.m_pName->SetValue("My Shape");
    dialog.m_pStereotype->SetValue(wxString::FromUTF8("\xC2\xABinterface\xC2\xBB"));
    dialog.OnFont();
    dialog.OnColour();
    dialog.Accept();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(box->GetTitle(), "MyShape");
    EXPECT_EQ(box->GetStereotype(), "interface");
    EXPECT_EQ(box->GetFont(), "DejaVu Serif");
    EXPECT_EQ(box->GetBkColor(), 0x123456u);
    // Each member is checked, since Shape had only one abstract operation, Area, before.
    for (int i = 0; i < box->Operations().GetSize(); ++i)
        EXPECT_NE(box->Operations().GetAt(i)->m_flags & MEMBER_ABSTRACT, 0);
    for (int i = 0; i < box->Attributes().GetSize(); ++i)
        EXPECT_NE(box->Attributes().GetAt(i)->m_flags & MEMBER_ABSTRACT, 0);

    // An empty name is refused with its message.
    dialog.Show(editor, CUMLClassPropertyDialog::IDD);
    dialog.SetValues();
    dialog.m_pName->SetValue(wxString());
    dialog.Accept();
    // The dialog stays open, so the user can correct the name.
    EXPECT_TRUE(dialog.IsShown());
    // Ends the test when no message came, as back() on an empty list is undefined.
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1009));
    dialog.OnEscape();
}

TEST_F(ClassDialogs, AccessorsAndConstructorsAreGenerated)
{
    auto* box = Find<CUMLEntityClass>("Shape");
    CUMLClassPropertyDialog dialog;
    dialog.SetEntity(box);
    dialog.Show(editor, CUMLClassPropertyDialog::IDD);
    dialog.SetValues();
    Pump();
    // m_name has neither accessor: both made.
    dialog.m_pAttributes->SetSelection(1);
    // Queued before the call, because the question is asked inside OnAccessors.
    ui.QueueAnswer(IDYES);
    WithModal<CGetterSetterDialog>(
        [](CGetterSetterDialog& names)
        {
            // The names come from the attribute: m_name loses its prefix and gets a capital
            // letter, giving GetName and SetName.
            EXPECT_EQ(names.m_pGetter->GetValue(), "GetName");
            EXPECT_EQ(names.m_pSetter->GetValue(), "SetName");
            names.Accept();
        },
        [&] { dialog.OnAccessors(); });
    // Generated operations go straight into the box while the dialog is still open: four from the
    // diagram and two accessors make six.
    const int count = box->Operations().GetSize();
    ASSERT_EQ(count, 6);
    const COperation& getter = *box->Operations().GetAt(4);
    // The getter has the query property and the marks 1 and 0 before the attribute's name. The
    // setter has 0 and 1, no result type, and a parameter named value of the attribute's type.
    EXPECT_EQ(getter.GetString(0), "0|2|GetName|CString|query=||1|0|m_name|");
    EXPECT_EQ(box->Operations().GetAt(5)->GetString(0),
              "0|2|SetName||||0|1|m_name|value\\hashCString\\hash\\hash0\\hash1\\hash0");
    // Asked again: both exist.
    ui.Clear();
    ui.QueueAnswer(IDYES);
    dialog.m_pAttributes->SetSelection(1);
    dialog.OnAccessors();
    EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1025));
    // No line chosen: told.
    ui.Clear();
    dialog.m_pAttributes->SetSelection(wxNOT_FOUND);
    dialog.OnAccessors();
    // Exactly one message and no question, as there is no attribute to ask about.
    ASSERT_EQ(ui.Boxes().size(), 1u);

    // Twice a constructor and a destructor, each pair asked for.
    for (int round = 0; round < 2; ++round)
    {
        // One Yes covers the pair, so two rounds add four operations even though constructors of
        // that name exist already.
        ui.QueueAnswer(IDYES);
        dialog.OnConstructorDestructor();
    }
    ASSERT_EQ(box->Operations().GetSize(), count + 4);
    // The last operation added is the destructor, marked virtual.
    EXPECT_EQ(box->Operations().GetAt(count + 3)->GetString(0), "4|2|~Shape||virtual=||0|0||");
    // A No adds nothing.
    ui.QueueAnswer(IDNO);
    dialog.OnConstructorDestructor();
    EXPECT_EQ(box->Operations().GetSize(), count + 4);

    // Deleting an operation asks first.
    dialog.m_pOperations->SetSelection(0);
    ui.QueueAnswer(IDNO);
    dialog.OnDeleteMember(dialog.m_pOperations);
    // After No the list still has its ten lines, the generated operations among them.
    EXPECT_EQ(dialog.m_pOperations->GetCount(), static_cast<unsigned>(count + 4));
    ui.QueueAnswer(IDYES);
    dialog.OnDeleteMember(dialog.m_pOperations);
    EXPECT_EQ(dialog.m_pOperations->GetCount(), static_cast<unsigned>(count + 3));
    dialog.OnEscape();
    // The deletion touched the dialog's list alone, so leaving by Escape keeps all ten in the box.
    // The generated operations stay too, because they were put there directly.
    EXPECT_EQ(box->Operations().GetSize(), count + 4);
}

TEST_F(ClassDialogs, MemberDialogsRefuseEmptyFieldsAndCleanValues)
{
    CAttribute attribute;
    // Both the static bit, 1, and the abstract bit, 2, are set.
    attribute.m_flags = 3;
    {
        CClassAttributePropertyDialog dialog(frame, &attribute);
        // An empty dialog complains about the name first. Once that is filled in, the next Accept
        // complains about the type, so one message appears at a time.
        dialog.Accept();
        EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1010));
        dialog.m_pName->SetValue("count");
        dialog.Accept();
        EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1012));
        dialog.m_pType->SetValue("int");
        // Signs of equality are taken out and outer spaces trimmed: "a==b " is stored as "ab" and
        // " 0..5 " as "0..5".
        dialog.m_pInitial->SetValue("a==b ");
        dialog.m_pMultiplicity->SetValue(" 0..5 ");
        // The index of the button is the stored access value, here 2 for public.
        dialog.m_pAccess[2]->SetValue(true);
        dialog.Accept();
    }
    // The static box stays ticked; the abstract bit goes.
    EXPECT_EQ(attribute.GetString(0), "1|2|count|int|0..5|ab||");

    CParameter parameter;
    {
        CAddParameterDialog dialog(frame, &parameter);
        // Name first, then type, as for attributes, but with messages of its own.
        dialog.Accept();
        EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1015));
        dialog.m_pName->SetValue("x");
        dialog.Accept();
        EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1014));
        dialog.m_pType->SetValue("int");
        dialog.m_pOut->SetValue(true);
        dialog.m_pReference->SetValue(true);
        dialog.Accept();
    }
    EXPECT_EQ(parameter.GetString(0), "x#int##1#1#1");

    COperation operation;
    // The query property is how a const operation is stored, so the box for const must start
    // ticked.
    operation.m_properties.Add("query", "");
    {
        CClassOperationPropertyDialog dialog(frame, &operation);
        EXPECT_TRUE(dialog.m_pConst->GetValue());
        dialog.Accept();
        EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1011));
        dialog.m_pName->SetValue("Area");
        dialog.m_pConst->SetValue(false);
        // Called by hand, because setting a wxCheckBox from code sends no event. It takes the
        // query property out of the list.
        dialog.OnConst();
        EXPECT_EQ(dialog.m_pProperties->GetValue(), "");
        // A modal dialog on top of this one; the parameter arrives in the list when it is
        // accepted.
        WithModal<CAddParameterDialog>(
            [](CAddParameterDialog& add)
            {
                add.m_pName->SetValue("scale");
                add.m_pType->SetValue("double");
                add.Accept();
            },
            [&] { dialog.OnAddParameter(); });
        ASSERT_EQ(dialog.m_pParameters->GetCount(), 1u);
        EXPECT_EQ(dialog.m_pParameters->GetString(0), "scale:double");
        dialog.m_pStatic->SetValue(true);
        dialog.Accept();
    }
    // An operation needs no type: the name alone was enough. The leading 1 comes from the static
    // box.
    EXPECT_EQ(operation.GetString(0), "1|0|Area||||0|0||scale\\hashdouble\\hash\\hash0\\hash1\\hash0");

    // Cancel leaves the operation as it was.
    {
        CClassOperationPropertyDialog dialog(frame, &operation);
        dialog.m_pName->SetValue("Other");
        dialog.m_pParameters->SetSelection(0);
        // Removes the parameter from the dialog's copy, which Escape throws away.
        dialog.OnDeleteParameter();
        dialog.OnEscape();
    }
    EXPECT_EQ(operation.m_name, "Area");
    EXPECT_EQ(operation.m_parameters.GetSize(), 1);
}

TEST_F(ClassDialogs, PropertyListEditor)
{
    CPropertyContainer list;
    list.FromString("a=1");
    CPropertyListEditorDialog dialog(frame, list);
    EXPECT_EQ(dialog.m_pList->GetCount(), 1u);
    // The tag field is still empty, so nothing is added and a message appears.
    dialog.OnAdd();
    EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1018));
    // Adding does not replace a line with the same tag. The list now reads a 1, b 2, a 2.
    for (const char* tag : {"b", "a"})
    {
        dialog.m_pTag->SetValue(tag);
        dialog.m_pValue->SetValue("2");
        dialog.OnAdd();
    }
    EXPECT_EQ(dialog.m_pList->GetString(1), "b\t2");
    // The lower line's value wins for a repeated tag, at the first place.
    dialog.m_pList->MoveLine(2, 0);
    dialog.m_pList->SetSelection(1);
    dialog.OnDelete();
    // After the deletion the fields show the line that moved up into its place.
    EXPECT_EQ(dialog.m_pTag->GetValue(), "b");
    dialog.Accept();
    EXPECT_EQ(dialog.m_properties.GetString(0), "a=2#b=2");
}

TEST_F(ClassDialogs, SimpleObjectDialogs)
{
    auto* package = Find<CUMLEntityPackage>("Geometry");
    CUMLSimplePropertyDialog dialog(CUMLSimplePropertyDialog::IDD_PACKAGE);
    dialog.SetEntity(package);
    dialog.Show(editor, CUMLSimplePropertyDialog::IDD_PACKAGE);
    dialog.SetValues();
    // The name of a class is taken: refused, nothing applied.
    dialog.m_pText->SetValue("Shape");
    // Called directly to put the replacement colour into the dialog, as if it had been chosen
    // there.
    ClassDialogPickers().colour(&dialog, dialog.m_colour);
    dialog.Accept();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(ui.Boxes().back().text, ClassDiagramString(1016));
    EXPECT_EQ(package->GetTitle(), "Geometry");
    // The chosen colour must not be applied either: the name is checked before anything is
    // written.
    EXPECT_EQ(package->GetBkColor(), 16768477u);
    // The default name leaves the title, the colour is still applied.
    dialog.m_pText->SetValue(ClassDiagramString(1003));
    // The colour chosen before the refusal is still held by the dialog and is applied now.
    dialog.Accept();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(package->GetTitle(), "Geometry");
    EXPECT_EQ(package->GetBkColor(), 0x123456u);

    auto* label = Find<CUMLEntityLabel>("Class diagram");
    CUMLSimplePropertyDialog labelDialog(CUMLSimplePropertyDialog::IDD_LABEL);
    labelDialog.SetEntity(label);
    labelDialog.Show(editor, CUMLSimplePropertyDialog::IDD_LABEL);
    labelDialog.SetValues();
    labelDialog.m_pText->SetValue("A title");
    labelDialog.OnEscape();
    EXPECT_EQ(label->GetTitle(), "Class diagram");
    labelDialog.Show(editor, CUMLSimplePropertyDialog::IDD_LABEL);
    labelDialog.SetValues();
    labelDialog.m_pText->SetValue("A title");
    wxFont font;
    ClassDialogPickers().font(&labelDialog, font);
    // Size and weight are set in the dialog's own fields, from which Accept copies them to the
    // label.
    labelDialog.m_pointSize = 20;
    labelDialog.m_bold = true;
    labelDialog.Accept();
    EXPECT_EQ(label->GetTitle(), "A title");
    EXPECT_EQ(label->m_pointSize, 20);
    EXPECT_EQ(label->m_bold, 1);
}

TEST_F(ClassDialogs, Screenshots)
{
    wxString dir;
    // Without a folder there is nothing to do; GTEST_SKIP leaves the test at this point.
    if (!wxGetEnv("MORVENA_SHOT_DIR", &dir) || dir.empty())
        GTEST_SKIP() << "MORVENA_SHOT_DIR names no folder";
    for (int language : {1033, 1036})
    {
        // Set before the dialogs are built, so they are created in this language.
        AppCore().m_Language.SetInterfaceLanguage(language);
        const wxString suffix = language == 1036 ? "_fr" : "_en";
        {
            // Each dialog has a scope of its own and is gone before the next one is shown.
            CUMLClassPropertyDialog dialog;
            dialog.SetEntity(Find<CUMLEntityClass>("Shape"));
            dialog.Show(editor, CUMLClassPropertyDialog::IDD);
            dialog.SetValues();
            Shoot(dialog, "class_dialog" + suffix);
            dialog.OnEscape();
        }
        {
            CUMLTemplatePropertyDialog dialog;
            dialog.SetEntity(Find<CUMLEntityClass>("TList"));
            dialog.Show(editor, 152);
            dialog.SetValues();
            Shoot(dialog, "template_dialog" + suffix);
            dialog.OnEscape();
        }
        auto* box = Find<CUMLEntityClass>("Shape");
        {
            // Attribute 0, s_count, has a multiplicity and an initial value, so more of the fields
            // are filled.
            CClassAttributePropertyDialog dialog(frame, box->Attributes().GetAt(0));
            // Shown without a modal loop, so the test goes on and takes the picture itself.
            dialog.Show();
            Shoot(dialog, "attribute_dialog" + suffix);
        }
        {
            // Operation 2, Move, has two parameters to list; the first one also serves the next
            // dialog.
            CClassOperationPropertyDialog dialog(frame, box->Operations().GetAt(2));
            dialog.Show();
            Shoot(dialog, "operation_dialog" + suffix);
        }
        {
            CAddParameterDialog dialog(frame, box->Operations().GetAt(2)->m_parameters.GetAt(0));
            dialog.Show();
            Shoot(dialog, "parameter_dialog" + suffix);
        }
        {
            CClassDisplayPropertyDialog dialog(frame, DISPLAY_NO_MARKERS);
            dialog.Show();
            Shoot(dialog, "display_dialog" + suffix);
        }
        {
            CGetterSetterDialog dialog(frame, "GetCount", "SetCount", true, false);
            dialog.Show();
            Shoot(dialog, "getter_setter_dialog" + suffix);
        }
        {
            CPropertyListEditorDialog dialog(frame, box->Properties());
            dialog.Show();
            Shoot(dialog, "property_editor" + suffix);
        }
        for (int id : {CUMLSimplePropertyDialog::IDD_PACKAGE, CUMLSimplePropertyDialog::IDD_LABEL,
                       CUMLSimplePropertyDialog::IDD_INTERFACE, CUMLSimplePropertyDialog::IDD_NOTE})
        {
            CUMLSimplePropertyDialog dialog(id);
            // The title has to belong to the kind the id stands for. A note is found by its text,
            // which is its title.
            const char* title = id == CUMLSimplePropertyDialog::IDD_PACKAGE ? "Geometry"
                                : id == CUMLSimplePropertyDialog::IDD_LABEL ? "Class diagram"
                                : id == CUMLSimplePropertyDialog::IDD_INTERFACE
                                    ? "IDrawable"
                                    : "Shapes know their area and can be moved.";
            dialog.SetEntity(objs->FindObjectByTitle(title));
            dialog.Show(editor, id);
            dialog.SetValues();
            // The id keeps the four file names apart, and the suffix the two languages.
            Shoot(dialog, wxString::Format("object_dialog_%d", id) + suffix);
            dialog.OnEscape();
        }
    }
}

} // namespace
