/*
 * Checks the stored text form of class diagram elements and their members. Text is read into
 * objects, by the factory for one element or by the container for a whole diagram, and written
 * back, and the result has to match to the byte, with the corrections made while reading spelled
 * out in tables. The member tests then cover the numbered output forms of attributes, parameters,
 * operations and property lists. The last tests run the same elements through clone, duplicate,
 * copy and paste, undo and redo, and compare the stored text again to show that no field is lost.
 */
#include "diagram/DiagramClipboardHandler.h"
#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityFactory.h"

#include "../testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

// One element of each class-diagram kind, written as the program writes them.
const char* const kPackage =
    "uml_package:0.000000,0.000000,400.000000,300.000000,Outer,40,0,,Arial,16768477;";
// After the coordinates, title, name and a further number comes the package, here 40, the name of
// kPackage. Behind the colour stand the stereotype, the properties, a number, the counts of
// attributes and operations, and then the members. Commas part the fields, bars the parts of a
// member, at signs the parameters, and a hash parts properties or the parts of a parameter. Such
// characters inside a text are stored as words, as in std\colon\colonstring.
const char* const kClass =
    "uml_class:10.000000,100.000000,200.000000,240.000000,Shape,20,0,40,Arial,14286847,abstract,"
    "author=me\\hashquery=,0,2,2,1|1|m_count|int|0..5|0||,0|2|m_name|std\\colon\\colonstring||||,"
    "2|2|Area|double|query=||0|0||,"
    "0|2|Move||||0|0||dx\\hashint\\hash0\\hash0\\hash1\\hash0@dy\\hashint\\hash\\hash1\\hash0\\hash1;";
// A template has one field more than a class: its type text, class T, stands before the two
// counts.
const char* const kTemplate = "uml_template:220.000000,100.000000,380.000000,180.000000,TList,21,0,,Arial,"
                              "14286847,,,0,class T,1,1,0|0|m_items|T*||||,"
                              "0|2|Add||||0|0||item\\hashconst T\\hash\\hash1\\hash1\\hash0;";
const char* const kInterface =
    "uml_interface:300.000000,20.000000,332.000000,52.000000,IShape,60,0,,Arial,14286847;";
const char* const kNote =
    "uml_note:20.000000,250.000000,116.000000,314.000000,A note\\comma with a comma,30,0,,Arial,14680031;";
const char* const kLabel = "uml_label:150.000000,250.000000,250.000000,264.000000,Hi,50,0,,Arial,0,12,0,0,0;";
// The 20 and 60 are the names of kClass and kInterface, the two objects the line joins.
const char* const kLine =
    "uml_line:200.000000,136.000000,300.000000,136.000000,,71,0,,,20,60,2,1,1,Arial,16777215,,,36,16,,;";
const char* const kStart = "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1;";

// The order is relied on: the class is the third element, and the undo test fetches it by index 2.
wxString AllKinds()
{
    return wxString(kStart) + kPackage + kClass + kTemplate + kInterface + kNote + kLabel + kLine;
}

// The element with its common fields changed by edit.
template <class F> wxString Edited(const wxString& element, F edit)
{
    // The first colon ends the kind, as later ones are stored escaped. Escaped commas likewise
    // keep the split true to the field positions. The closing semicolon stays in the last field
    // and so comes back when the fields are joined.
    const wxString head = element.BeforeFirst(':') + ":";
    std::vector<wxString> fields = SplitString(element.Mid(head.length()), ',');
    edit(fields);
    wxString joined;
    for (size_t i = 0; i < fields.size(); ++i)
        joined += (i > 0 ? "," : "") + fields[i];
    return head + joined;
}

// The element as it reads with another name: copies keep everything else.
wxString Renamed(const wxString& element, const wxString& from, const wxString& to)
{
    return Edited(element,
                  [&](std::vector<wxString>& fields)
                  {
                      // Field 5 is the name, after four coordinates and the title: in kClass field
                      // 4 is Shape and field 5 is 20. The check on the old name catches a shift of
                      // the fields before the wrong one is overwritten.
                      EXPECT_EQ(fields[5], from);
                      fields[5] = to;
                  });
}

