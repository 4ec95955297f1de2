/*
 * Checks the code and HTML generated from a class diagram against exact expected text, and the way
 * generated files reach the disk. The fixture loads one stored diagram, points the container at
 * the folder of templates and goldens, and sends output to a temporary project folder. An export
 * uses settings held by the container, so template folder, project name, package and strip flag
 * have to be set before it is called. Output forms are picked by number: here 1 gives class
 * declarations and 2 gives HTML. The last test needs no diagram and covers the colour, name, text
 * file and folder helpers.
 */
#include "diagram/ClassDiagramFiles.h"
#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLLineSegment.h"

#include "../testlib/WxPrint.h"
#include "testlib/TempDir.h"

#include <wx/datetime.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A small class diagram: a package holding a class with attributes and operations with
// parameters, a class inheriting it by its property, a template and the interface the first class
// inherits by an inheritance link.
const char* const kDiagram =
    "uml_package:0.000000,0.000000,600.000000,400.000000,Geometry,40,0,,Arial,16768477;"
    "uml_class:100.000000,100.000000,260.000000,260.000000,Shape,20,0,40,Arial,14286847,,,0,2,5,"
    "0|1|m_count|int||0||,0|0|m_name|CString||||,0|2|Shape||||0|0||,0|2|~Shape||virtual=||0|0||,"
    "2|2|Area|double|query=||0|0||,"
    "0|2|Move||||0|0||dx\\hashint\\hash0\\hash0\\hash1\\hash0@dy\\hashint\\hash\\hash0\\hash1\\hash0,"
    "0|1|GetCount|int|query=||1|0|m_count|;"
    "uml_class:100.000000,300.000000,260.000000,400.000000,Circle,22,0,40,Arial,14286847,,baseClass=Shape,0,"
    "1,2,"
    "0|0|m_radius|double||1.0||,0|2|Area|double|query=||0|0||,0|2|Circle||||0|0||;"
    "uml_template:300.000000,100.000000,460.000000,180.000000,TList,21,0,40,Arial,14286847,,,0,class T,1,1,"
    "0|0|m_items|T*||||,0|2|Add||||0|0||item\\hashT\\hash\\hash1\\hash1\\hash0;"
    "uml_interface:400.000000,20.000000,432.000000,52.000000,IDrawable,60,0,40,Arial,14286847;"
    "uml_line:260.000000,36.000000,400.000000,36.000000,,71,0,40,,20,60,2,1,1,Arial,16777215,,,36,16,,;";

// One folder serves two ends: the container reads its templates here, and the golden files are
// read from here.
std::filesystem::path DataDir()
{
    return testlib::SourceDir() / "qa" / "diagram" / "data" / "classes";
}

// Binary mode keeps carriage returns as they are on platforms that would translate them. A file
// that cannot be opened reads as empty text, so an output that was not written shows up as a
// mismatch with a golden that has content.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Today's date and the guard identifiers change with every run: the goldens hold marks instead.
std::string Marked(const wxString& generated)
{
    std::string text = generated.utf8_string();
    const std::string date = wxDateTime::Now().Format("%x").utf8_string();
    // An empty date would be found at position 0 without end, hence the check. The search starts
    // from the front after a replacement and still ends, because the mark does not contain the
    // date.
    for (size_t at; !date.empty() && (at = text.find(date)) != std::string::npos;)
        text.replace(at, date.size(), "<date>");
    // A guard ends in four groups of capital hex digits after _H_, as in _H_1A_2B_3C_4D. That
    // whole run becomes one mark, while the text before _H_ is still compared with the golden.
    return std::regex_replace(text, std::regex("_H_[0-9A-F]+_[0-9A-F]+_[0-9A-F]+_[0-9A-F]+"), "_H_<guid>");
}

