/*
 * Checks behaviour definitions as they are copied, written to text, read back and offered in
 * choice lists. Most tests fill a CBehaviorArray through Add, pass it to the functions under test
 * and compare the fields. Damaged text gets particular attention: a bad record must be dropped
 * without losing its neighbours. The last group reads its labels from the language database, which
 * the fixture has to load first.
 */
#include "core/AppCore.h"
#include "protocol/Behavior.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

// Appends without touching m_NextBehaviorId, so tests that care about the next id set it
// themselves.
void Add(CBehaviorArray& behaviors, int id, const wxString& name, char key, int type = 1, int color = 255)
{
    auto b = std::make_unique<CBehavior>();
    b->m_Id = id;
    b->m_Name = name;
    b->m_Key = static_cast<std::uint8_t>(key);
    b->m_Type = type;
    b->m_Color = color;
    behaviors.m_Items.push_back(std::move(b));
}

TEST(BehaviorDefs, DefaultsAndCopies)
{
    const CBehavior b;
    EXPECT_EQ(b.m_Id, -1);
    EXPECT_EQ(b.m_IdProtocol, -1);
    EXPECT_EQ(b.m_Key, 0);
    EXPECT_EQ(b.m_Type, 1);
    EXPECT_EQ(b.m_Visible, 1);
    EXPECT_EQ(b.m_ShowPositions, 0);
    EXPECT_EQ(b.m_PositionMode, 2);
    EXPECT_EQ(b.m_MarkerSize, 2);
    EXPECT_EQ(b.m_Distance, 2);
    EXPECT_EQ(b.m_DistanceInBaseUnit, 0);

    CBehaviorArray source;
    source.m_NextBehaviorId = 9;
    Add(source, 4, "Grooming", 'G');
    source.m_Items[0]->m_MarkerSize = 5;
    CBehaviorArray copy;
    // Starts with a behaviour of its own to show that copying replaces the contents and does not
    // append to them.
    Add(copy, 1, "Old", 'O');
    CopyBehaviors(copy, source);
    EXPECT_EQ(copy.m_NextBehaviorId, 9);
    ASSERT_EQ(GetBehaviorCount(copy), 1);
    // Different pointers mean that the copy owns its own objects, so emptying it later does not
    // reach the source.
    EXPECT_NE(GetBehaviorAt(copy, 0), GetBehaviorAt(source, 0));
    EXPECT_EQ(GetBehaviorAt(copy, 0)->m_Name, "Grooming");
    EXPECT_EQ(GetBehaviorAt(copy, 0)->m_MarkerSize, 5);
    EXPECT_EQ(GetBehaviorAt(copy, 1), nullptr);
    EXPECT_EQ(GetBehaviorAt(copy, -1), nullptr);
    DeleteAllBehaviors(copy);
    EXPECT_EQ(GetBehaviorCount(copy), 0);
}

TEST(BehaviorDefs, TextRoundTrips)
{
    CBehaviorArray empty;
    // A leading 0, the next id, which starts at 1, and the number of behaviours. The records
    // follow after these.
    EXPECT_EQ(FormatBehaviorDefs(empty), "0|1|0");

    CBehaviorArray behaviors;
    behaviors.m_NextBehaviorId = 6;
    Add(behaviors, 4, "Grooming", 'G', 1, 255);
    Add(behaviors, 5, "Rearing é", '1', 0, 0x00FF8040);
    Add(behaviors, 2, "", 'Z', 0, 0);
    const wxString text = FormatBehaviorDefs(behaviors);
    // Each record is id;name;key;type;colour in decimal. The key '1' is written as its character
    // code 49, and the colour 0x00FF8040 as 16744512. An empty name still keeps its place between
    // the separators.
    EXPECT_EQ(text, "0|6|3|4;Grooming;71;1;255|5;Rearing é;49;0;16744512|2;;90;0;0");

    CBehaviorArray read;
    // Blanks and line ends around the text are ignored. The protocol id is not part of the text,
    // so the caller passes it and every behaviour read receives it.
    ParseBehaviorDefs(read, "  " + text + " \n", 12);
    EXPECT_EQ(read.m_NextBehaviorId, 6);
    ASSERT_EQ(GetBehaviorCount(read), 3);
    for (int i = 0; i < 3; ++i)
    {
        const CBehavior& a = *GetBehaviorAt(behaviors, i);
        const CBehavior& b = *GetBehaviorAt(read, i);
        EXPECT_EQ(b.m_Id, a.m_Id);
        EXPECT_EQ(b.m_Name, a.m_Name);
        EXPECT_EQ(b.m_Key, a.m_Key);
        EXPECT_EQ(b.m_Type, a.m_Type);
        EXPECT_EQ(b.m_Color, a.m_Color);
        EXPECT_EQ(b.m_IdProtocol, 12);
    }
    EXPECT_EQ(FormatBehaviorDefs(read), text);

    // A stray NUL from a damaged file must not cut the rest of the record off.
    CBehaviorArray withNul;
    // The explicit length of 3 keeps the NUL and the b: without it the string would end after the
    // a.
    Add(withNul, 8, wxString(L"a\0b", 3), 'K');
    CBehaviorArray reread;
    ParseBehaviorDefs(reread, FormatBehaviorDefs(withNul), 12);
    ASSERT_EQ(GetBehaviorCount(reread), 1);
    EXPECT_EQ(reread.m_Items[0]->m_Name, wxString(L"a\0b", 3));
    EXPECT_EQ(reread.m_Items[0]->m_Key, 'K');
}