// The element moved by (dx, dy), as the program writes six decimals.
wxString Moved(const wxString& element, double dx, double dy)
{
    return Edited(element,
                  [&](std::vector<wxString>& fields)
                  {
                      // The first four fields are left, top, right and bottom, so even positions
                      // move by dx and odd ones by dy. Moving kClass by 10 and 10 turns 10, 100,
                      // 200, 240 into 20, 110, 210, 250, and the size stays.
                      for (int i = 0; i < 4; ++i)
                          fields[i] =
                              FormatDiagramDouble(ParseDiagramDouble(fields[i]) + (i % 2 == 0 ? dx : dy));
                  });
}

TEST(ClassDiagramText, EachKindWritesBackByteForByteInADiagram)
{
    // Loading alone must not mark the diagram as modified, and writing it out gives the same
    // elements in the same order.
    CUMLEntityContainer container;
    EXPECT_EQ(container.LoadDiagramText(AllKinds()), 0);
    ASSERT_EQ(container.GetSize(), 8);
    EXPECT_EQ(container.GetDiagramText(), AllKinds());
    EXPECT_FALSE(container.IsModified());
}

TEST(ClassDiagramText, ElementsReadAndWrittenByTheFactory)
{
    struct Case
    {
        const char* element;
        const char* type;    // the kind built; nullptr: refused
        const char* written; // with ";"
    };
    // Seven fields are the least an element needs: the class that ends after 2,0 is read, while
    // the one that ends after its name is refused. The closing semicolon may be left out of the
    // input but is part of the written form. The counts written are those of the members actually
    // read, which is why 2147483647 and -5 come back as 1 and 0.
    const Case cases[] = {
        // The example of a class without members.
        {"uml_class:10.000000,20.000000,138.000000,100.000000,Foo,7,0,,Arial,14286847,,,0,0,0", "uml_class",
         "uml_class:10.000000,20.000000,138.000000,100.000000,Foo,7,0,,Arial,14286847,,,0,0,0;"},
        // Stereotype with an escaped colon, one public attribute; enlarged to its minimum (128 x 80:
        // three margins and four rows).
        {"uml_class:0,0,0,0,A,1,0,,Arial,255,x\\colony,,2,1,0,0|2|v|int|||||;", "uml_class",
         "uml_class:0.000000,0.000000,128.000000,80.000000,A,1,0,,Arial,255,x\\colony,,2,1,0,0|2|v|int||||;"},
        // Two attributes announced, one present: one is read.
        {"uml_class:0,0,128,64,A,1,0,,Arial,255,,,0,2,0,0|2|v|int||||", "uml_class",
         "uml_class:0.000000,0.000000,128.000000,64.000000,A,1,0,,Arial,255,,,0,1,0,0|2|v|int||||;"},
        // Huge and negative counts read only what is there.
        {"uml_class:0,0,128,64,A,1,0,,Arial,255,,,0,2147483647,-5,0|2|v|int||||", "uml_class",
         "uml_class:0.000000,0.000000,128.000000,64.000000,A,1,0,,Arial,255,,,0,1,0,0|2|v|int||||;"},
        // A spaced title loses its spaces; missing class fields read as empty or 0.
        {"uml_class:0,0,128,64,My Class,2,0", "uml_class",
         "uml_class:0.000000,0.000000,128.000000,64.000000,MyClass,2,0,,,0,,,0,0,0;"},
        // The template example; the class box refuses its type text.
        {"uml_template:0.000000,0.000000,128.000000,64.000000,TList,5,0,,Arial,14286847,,,0,class T,0,0",
         "uml_template",
         "uml_template:0.000000,0.000000,128.000000,64.000000,TList,5,0,,Arial,14286847,,,0,class T,0,0;"},
        // An interface keeps its 32 x 32.
        {"uml_interface:0,0,50,70,I,9,0,pk,Arial,1", "uml_interface",
         "uml_interface:0.000000,0.000000,32.000000,32.000000,I,9,0,pk,Arial,1;"},
        // A package without a title is at least 128 wide; one with a title keeps 112.
        {"uml_package:0,0,100,80,,41,0,,Arial,16768477", "uml_package",
         "uml_package:0.000000,0.000000,128.000000,80.000000,,41,0,,Arial,16768477;"},
        {"uml_package:0,0,112,80,P,42,0,,Arial,16768477", "uml_package",
         "uml_package:0.000000,0.000000,112.000000,80.000000,P,42,0,,Arial,16768477;"},
        // A note never smaller than 96 x 64.
        {"uml_note:0,0,10,10,,43,0,,Arial,14680031", "uml_note",
         "uml_note:0.000000,0.000000,96.000000,64.000000,,43,0,,Arial,14680031;"},
        // A label's own fields; missing ones read as 0.
        {"uml_label:0,0,100,14,Hi,44,0,a\\commab,Arial,255,12,1", "uml_label",
         "uml_label:0.000000,0.000000,100.000000,14.000000,Hi,44,0,a\\commab,Arial,255,12,1,0,0;"},
        // Refused: too few common fields, unknown kinds, an unescaped colon.
        {"uml_class:0,0,128,64,A,1", nullptr, nullptr},
        {"uml_entity:0,0,128,64,A,1,0", nullptr, nullptr},
        {"uml_dummy:0,0,0,0,,1,0", nullptr, nullptr},
        {"uml_note:0,0,96,64,a:b,1,0", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        std::unique_ptr<CUMLEntity> object = CreateUMLEntityFromText(c.element);
        // For a refused element the factory returns null, and the loop goes on before the object
        // is used.
        if (c.type == nullptr)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), c.type);
        EXPECT_EQ(object->GetString(), c.written);
    }
}