// Members are destroyed in reverse order, so the container goes before the temporary folder. Since
// gtest builds a fresh fixture for each test, a test may rename boxes, add members or set the
// strip flag without disturbing the others.
class ClassDiagramExport : public testing::Test
{
protected:
    void SetUp() override
    {
        // On a load error ASSERT ends SetUp, and gtest then skips the test body, so no test runs
        // on a half-read diagram.
        ASSERT_EQ(m_container.LoadDiagramText(kDiagram), 0);
        m_container.SetTemplateFolder(DataDir().string());
        m_container.SetProjectFolder(m_dir.Path().string());
        m_container.SetProjectName("Proj");
        // Every object lies in the package: the queries see them all.
        m_container.SetPackage("all");
    }
    // The title has to belong to a class or template box, since the result is handed back as a
    // reference. ASSERT_NE cannot stand here because it returns without a value.
    CUMLEntityClass& Box(const wxString& title)
    {
        auto* box = dynamic_cast<CUMLEntityClass*>(m_container.FindObjectByTitle(title));
        EXPECT_NE(box, nullptr);
        return *box;
    }
    // Output lies below the project folder in a folder for the project name and one for the
    // package title: Shape.h lands in Proj/Geometry.
    std::filesystem::path Out(const std::string& name) const
    {
        return m_dir.Path() / "Proj" / "Geometry" / name;
    }

    testlib::TempDir m_dir;
    CUMLEntityContainer m_container;
};

TEST_F(ClassDiagramExport, HeaderAndSourceFilesMatchTheGoldens)
{
    ASSERT_TRUE(m_container.ExportHeaderFiles()) << m_container.GetExportError();
    ASSERT_TRUE(m_container.ExportCppFiles()) << m_container.GetExportError();
    for (const char* name : {"Shape.h", "Shape.cpp", "Circle.h", "Circle.cpp", "TList.h"})
    {
        SCOPED_TRACE(name);
        // The comparison is byte for byte once the marks are in, so line ends and tabs taken from
        // the templates count as well.
        EXPECT_EQ(Marked(wxString::FromUTF8(ReadFile(Out(name)))),
                  ReadFile(DataDir() / (std::string(name) + ".golden")));
    }
    // A template has no source file.
    EXPECT_FALSE(std::filesystem::exists(Out("TList.cpp")));
    // Every generation makes a new guard.
    EXPECT_NE(Box("Shape").Export(1), Box("Shape").Export(1));
}

TEST_F(ClassDiagramExport, BaseClassesAndIncludes)
{
    // Shape gets its base from the stored line, whose ends name objects 20 and 60, that is Shape
    // and IDrawable. Circle gets its base from its baseClass property. The second call is handed
    // vectors that are already filled and has to replace their content, or IDrawable would still
    // be listed.
    std::vector<wxString> names, access;
    m_container.GetBaseClasses(Box("Shape"), names, access);
    EXPECT_EQ(names, std::vector<wxString>{"IDrawable"});
    EXPECT_EQ(access, std::vector<wxString>{"public"});
    m_container.GetBaseClasses(Box("Circle"), names, access);
    EXPECT_EQ(names, std::vector<wxString>{"Shape"});
    // C++ needs the full definition of a base class, so Shape is listed without the # mark.
    EXPECT_EQ(m_container.GetHeaderIncludes(Box("Circle")), std::vector<wxString>{"Shape"});
    EXPECT_EQ(m_container.GetPackagePath(Box("Circle")), "Geometry");

    // Pointers to a class are declared, objects of it included; the source includes what the
    // header does not.
    CUMLEntityClass& circle = Box("Circle");
    // The pointer type gives the entry #TList, where # stands for a forward declaration.
    circle.Attributes().Add(CAttribute::FromString("0|0|m_list|TList*|||||"));
    // A pointer to the class itself adds no entry, as its own name is already known inside its
    // definition.
    circle.Attributes().Add(CAttribute::FromString("0|0|m_next|Circle*|||||"));
    auto operation = COperation::FromString("0|2|Fill||||0|0||");
    auto parameter = std::make_unique<CParameter>();
    parameter->m_name = "shape";
    parameter->m_type = "Shape";
    // With m_out set and no reference the parameter is written as a pointer, Shape * shape. A
    // forward declaration would be enough for that, but Shape is already included as the base and
    // is not listed a second time.
    parameter->m_out = 1;
    operation->m_parameters.Add(std::move(parameter));
    circle.Operations().Add(std::move(operation));
    EXPECT_EQ(m_container.GetHeaderIncludes(circle), (std::vector<wxString>{"Shape", "#TList"}));
    EXPECT_EQ(m_container.GetSourceIncludes(circle), std::vector<wxString>{"TList"});
    EXPECT_EQ(circle.GetHeaderIncludeLines(), "#include \"Shape.h\"\r\nclass TList;\r\n");

    // With the strip flag the first letter of file and include names goes.
    m_container.SetStripLeadingClassLetter(1);
    // Stripping is about file names: the entry Shape becomes hape, while #TList keeps its first
    // letter because a forward declaration names the type and not a file.
    EXPECT_EQ(m_container.GetHeaderIncludes(circle), (std::vector<wxString>{"hape", "#TList"}));
    ASSERT_TRUE(m_container.ExportHeaderFiles()) << m_container.GetExportError();
    EXPECT_TRUE(std::filesystem::exists(Out("ircle.h")));
}

