/*
 * Tests how a diagram entity reads and writes its text form, keeps its rectangle within size
 * limits, answers hit tests and passes selection on to its group. The text is a type name, a colon
 * and comma-separated values, with separators inside a value escaped, so parsing, splitting and
 * escaping depend on each other. Size limits take effect when a rectangle is set, so the geometry
 * tests set the limits first. Group selection works through the container that owns the entities.
 */
#include "diagram/DiagramEntity.h"
#include "diagram/DiagramEntityContainer.h"

#include "../testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

TEST(DiagramEntityText, CommonFieldsTable)
{
    struct Case
    {
        const char* element;
        bool accepted;
        double left, top, right, bottom;
        const char* title;
        const char* name;
        int group;
    };
    // An element needs the type "basic", a single colon and at least seven fields; further fields
    // are ignored and the closing semicolon is optional. Text that is no plain finite decimal
    // reads as 0, and a group of 99999999999 is held at 2147483647.
    const Case cases[] = {
        {"basic:1.5,2,10.25,20,My\\commatitle,A7,3;", true, 1.5, 2, 10.25, 20, "My,title", "A7", 3},
        {"basic:1,2,3,4,a,b", false, 9, 9, 19, 19, "old", "keep", 1},
        {"basic:1,2,3,4,a,b,0,x,y;", true, 1, 2, 3, 4, "a", "b", 0},
        {"basic:1,2,3,4,a:b,c,0;", false, 9, 9, 19, 19, "old", "keep", 1},
        {"other:1,2,3,4,a,b,0;", false, 9, 9, 19, 19, "old", "keep", 1},
        {"basic:;", false, 9, 9, 19, 19, "old", "keep", 1},
        {"basic:x,2e1,-3,+4,t\\semicolon\\colon,n,grp;", true, 0, 20, -3, 4, "t;:", "n", 0},
        {"basic:nan,inf,1e400,0x10,t,n,99999999999;", true, 0, 0, 0, 0, "t", "n", 2147483647},
        {" basic : 1,2,3,4,a,b,5 ", true, 1, 2, 3, 4, "a", "b", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        CDiagramEntity entity;
        // A limit of -1 means none, so the expected edges can be exactly those read, even where
        // right (-3) lies left of left (0).
        entity.SetSizeLimits({-1, -1}, {-1, -1});
        entity.SetRect(9, 9, 19, 19);
        entity.SetTitle("old");
        entity.SetName("keep");
        entity.SetGroup(1);
        // A refused element must leave the entity untouched, which is why those rows expect the
        // values set just above.
        EXPECT_EQ(entity.FromString(c.element), c.accepted);
        EXPECT_EQ(entity.GetLeft(), c.left);
        EXPECT_EQ(entity.GetTop(), c.top);
        EXPECT_EQ(entity.GetRight(), c.right);
        EXPECT_EQ(entity.GetBottom(), c.bottom);
        EXPECT_EQ(entity.GetTitle(), c.title);
        EXPECT_EQ(entity.GetName(), c.name);
        EXPECT_EQ(entity.GetGroup(), c.group);
    }
}

TEST(DiagramEntityText, RestIsHandedBackUnescaped)
{
    CDiagramEntity entity;
    wxString data = "1,2,3,4,a,b,0,x\\comma,y";
    ASSERT_TRUE(entity.ParseCommonFields(data));
    // The remainder stays escaped because a derived type still has to split it at commas;
    // unescaping here would turn two fields into three.
    EXPECT_EQ(data, "x\\comma,y");
    data = "1,2,3,4,a,b,0";
    ASSERT_TRUE(entity.ParseCommonFields(data));
    EXPECT_EQ(data, "");
}

TEST(DiagramEntityText, WritesSixDecimalsAndEscapes)
{
    CDiagramEntity entity;
    ASSERT_TRUE(entity.FromString("basic:1.5,2,10.25,20,My\\commatitle,A7,3;"));
    EXPECT_EQ(entity.GetString(), "basic:1.500000,2.000000,10.250000,20.000000,My\\commatitle,A7,3;");

    entity.SetTitle("two\r\nlines: a;b,c");
    const wxString text = entity.GetString();
    EXPECT_EQ(text,
              "basic:1.500000,2.000000,10.250000,20.000000,two\\newlinelines\\colon a\\semicolonb\\commac,"
              "A7,3;");
    CDiagramEntity read;
    ASSERT_TRUE(read.FromString(text));
    EXPECT_EQ(read.GetTitle(), "two\r\nlines: a;b,c");
}

TEST(DiagramEntityText, FullEscapesRoundTrip)
{
    const wxString original = "a:b;c,d|e#f\r\ng\rh\n";
    wxString text = original;
    EscapeDiagramText(text);
    // Only the pair \r\n becomes \newline; a lone \r or \n passes through unchanged.
    EXPECT_EQ(text, "a\\colonb\\semicolonc\\commad\\bare\\hashf\\newlineg\rh\n");
    UnescapeDiagramText(text);
    EXPECT_EQ(text, original);
}

TEST(DiagramEntityText, SplitStringKeepsEmptyParts)
{
    struct Case
    {
        const char* text;
        std::vector<wxString> parts;
    };
    // Fields are found by position, so empty parts have to count: two commas in "a,b," give three
    // parts.
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {"", {""}},
        {",", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, ','), c.parts) << c.text;
}