TEST(ClassDiagramText, ControlCharactersInTextsAreMeasuredAndKept)
{
    // The font renderer refuses control characters: reading and sizing must not stop on them.
    const std::string title("a\r\r\0\0\x01b", 7);
    // The title above is built with its length given, as it is again in the conversion below.
    // Without that, both would stop at the first zero character and the rest would not be tried.
    for (const char* head : {"uml_label:0,0,100,14,", "uml_note:0,0,96,64,", "uml_class:0,0,128,64,"})
    {
        SCOPED_TRACE(head);
        const wxString element = head + wxString::FromUTF8(title.data(), title.size()) + ",9,0,,Arial,0";
        std::unique_ptr<CUMLEntity> object = CreateUMLEntityFromText(element);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->GetTitle().StartsWith("a"));
    }
}

TEST(ClassDiagramText, MembersOfAStoredClass)
{
    // The closing semicolon is cut off, so the factory gets the bare element. The unique_ptr owns
    // the object, and box is a second view of it that is valid as long as object lives.
    std::unique_ptr<CUMLEntity> object = CreateUMLEntityFromText(wxString(kClass).BeforeLast(';'));
    auto* box = dynamic_cast<CUMLEntityClass*>(object.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetPackage(), "40");
    EXPECT_EQ(box->GetStereotype(), "abstract");
    EXPECT_TRUE(box->IsAbstract());
    // A property without a value shows as its bare name, so the stored query= reads as query.
    EXPECT_EQ(box->Properties().GetString(2), "{ author = me, query }");
    ASSERT_EQ(box->Attributes().GetSize(), 2);
    // The stored member starts with 1|1: the first number holds the flags, where 1 is static, and
    // the second the access, where 1 is protected.
    const CAttribute& count = *box->Attributes().GetAt(0);
    EXPECT_EQ(count.m_flags, MEMBER_STATIC);
    EXPECT_EQ(count.m_access, ACCESS_PROTECTED);
    EXPECT_EQ(count.m_multiplicity, "0..5");
    EXPECT_EQ(count.m_initialValue, "0");
    // A type with colons, stored escaped, reads back whole.
    EXPECT_EQ(box->Attributes().GetAt(1)->m_type, "std::string");
    ASSERT_EQ(box->Operations().GetSize(), 2);
    const COperation& area = *box->Operations().GetAt(0);
    // Flag 2 marks an abstract operation. Being const is not a flag: it follows from the query
    // property.
    EXPECT_EQ(area.m_flags, MEMBER_ABSTRACT);
    EXPECT_EQ(area.m_returnType, "double");
    EXPECT_TRUE(area.IsConst());
    const COperation& move = *box->Operations().GetAt(1);
    ASSERT_EQ(move.m_parameters.GetSize(), 2);
    // A parameter is stored as name, type, default value, reference, in and out. For dy the
    // default is empty and the numbers are 1, 0 and 1, the reverse of those of dx, so a mix-up of
    // the fields would show.
    const CParameter& dy = *move.m_parameters.GetAt(1);
    EXPECT_EQ(dy.m_name, "dy");
    EXPECT_EQ(dy.m_type, "int");
    EXPECT_EQ(dy.m_defaultValue, "");
    EXPECT_EQ(dy.m_reference, 1);
    EXPECT_EQ(dy.m_in, 0);
    EXPECT_EQ(dy.m_out, 1);
}