TEST_F(ClassDiagramExport, GeneratedListsAndBodies)
{
    CUMLEntityClass box;
    box.SetTitle("Foo");
    for (const char* op : {"0|0|a||||0|0||", "0|2|b||||0|0||", "0|0|c||||0|0||"})
        box.Operations().Add(COperation::FromString(op));
    // Operations keep their order and an access label is written wherever the access changes, so
    // private appears twice for private a, public b and private c. The construction heading is
    // written although Foo has neither constructor nor destructor.
    EXPECT_EQ(box.GetOperationList(1),
              "// Construction/destruction\r\n\r\n// Operations\r\n\r\nprivate:\r\n"
              "\tvoid a(  );\r\n\r\npublic:\r\n\tvoid b(  );\r\n\r\nprivate:\r\n\tvoid c(  );\r\n");
    box.Attributes().Add(CAttribute::FromString("0|2|a|int||0||"));
    box.Attributes().Add(CAttribute::FromString("0|2|b|int||1||"));
    EXPECT_EQ(box.GetAttributeList(1), "\tint a;\r\n\tint b;\r\n");
    // Initial values are left out of the declarations above and turn up here: the stored values 0
    // and 1 give a( 0 ) and b( 1 ).
    EXPECT_EQ(box.GetInitializerList(), " : a( 0 ),\r\nb( 1 )");
    EXPECT_EQ(box.Export(3), "");
    // Without a container there are no include lines, and no template to read.
    EXPECT_EQ(box.GetHeaderIncludeLines(), "");
}