TEST(DiagramEntityGeometry, SetRectKeepsSizeLimits)
{
    CDiagramEntity entity;
    entity.SetSizeLimits({8, 8}, {-1, -1});
    entity.SetRect(0, 0, 0, 0);
    // The left and top edges stay put and the right and bottom edges move to meet a limit.
    EXPECT_EQ(entity.GetRight(), 8);
    EXPECT_EQ(entity.GetBottom(), 8);

    entity.SetSizeLimits({1, 1}, {20, -1});
    entity.SetRect(0, 0, 50, 50);
    EXPECT_EQ(entity.GetRight(), 20);
    EXPECT_EQ(entity.GetBottom(), 50);

    // Coordinates from a damaged text at the ends of the int range.
    entity.SetRect(-3e9, -3e9, 3e9, 3e9);
    // The width of 6e9 is cut to 20 from the left edge, which only works in floating point since
    // -3e9 does not fit an int.
    EXPECT_EQ(entity.GetRight(), -3e9 + 20);
    entity.SetRect(platform::PixelRect{30, 40, 10, 20});
    // The pixel overload puts swapped edges in order: 30 and 10 become left 10 and right 30.
    EXPECT_EQ(entity.GetRect(), (platform::PixelRect{10, 20, 30, 40}));
}

TEST(DiagramEntityGeometry, HitTest)
{
    CDiagramEntity small;
    small.SetSizeLimits({-1, -1}, {-1, -1});
    small.SetRect(100, 100, 110, 102);
    // Inside the squares of handles 2, 5 and 8: the highest code wins.
    EXPECT_EQ(small.HitTest({97, 100}), DEHT_LEFTMIDDLE);

    CDiagramEntity empty;
    empty.SetSizeLimits({-1, -1}, {-1, -1});
    empty.SetRect(50, 50, 50, 50);
    // Even a rectangle without area can be hit a few units away, here 3 left and 2 down, while 10
    // left misses.
    EXPECT_EQ(empty.HitTest({47, 52}), DEHT_BODY);
    EXPECT_EQ(empty.HitTest({40, 50}), DEHT_NONE);

    CDiagramEntity box;
    box.SetRect(0, 0, 100, 60);
    EXPECT_EQ(box.HitTest({50, 30}), DEHT_BODY);
    EXPECT_EQ(box.HitTest({100, 60}), DEHT_BOTTOMRIGHT);
    EXPECT_EQ(box.HitTest({50, 0}), DEHT_TOPMIDDLE);
    EXPECT_EQ(box.HitTest({200, 200}), DEHT_NONE);
}

TEST(DiagramEntityGroups, SelectingOneSelectsItsGroup)
{
    CDiagramEntityContainer container;
    CDiagramEntity* a = container.Add(std::make_unique<CDiagramEntity>());
    CDiagramEntity* b = container.Add(std::make_unique<CDiagramEntity>());
    CDiagramEntity* c = container.Add(std::make_unique<CDiagramEntity>());
    CDiagramEntity* loose = container.Add(std::make_unique<CDiagramEntity>());
    a->SetGroup(5);
    b->SetGroup(5);
    c->SetGroup(6);
    // Clears the flag after the setup, so the check below shows that selecting alone does not
    // count as a change.
    container.SetModified(false);

    a->Select(true);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(c->IsSelected());
    EXPECT_FALSE(loose->IsSelected());
    EXPECT_FALSE(container.IsModified());

    container.UnselectAll();
    loose->Select(true);
    EXPECT_FALSE(a->IsSelected() || b->IsSelected() || c->IsSelected());
}

} // namespace