TEST(BehaviorDefs, DamagedRecordsAreDropped)
{
    struct Case
    {
        const char* text;
        int nextId;
        // Ids and names of the behaviours read, in order.
        std::vector<std::pair<int, const char*>> read;
    };
    // A record needs exactly five fields, so the separator inside Groo;ming makes six and loses
    // that one, while Sniff after it is kept. Type 2 and an empty id also drop a record, but an
    // empty name does not. The stated count is not used as a limit: 9 and 0 both yield whatever
    // valid records follow. Without a next id field the old value 3 stays.
    const Case cases[] = {
        {"0|5|1|4;Grooming;71;2;255", 5, {}},
        {"0|5|1|4;Grooming;71;1;255", 5, {{4, "Grooming"}}},
        {"0|5|2|4;Groo;ming;71;1;255|6;Sniff;83;0;0", 5, {{6, "Sniff"}}},
        {"0|5|9|4;A;65;1|6;B;66;0;0||7;C;67", 5, {{6, "B"}}},
        {"0|5|0|;A;65;1;0|8;;68;0;1", 5, {{8, ""}}},
        {"0|7", 7, {}},
        {"0", 3, {}},
        {"", 3, {}},
    };
    for (const Case& c : cases)
    {
        CBehaviorArray behaviors;
        behaviors.m_NextBehaviorId = 3;
        // Must be gone after every case, even the empty text, which shows that parsing clears the
        // array first.
        Add(behaviors, 1, "left from before", 'Q');
        ParseBehaviorDefs(behaviors, c.text, 2);
        EXPECT_EQ(behaviors.m_NextBehaviorId, c.nextId) << c.text;
        ASSERT_EQ(static_cast<std::size_t>(GetBehaviorCount(behaviors)), c.read.size()) << c.text;
        for (std::size_t i = 0; i < c.read.size(); ++i)
        {
            EXPECT_EQ(behaviors.m_Items[i]->m_Id, c.read[i].first) << c.text;
            EXPECT_EQ(behaviors.m_Items[i]->m_Name, c.read[i].second) << c.text;
        }
    }
    CBehaviorArray toggle;
    ParseBehaviorDefs(toggle, "0|5|1|4;Grooming;71;1;255", 2);
    EXPECT_EQ(toggle.m_Items[0]->m_Key, 'G');
    EXPECT_EQ(toggle.m_Items[0]->m_Type, 1);
}

TEST(BehaviorDisplay, HiddenIdsAndPositionOptions)
{
    CBehaviorArray behaviors;
    Add(behaviors, 3, "a", 'A');
    Add(behaviors, 5, "b", 'D');
    Add(behaviors, 7, "c", 'E');
    EXPECT_EQ(GetHiddenBehaviorsText(behaviors), "");
    behaviors.m_Items[0]->m_Visible = 0;
    behaviors.m_Items[2]->m_Visible = 0;
    EXPECT_EQ(GetHiddenBehaviorsText(behaviors), "3,7");

    // Behaviour 9 does not exist; the last record is cut.
    SetBehaviorDisplayFromText(behaviors, "0,9,1,1,1,1,1,3,1,7,4,-5,2,5,0,3,0,100,0,7,1,1");
    // After the leading 0 the text holds groups of six: id, show, mode, size, distance, unit flag.
    // The group 3,1,7,4,-5,2 gives mode 2 because 7 is out of range, distance 0 because -5 is
    // negative, and flag 1 because 2 is not zero.
    const CBehavior& b3 = *behaviors.m_Items[0];
    EXPECT_EQ(b3.m_ShowPositions, 1);
    EXPECT_EQ(b3.m_PositionMode, 2);
    EXPECT_EQ(b3.m_MarkerSize, 4);
    EXPECT_EQ(b3.m_Distance, 0);
    EXPECT_EQ(b3.m_DistanceInBaseUnit, 1);
    const CBehavior& b5 = *behaviors.m_Items[1];
    EXPECT_EQ(b5.m_ShowPositions, 0);
    EXPECT_EQ(b5.m_PositionMode, 3);
    EXPECT_EQ(b5.m_MarkerSize, 0);
    EXPECT_EQ(b5.m_Distance, 100);
    EXPECT_EQ(b5.m_DistanceInBaseUnit, 0);
    const CBehavior& b7 = *behaviors.m_Items[2];
    // The cut group 7,1,1 does hold a value for showing positions, yet nothing of it is applied.
    EXPECT_EQ(b7.m_ShowPositions, 0);
    EXPECT_EQ(b7.m_PositionMode, 2);

    SetBehaviorDisplayFromText(behaviors, "");
    // An empty field voids its whole group: behaviour 5 keeps mode 3, although the text has a
    // valid 1 in that place.
    SetBehaviorDisplayFromText(behaviors, "0,5,,1,1,1,1");
    EXPECT_EQ(b5.m_PositionMode, 3);
}