TEST_F(ClassDiagramExport, HtmlBlocks)
{
    // Circle spans 100 to 260 across and 300 to 400 down. A lower part starts one pixel before the
    // part above it ends, so that their borders fall on each other: 300 + 36 - 1 = 335 and 335 +
    // 22 - 1 = 356. The stored colour 14286847 is 0xD9FFFF and comes out as ffffd9, its bytes
    // turned round.
    CUMLEntityClass& circle = Box("Circle");
    // Title part (name and one property) 2 x 14 + 8; attributes 22; operations 36, and 6 to fill the box.
    EXPECT_EQ(
        circle.GetHtmlBlock(),
        "<div style='position:absolute;overflow:hidden;left:100;top:300;width:160;height:36;border:1px solid "
        "black;background-color:#ffffd9;font-size:12;font-family:Arial;text-align:center;'><b>Circle</"
        "b><br>{ "
        "baseClass = Shape }</div>"
        "<div style='position:absolute;overflow:hidden;left:100;top:335;width:160;height:22;border:1px solid "
        "black;background-color:#ffffd9;font-size:12;font-family:Arial;text-align:left;'>-m_radius:double = "
        "1.0<br></div>"
        "<div style='position:absolute;overflow:hidden;left:100;top:356;width:160;height:42;border:1px solid "
        "black;background-color:#ffffd9;font-size:12;font-family:Arial;text-align:left;'>+Area(  ):double{ "
        "query }<br>+Circle(  )<br></div>");
    // Member texts are HTML-escaped so that a template type shows.
    circle.Attributes().GetAt(0)->m_type = "vector<int>";
    EXPECT_NE(circle.GetAttributeList(2).Find("vector&lt;int&gt;"), wxNOT_FOUND);

    // The note is 96 by 64, and its inner boxes are placed relative to its own corner. The text
    // box measures 96 - 2 = 94 by 64 - 11 = 53.
    CUMLEntityNote note;
    note.SetRect(10, 20, 106, 84);
    note.SetTitle("a<b");
    EXPECT_EQ(
        note.Export(2),
        "<div style='position:absolute;left:10;top:20;width:96;height:64;border:1px solid black;"
        "background-color:#dfffdf;'><div style='position:absolute;left:86;top:-1;width:9:height:9;"
        "background-image:url(\"images/note.gif\");background-repeat:no-repeat;'>&nbsp;&nbsp;&nbsp;&nbsp;"
        "</div><div style='position:absolute;left:1;top:10;width:94;height:53;font-size:12;"
        "font-family:Arial;text-align:left;overflow:hidden;'>a&lt;b</div></div>");
    EXPECT_EQ(note.Export(0), "");
    CUMLEntityLabel label;
    label.SetRect(0, 0, 100, 40);
    label.SetTitle("two\r\nlines");
    label.m_bold = 1;
    EXPECT_EQ(label.Export(2),
              "<div style='position:absolute;left:0;top:0;width:100;height:40;font-family:Arial;"
              "font-size:12;overflow:hidden;font-weight:bold;font-style:normal;text-decoration:"
              "none;'>two<br>lines</div>");
    // The tab takes the top 16 of the 80 units, and the body fills the other 64 over the full
    // width of 112.
    CUMLEntityPackage package;
    package.SetRect(0, 0, 112, 80);
    package.SetTitle("Pk");
    EXPECT_EQ(package.Export(2),
              "<div style='position:absolute;left:8;top:0;width:80;height:16;border:1px solid black;"
              "background-color:#ddddff;'>&nbsp;</div><div style='position:absolute;left:0;top:16;width:112;"
              "height:64;border:1px solid black;background-color:#ddddff;text-align:center;font-family:Arial;"
              "font-size:12;overflow:hidden;'><b>Pk</b></div>");

    // A link: its line, the inheritance arrow where it meets the interface, its title above.
    auto* link = dynamic_cast<CUMLLineSegment*>(m_container.FindObjectByName("71"));
    // The link is found by its stored name 71, as it has no title yet. It runs from 260 to 400 at
    // height 36: the arrow starts at 400 - 16 = 384 across and 36 - 4 = 32 down, and the title, 18
    // high, starts at 36 - 18 = 18.
    ASSERT_NE(link, nullptr);
    link->SetTitle("x<y");
    EXPECT_EQ(
        link->Export(2),
        "<div style='position:absolute;left:260;top:36;width:140;height:1;border-top:1px solid black;'>&nbsp;"
        "</div><div style='position:absolute;left:384;top:32;width:17;height:9;background-image:url("
        "\"images/rarrow.gif\");background-repeat:no-repeat;'>&nbsp;</div><div style='position:absolute;"
        "left:260;top:18;width:140;height:18;font-family:Arial;font-size:12;background-color:transparent;"
        "text-align:center;'>x&lt;y</div>");
    // An invisible link leaves no trace in the page: its title is still set, yet that is not
    // written either.
    link->AddLineStyle(STYLE_INVISIBLE);
    EXPECT_EQ(link->Export(2), "");
    EXPECT_EQ(link->Export(0), "");

    // An empty diagram: the built-in head, a div of height 100 and the built-in foot.
    CUMLEntityContainer empty;
    // This folder is not created, so there is no template to read and the built-in text steps in.
    // For header files the same situation is a failure, as the end of the next test shows.
    empty.SetTemplateFolder((m_dir.Path() / "none").string());
    empty.SetProjectName("P&Q");
    std::vector<wxString> lines;
    empty.Export(lines, 2);
    EXPECT_EQ(
        lines,
        (std::vector<wxString>{
            "<html>", "<head>", "<title>P&amp;Q</title>", "<meta name=\"generator\" content=\"Morvena\">",
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">", "</head>", "<body>",
            "<div style='position:relative;height:100;'>", "</div>", "</body>", "</html>"}));
}

