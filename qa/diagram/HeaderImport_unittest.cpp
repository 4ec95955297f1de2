/*
 * Checks how the text of a C++ header becomes the title, base classes, attributes and operations
 * of a class box. The box lives in a container, which receives the message when an import is
 * refused. Text goes in through ImportHeaderText and files through ImportHeader; both tell by
 * their result whether the input was accepted. Results are compared in the stored record form of
 * the members, so one string covers names, types, access and parameters.
 */
#include "diagram/ClassDiagramFiles.h"
#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"

#include "../testlib/WxPrint.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

namespace
{

// The box inside a container, so that import errors have a place to go.
struct Imported
{
    // Takes any class box, such as the template kind. The container takes ownership and box only
    // borrows the pointer, so it is valid as long as this object lives.
    explicit Imported(std::unique_ptr<CUMLEntityClass> made = std::make_unique<CUMLEntityClass>())
    {
        box = static_cast<CUMLEntityClass*>(container.Add(std::move(made)));
    }
    CUMLEntityContainer container;
    CUMLEntityClass* box = nullptr;
};

// Joins attributes before operations, so the order between the two kinds in the header is not
// compared: s_count comes ahead of Set although the header declares it later.
wxString MemberTexts(const CUMLEntityClass& box)
{
    return box.Attributes().GetString() + box.Operations().GetString();
}

TEST(HeaderImport, TheUsualLayoutOfAClass)
{
    Imported import;
    // The box is emptied first.
    import.box->Attributes().Add(CAttribute::FromString("0|0|old|int|||||"));
    // Holds a forward declaration, which must not be taken for the class, and a second class,
    // whose member m_not must not appear in the box.
    const char* header = "#pragma once\n"
                         "/* a comment\n   over lines */\n"
                         "class Foo;\n"
                         "class Foo : public Bar, protected Baz\n"
                         "{\n"
                         "    int m_hidden; // before any label: private\n"
                         "public:\n"
                         "    int m_x;\n"
                         "    void Set( int x );\n"
                         "    virtual double Get() const = 0;\n"
                         "\tstatic int s_count[4];\n"
                         "    void Take(const CString& s, int* p, int n=0);\n"
                         "    int Inline() { return 1; };\n"
                         "protected slots:\n"
                         "    Foo::Foo();\n"
                         "};\n"
                         "class Other { public: int m_not; };\n";
    ASSERT_TRUE(import.box->ImportHeaderText(header));
    EXPECT_EQ(import.box->GetTitle(), "Foo");
    // Access words before the bases are dropped and the base names are joined by a space.
    EXPECT_EQ(import.box->Properties().GetString(0), "baseClass=Bar Baz");
    // The first two fields are flags and access. m_hidden stands before any label and gets 0,
    // public members get 2, static sets flag 1, and a pure virtual sets flag 2. A void result is
    // stored as an empty type. In parameters the separator is written as \hash; the pointer p
    // keeps int as its type and differs from a plain int only in its last mark.
    EXPECT_EQ(MemberTexts(*import.box),
              ",0|0|m_hidden|int||||"
              ",0|2|m_x|int||||"
              ",1|2|s_count|int|4|||"
              ",0|2|Set||||0|0||x\\hashint\\hash\\hash0\\hash1\\hash0"
              ",2|2|Get|double|virtual=\\hashquery=||0|0||"
              ",0|2|Take||||0|0||s\\hashCString\\hash\\hash1\\hash1\\hash0"
              "@p\\hashint\\hash\\hash0\\hash1\\hash1@n\\hashint\\hash0\\hash0\\hash1\\hash0"
              ",0|2|Inline|int|||0|0||"
              ",0|2|Foo||||0|0||");
    EXPECT_TRUE(import.container.GetExportError().empty());
}

TEST(HeaderImport, TemplateHead)
{
    // The template kind of box is needed here, as it has the parameter type read from the template
    // head; the cast below relies on it.
    Imported import(std::make_unique<CUMLEntityClassTemplate>());
    ASSERT_TRUE(import.box->ImportHeaderText(
        "template< class T > class TList : public B\n{\npublic:\n T* m_first;\n};\n"));
    EXPECT_EQ(import.box->GetTitle(), "TList");
    EXPECT_EQ(static_cast<CUMLEntityClassTemplate*>(import.box)->GetParameterType(), "class T");
    EXPECT_EQ(import.box->Properties().GetPropertyValue("baseClass"), "B");
    // An attribute keeps the star in its type, unlike a pointer parameter of an operation.
    EXPECT_EQ(MemberTexts(*import.box), ",0|2|m_first|T*||||");
}

TEST(HeaderImport, HostileInputIsToldAndLeavesAnEmptyBox)
{
    struct Case
    {
        std::string text;
        bool accepted;
        // Left empty for a refused text whose exact message is not compared; that there is a
        // message is still checked.
        wxString error;
    };
    // An open comment and an inline body without its end have messages of their own. The text with
    // the zero byte is given a length, since a plain literal would end at that byte.
    const Case cases[] = {
        {"class A\n{\n/* never closed\nint x;\n", false, ClassDiagramString(1021)},
        {"class A\n{\npublic:\nint f() { return 1; }\n", false, ClassDiagramString(1020)},
        // An unterminated class: its members are read as far as they go.
        {"class A\n{\npublic:\nint x;\n", true, wxString()},
        {std::string("class A\n{\nint \0x;\n};\n", 20), false, wxString()},
        {"no class at all\n", true, wxString()},
        {"class\n", true, wxString()},
        {"class ;\n{\n}\n)(;\n", true, wxString()},
        {"class A\n{\n(((;\n);\n:\n;\n", true, wxString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Imported import;
        import.box->Operations().Add(COperation::FromString("0|0|old||||0|0||"));
        // Built from pointer and size, so the zero byte reaches the importer instead of cutting
        // the text short.
        const wxString text = wxString::FromUTF8(c.text.data(), c.text.size());
        EXPECT_EQ(import.box->ImportHeaderText(text), c.accepted);
        if (!c.accepted)
        {
            // The operation added above must be gone: a refused import leaves no members, neither
            // old ones nor those read so far.
            EXPECT_EQ(import.box->Operations().GetSize(), 0);
            EXPECT_FALSE(import.container.GetExportError().empty());
            if (!c.error.empty())
            {
                EXPECT_EQ(import.container.GetExportError(), c.error);
            }
        }
    }
}

TEST(HeaderImport, FilesThatCannotBeImported)
{
    testlib::TempDir dir;
    Imported import;
    EXPECT_FALSE(import.box->ImportHeader(dir.FileW("missing.h")));
    EXPECT_FALSE(import.container.GetExportError().empty());
    // Binary bytes are told, not parsed.
    std::string binary = "class A\n{\n";
    // Appends each of the 256 byte values once, zero included.
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    EXPECT_FALSE(import.box->ImportHeader(wxString(dir.Write("binary.h", binary).string())));
    EXPECT_FALSE(import.container.GetExportError().empty());
    // A file beyond the limit is refused before it is read whole.
    std::string huge(CTextFile::kMaxSize + 1, ' ');
    // One byte over the limit, and only spaces, so the size is the reason for refusing it.
    EXPECT_FALSE(import.box->ImportHeader(wxString(dir.Write("huge.h", huge).string())));
    EXPECT_FALSE(import.container.GetExportError().empty());
    // A large header of many comments and members reads in one pass.
    std::string many = "class Big\n{\npublic:\n";
    for (int i = 0; i < 100000; ++i)
        many += "/* c */ int m" + std::to_string(i) + ";\n";
    many += "};\n";
    // The same box that refused three files must accept this one. The exact count also shows that
    // none of their members stayed behind.
    ASSERT_TRUE(import.box->ImportHeader(wxString(dir.Write("many.h", many).string())));
    EXPECT_EQ(import.box->Attributes().GetSize(), 100000);
}

} // namespace