TEST(ClassMembers, StoredFormsOfMembers)
{
    // Attributes need eight fields, operations ten, parameters six.
    EXPECT_EQ(CAttribute::FromString("0|2|v|int|||"), nullptr);
    // Eight fields are enough, and the next line shows that an empty ninth is accepted. Operations
    // are stricter: the calls below refuse both nine and eleven.
    ASSERT_NE(CAttribute::FromString("0|2|v|int||||"), nullptr);
    // Letters where a number is expected read as 0 and do not make the member fail.
    const auto letters = CAttribute::FromString("x|y|v|int|||||");
    EXPECT_EQ(letters->m_flags, 0);
    EXPECT_EQ(letters->m_access, 0);
    EXPECT_EQ(COperation::FromString("0|2|f|||0|0||"), nullptr);
    EXPECT_EQ(COperation::FromString("0|2|f||||0|0|||"), nullptr);
    EXPECT_EQ(CParameter::FromString("x#int#0#0#1"), nullptr);

    CAttribute attribute;
    attribute.m_flags = MEMBER_STATIC;
    attribute.m_access = ACCESS_PUBLIC;
    attribute.m_name = "count";
    attribute.m_type = "int";
    attribute.m_multiplicity = "0..5";
    attribute.m_initialValue = "0";
    EXPECT_EQ(attribute.GetString(0), "1|2|count|int|0..5|0||");
    attribute.m_multiplicity = "a,b";
    // Commas separate the members of a class, so one inside a text is stored as a word. Reading
    // turns it back, as the next check shows.
    EXPECT_EQ(attribute.GetString(0), "1|2|count|int|a\\commab|0||");
    EXPECT_EQ(CAttribute::FromString(attribute.GetString(0))->m_multiplicity, "a,b");

    CAttributeContainer two;
    two.Add(CAttribute::FromString("0|2|a|int|||||"));
    two.Add(CAttribute::FromString("0|0|b|int|||||"));
    // A comma goes before a member and not after it. The list can thus follow the counts directly,
    // and an empty list adds nothing, which gives the ending 0,0,0 of a class without members. The
    // empty ninth field of the input is dropped.
    EXPECT_EQ(two.GetString(), ",0|2|a|int||||,0|0|b|int||||");
    COperationContainer none;
    EXPECT_EQ(none.GetString(), "");
}