TEST_F(ClassDiagramExport, FilesStayInsideTheProjectFolderOrNoneIsWritten)
{
    // A class whose name would climb out of the folder refuses the whole set.
    auto* package = m_container.FindObjectByTitle("Geometry");
    package->CDiagramEntity::SetTitle("..");
    // The title is set by a qualified call, which runs the CDiagramEntity version, so an override
    // cannot change the text first. The package title names a folder, so Proj/../Shape.h would
    // land beside Proj, which is why both places are checked.
    EXPECT_FALSE(m_container.ExportHeaderFiles());
    EXPECT_FALSE(m_container.GetExportError().empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "Proj" / "Shape.h"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "Shape.h"));
    // Nothing of the set stays, not even the folders made for it.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "Proj"));

    // A link where a folder is expected is not followed.
    package->CDiagramEntity::SetTitle("Geometry");
    // Proj is made by hand because the refused export left none. Geometry in it is a link to this
    // folder, where files would turn up if the link were followed.
    const std::filesystem::path outside = m_dir.Path() / "outside";
    std::filesystem::create_directory(outside);
    std::filesystem::create_directory(m_dir.Path() / "Proj");
    std::filesystem::create_directory_symlink(outside, m_dir.Path() / "Proj" / "Geometry");
    EXPECT_FALSE(m_container.ExportHeaderFiles());
    EXPECT_TRUE(std::filesystem::is_empty(outside));

    // A link in place of a file is replaced, never written through.
    std::filesystem::remove(m_dir.Path() / "Proj" / "Geometry");
    // The call above removed the link and not the folder behind it. A real folder takes its place
    // so that the next export can succeed.
    std::filesystem::create_directory(m_dir.Path() / "Proj" / "Geometry");
    const std::filesystem::path target = m_dir.Write("target.txt", "keep");
    // Writing through this link would change target.txt. Replacing the link leaves the text keep
    // alone and turns Shape.h into a regular file.
    std::filesystem::create_symlink(target, Out("Shape.h"));
    ASSERT_TRUE(m_container.ExportHeaderFiles()) << m_container.GetExportError();
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(Out("Shape.h")));

    // A folder that cannot be written: told, and no file of the set appears.
    if (::geteuid() != 0)
    {
        // Without Geometry the export has to create it in Proj, whose mode 0500 allows entering
        // and listing but no new entries. Root is not held back by mode bits, hence the check on
        // the user.
        std::filesystem::remove_all(m_dir.Path() / "Proj" / "Geometry");
        ::chmod((m_dir.Path() / "Proj").c_str(), 0500);
        EXPECT_FALSE(m_container.ExportCppFiles());
        EXPECT_FALSE(m_container.GetExportError().empty());
        ::chmod((m_dir.Path() / "Proj").c_str(), 0700);
    }
    // A missing template is a failure, not an empty file.
    m_container.SetTemplateFolder((m_dir.Path() / "none").string());
    // Proj got its write permission back above, so that its content can be removed. An old Shape.h
    // is still there if the block above was skipped, and the last check would find it.
    std::filesystem::remove_all(m_dir.Path() / "Proj");
    EXPECT_FALSE(m_container.ExportHeaderFiles());
    EXPECT_FALSE(std::filesystem::exists(Out("Shape.h")));
}