TEST(BehaviorChoices, KeysHeldByOthersAreNotOffered)
{
    CBehaviorArray behaviors;
    Add(behaviors, 1, "a", 'A');
    Add(behaviors, 2, "b", '1');

    // Joins the offered keys into one string and checks on the way that each label is the
    // character whose code is the entry's data.
    auto keys = [](const tChoiceList& list)
    {
        wxString text;
        for (const tChoiceEntry& e : list.m_Entries)
        {
            EXPECT_EQ(e.m_Text, wxString(static_cast<wchar_t>(e.m_Data)));
            text += e.m_Text;
        }
        return text;
    };
    struct Case
    {
        int currentKey;
        const char* offered;
        int selection;
    };
    // A and 1 are held by the two behaviours, so each is offered only when it is the current key.
    // In the second row the 20 letters take indexes 0 to 19 and the digit 0 takes 20, which puts 1
    // at 21.
    const Case cases[] = {
        {'A', "ADEFGHIJKLMOPQRSTUWYZ023456789", 0},
        {'1', "DEFGHIJKLMOPQRSTUWYZ0123456789", 21},
        {'G', "DEFGHIJKLMOPQRSTUWYZ023456789", 3},
        // A key no longer offered (a video shortcut) selects the first entry.
        {'B', "DEFGHIJKLMOPQRSTUWYZ023456789", 0},
        {0, "DEFGHIJKLMOPQRSTUWYZ023456789", 0},
    };
    for (const Case& c : cases)
    {
        const tChoiceList list = GetBehaviorKeyChoices(behaviors, c.currentKey);
        EXPECT_EQ(keys(list), c.offered) << c.currentKey;
        EXPECT_EQ(list.m_Selection, c.selection) << c.currentKey;
    }
}

// Texts in English, from the language database the build makes.
class BehaviorTexts : public testing::Test
{
protected:
    // Runs once before the first test of this group. The language is set on the shared AppCore
    // object, so it stays in force for tests that run later in the same program.
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

TEST_F(BehaviorTexts, PositionModesAndMarkerSizes)
{
    const tChoiceList modes = GetPositionModeChoices(3);
    ASSERT_EQ(modes.m_Entries.size(), 4u);
    EXPECT_EQ(modes.m_Selection, 3);
    EXPECT_EQ(modes.m_Entries[0].m_Text, "Start");
    EXPECT_EQ(modes.m_Entries[0].m_Text, LangString(1370));
    EXPECT_EQ(modes.m_Entries[3].m_Text, LangString(1373));
    EXPECT_EQ(modes.m_Entries[3].m_Data, 3);
    // Values outside 0 to 3 fall back to entry 2, the same mode a new CBehavior starts with.
    EXPECT_EQ(GetPositionModeChoices(4).m_Selection, 2);
    EXPECT_EQ(GetPositionModeChoices(-1).m_Selection, 2);

    const tChoiceList sizes = GetMarkerSizeChoices(5);
    ASSERT_EQ(sizes.m_Entries.size(), 6u);
    EXPECT_EQ(sizes.m_Selection, 5);
    EXPECT_EQ(sizes.m_Entries[5].m_Text, LangString(1379));
    EXPECT_EQ(sizes.m_Entries[5].m_Data, 5);
    // Sizes run from 0 to 5, so 6 falls back to 2, again the default of a new behaviour.
    EXPECT_EQ(GetMarkerSizeChoices(6).m_Selection, 2);
}

} // namespace