TEST(ClassMembers, LinesAndDeclarations)
{
    const auto attribute = [](const char* text) { return CAttribute::FromString(text); };
    struct AttributeCase
    {
        const char* stored;
        const char* display;     // markers shown
        const char* declaration; // header form
    };
    // The line shown in the box keeps the whole multiplicity, while the declaration takes the
    // upper bound: 0..5 becomes 5, 1..n becomes n, and a lone star stays. The initial value
    // appears in the box but not in the declaration. The signs +, # and - stand for access 2, 1
    // and 0.
    const AttributeCase attributes[] = {
        {"1|2|count|int|0..5|0||", "+count:int[ 0..5 ] = 0", "static int count[ 5 ];"},
        {"0|0|p|int|*|||", "-p:int[ * ]", "int p[ * ];"},
        {"0|1|n|int|1..n||a=1|", "#n:int[ 1..n ]{ a = 1 }", "int n[ n ];"},
    };
    for (const AttributeCase& c : attributes)
    {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(attribute(c.stored)->GetDisplayString(false), c.display);
        EXPECT_EQ(attribute(c.stored)->GetString(3), c.declaration);
    }
    // Markers hidden, the stereotype leads the line.
    EXPECT_EQ(attribute("0|0|v|int||||key")->GetDisplayString(true),
              wxString::FromUTF8("\xC2\xAB key \xC2\xBB v:int"));

    CParameter x;
    x.m_name = "x";
    x.m_type = "int";
    struct ParameterCase
    {
        int reference, out;
        const char* definition;
        const char* uml;
    };
    // Reference decides first: it gives an ampersand, with const in front unless the parameter is
    // also an output. Without it, an output becomes a pointer and anything else is passed by
    // value. The UML form ignores the reference and writes inout where m_out is set.
    for (const ParameterCase& c :
         {ParameterCase{1, 1, "int & x", "inout x:int"}, ParameterCase{1, 0, "const int & x", "x:int"},
          ParameterCase{0, 1, "int * x", "inout x:int"}, ParameterCase{0, 0, "int x", "x:int"}})
    {
        x.m_reference = c.reference;
        x.m_out = c.out;
        EXPECT_EQ(x.GetString(1), c.definition);
        EXPECT_EQ(x.GetString(3), c.definition);
        EXPECT_EQ(x.GetString(2), c.uml);
    }
    x.m_reference = x.m_out = 0;
    x.m_defaultValue = "0";
    // Form 3 is for declarations and carries the default value. Form 1 is for definitions and
    // leaves it out, because C++ does not accept the same default argument twice.
    EXPECT_EQ(x.GetString(3), "int x = 0");
    EXPECT_EQ(x.GetString(1), "int x");

    COperation empty;
    // A new operation is private and has no name, so the minus sign and the empty parentheses are
    // all that is left.
    EXPECT_EQ(empty.GetDisplayString(false, false), "-(  )");
    COperation get;
    get.m_access = ACCESS_PUBLIC;
    get.m_name = "GetValue";
    get.m_returnType = "double";
    get.m_properties.Add("query", "");
    auto index = std::make_unique<CParameter>();
    index->m_name = "index";
    index->m_type = "int";
    get.m_parameters.Add(std::move(index));
    EXPECT_EQ(get.GetDisplayString(false, false), "+GetValue( index:int ):double{ query }");
    // With both flags set the access sign and the parameter names go: index:int becomes int.
    // Return type and properties stay.
    EXPECT_EQ(get.GetDisplayString(true, true), "GetValue( int ):double{ query }");
    // The query property is written as const, the same rule that IsConst follows. Form 6 adds a
    // body with a reminder to the same line.
    EXPECT_EQ(get.GetString(3), "\tdouble GetValue( int index ) const;");
    EXPECT_EQ(get.GetString(6), "\tdouble GetValue( int index ) const {\r\n\t\t// TODO: Implement\r\n\t};");
    COperation f;
    f.m_name = "f";
    f.m_flags = MEMBER_ABSTRACT;
    // An operation without a return type is declared void. The abstract flag gives both the
    // virtual in front and the = 0 behind.
    EXPECT_EQ(f.GetString(3), "\tvirtual void f(  ) = 0;");
    f.m_flags = MEMBER_STATIC;
    EXPECT_EQ(f.GetString(3), "\tstatic void f(  );");
    f.m_properties.Add("virtual", "");
    // Forms 5 and 7 write no return type, as C++ wants it for constructors and destructors, and
    // form 7 adds a body. The virtual property is used here, while the static flag set above does
    // not appear.
    EXPECT_EQ(f.GetString(5), "\tvirtual f(  );");
    EXPECT_EQ(f.GetString(7), "\tvirtual f(  ) {\r\n\t\t//TODO: Implement\r\n\t};");
    EXPECT_EQ(f.GetString(4), "");
}

TEST(ClassMembers, PropertyLists)
{
    CPropertyContainer list;
    EXPECT_EQ(list.GetString(0), "");
    EXPECT_EQ(list.GetString(2), "");
    EXPECT_EQ(list.GetPropertyValue("query"), "");
    // The text is split at the hashes. The second a replaces the first, the parts bad, x=y=z and
    // the empty one are dropped because they do not hold exactly one equals sign, and b= is kept.
    // Two properties remain.
    list.FromString("a=1#a=2#bad#x=y=z##b=");
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetPropertyValue("a"), "2");
    // A property stored without a value answers true, so that it can be told from an absent one,
    // which answered with empty text above. The stored form still writes b= with nothing behind
    // it.
    EXPECT_EQ(list.GetPropertyValue("b"), "true");
    EXPECT_EQ(list.GetString(0), "a=2#b=");
    EXPECT_EQ(list.GetString(2), "{ a = 2, b }");
    list.Add("c<", "&");
    // Form 4 puts the properties on lines of their own and escapes names and values for HTML.
    EXPECT_EQ(list.GetString(4), "{ a = 2<br>b<br>c&lt; = &amp; }");
    list.RemoveProperty("a");
    EXPECT_EQ(list.GetString(0), "b=#c<=&");
    CPropertyContainer copy;
    copy.Add("old", "");
    // Copying replaces the whole list: the property old is gone afterwards.
    copy.Copy(list);
    EXPECT_EQ(copy.GetString(0), "b=#c<=&");
}