TEST(ClassDiagramFiles, HelpersAndFolders)
{
    // The lowest byte is red: 0x123456 holds red 56, green 34 and blue 12, which gives 563412.
    // Leading zeros are kept, so the result has six digits.
    EXPECT_EQ(ColorrefToHex(0xD9FFFF), "ffffd9");
    EXPECT_EQ(ColorrefToHex(0x0000FF), "ff0000");
    EXPECT_EQ(ColorrefToHex(0x123456), "563412");
    EXPECT_EQ(ColorrefToHex(0), "000000");
    // The # mark is ignored when names are compared: B is present as #B, and #A as A, so neither
    // is added and the entries already there keep their form.
    std::vector<wxString> names{"A", "#B"};
    AddUniqueClassName("B", names);
    AddUniqueClassName("#A", names);
    AddUniqueClassName("C", names);
    EXPECT_EQ(names, (std::vector<wxString>{"A", "#B", "C"}));
    EXPECT_TRUE(GetProgramFolder().EndsWith("/"));

    testlib::TempDir dir;
    wxString lines = dir.Write("three.txt", "a\r\nb\nc").string();
    // Both kinds of line end are accepted and replaced by the one given to the constructor. The
    // last line gets one too, although the file ends without it.
    CTextFile file(wxString(), "\n");
    wxString text;
    ASSERT_TRUE(file.ReadTextFile(lines, text));
    EXPECT_EQ(text, "a\nb\nc\n");
    wxString emptyFile = dir.Write("empty.txt", "").string();
    // An empty file is a successful read that clears the text left by the read before, unlike the
    // absent file below, which fails with a message.
    ASSERT_TRUE(file.ReadTextFile(emptyFile, text));
    EXPECT_EQ(text, "");
    wxString missing = dir.FileW("missing.txt");
    EXPECT_FALSE(file.ReadTextFile(missing, text));
    EXPECT_FALSE(file.GetErrorMessage().empty());

    CDiskObject disk;
    EXPECT_FALSE(disk.MakeFolderPath(wxString()));
    EXPECT_EQ(disk.GetErrorMessage(), "CDiskObject internal error");
    // Slash and backslash both separate folders, so this makes three nested ones. The second call
    // finds them in place and succeeds as well.
    const wxString deep = dir.FileW("a/b\\c");
    ASSERT_TRUE(disk.MakeFolderPath(deep));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "a" / "b" / "c"));
    EXPECT_TRUE(disk.MakeFolderPath(deep));
    // Making an empty file over an existing one drops its four bytes. The attempt after it fails
    // because full.txt is a file and cannot hold an entry x.
    const std::filesystem::path full = dir.Write("a/full.txt", "data");
    ASSERT_TRUE(disk.MakeEmptyFile(wxString(full.string())));
    EXPECT_EQ(std::filesystem::file_size(full), 0u);
    EXPECT_FALSE(disk.MakeEmptyFile(wxString((dir.Path() / "a" / "full.txt" / "x").string())));
    EXPECT_FALSE(disk.GetErrorMessage().empty());
    // A usable name is a single path component: not empty, not a dot entry, without separators of
    // either kind and without a line break. A dot inside a name is accepted, as in Shape.h.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "x\ny"})
        EXPECT_FALSE(CDiskObject::IsSafeName(bad)) << bad;
    EXPECT_TRUE(CDiskObject::IsSafeName("Shape.h"));
}

} // namespace