TEST(ClassDiagramText, CopiesKeepEveryFieldUnderANewName)
{
    // The container is given a pointer to the clipboard, which is declared first and therefore
    // outlives it.
    CDiagramClipboardHandler clipboard;
    CUMLEntityContainer container(&clipboard);
    ASSERT_EQ(container.LoadDiagramText(AllKinds()), 0);
    // The class sits in a package: every object is shown.
    container.SetPackage("all");
    for (const char* element : {kPackage, kClass, kTemplate, kInterface, kNote, kLabel})
    {
        SCOPED_TRACE(element);
        CDiagramEntity* original = nullptr;
        for (int i = 0; i < container.GetSize(); ++i)
            if (container.GetAt(i)->GetString() == element)
                original = container.GetAt(i);
        ASSERT_NE(original, nullptr);
        // A clone gets a name of its own, so the expected text is the original with that name put
        // in.
        const std::unique_ptr<CDiagramEntity> clone = original->Clone();
        EXPECT_EQ(clone->GetType(), original->GetType());
        EXPECT_EQ(clone->GetString(), Renamed(element, original->GetName(), clone->GetName()));

        const int before = container.GetSize();
        container.Duplicate(original);
        ASSERT_EQ(container.GetSize(), before + 1);
        // A duplicate is appended at the end, at the index that equals the former size, and lies
        // 10 further right and 10 further down.
        CDiagramEntity* duplicate = container.GetAt(before);
        EXPECT_EQ(duplicate->GetString(),
                  Moved(Renamed(element, original->GetName(), duplicate->GetName()), 10, 10));
        // The added object is taken out again, so that the next step starts from the same eight
        // elements.
        container.RemoveAt(before);

        // Selecting one object after clearing the selection makes sure that one element is copied
        // and pasted.
        container.UnselectAll();
        container.Select(original, true);
        container.CopyAllSelected();
        container.Paste();
        ASSERT_EQ(container.GetSize(), before + 1);
        CDiagramEntity* pasted = container.GetAt(before);
        const wxString renamed = Renamed(element, original->GetName(), pasted->GetName());
        // A paste may be placed beside the original; everything but the place is kept.
        EXPECT_EQ(pasted->GetString(), Moved(renamed, pasted->GetLeft() - original->GetLeft(),
                                             pasted->GetTop() - original->GetTop()));
        container.RemoveAt(before);
        container.UnselectAll();
    }
    // Neither copying nor removing the copies may leave a trace in the originals.
    EXPECT_EQ(container.GetDiagramText(), AllKinds());
}

TEST(ClassDiagramText, UndoAndRedoBringBackTheMembers)
{
    CUMLEntityContainer container;
    container.SetUndoDepth(10);
    ASSERT_EQ(container.LoadDiagramText(AllKinds()), 0);
    container.SetPackage("all");
    auto* box = dynamic_cast<CUMLEntityClass*>(container.GetAt(2));
    ASSERT_NE(box, nullptr);
    // A change of members alone differs, so that it is a step of its own.
    const std::unique_ptr<CDiagramEntity> before = box->Clone();
    // A clone has a new name, and that alone would make the two differ. With name and old id set
    // back, the members are what is left to tell them apart.
    before->SetName(box->GetName());
    dynamic_cast<CUMLEntity&>(*before).SetOldId(box->GetOldId());
    // The snapshot is taken before the change, as it is the state that Undo returns to.
    container.Snapshot();
    box->Attributes().RemoveAll();
    box->Operations().RemoveAll();
    EXPECT_TRUE(box->Differs(*before));
    const wxString emptied = container.GetDiagramText();
    // Both counts have dropped to 0 while stereotype and properties are still there. This is the
    // text that Redo has to produce again.
    EXPECT_NE(emptied.Find("author=me\\hashquery=,0,0,0;"), wxNOT_FOUND);
    container.Undo();
    EXPECT_EQ(container.GetDiagramText(), AllKinds());
    container.Redo();
    EXPECT_EQ(container.GetDiagramText(), emptied);
}

} // namespace
