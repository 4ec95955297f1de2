/*
 * Checks the text form of CAction, its descriptions and the list of kinds offered to the user.
 * Texts are parsed over an action that already holds other values, which shows the fields a short
 * text leaves alone. Each result is then formatted and read again to confirm that the two
 * directions agree.
 */
#include "protocol/Action.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

TEST(ActionText, ReadsUpToTheFirstMissingField)
{
    struct Case
    {
        const char* text;
        int id, kind;
        bool record;
        std::uint32_t fourcc;
        int idEvent, paramA, paramB;
    };
    // Read over 0|9|1|1|-1|8|7|6|: fields not reached keep those values.
    const Case cases[] = {
        {"0|2|0|0|877677894|1|-1|1|", 2, 0, false, kFourccFMP4, 1, -1, 1},
        // Complete texts of the older form: the recording kinds become the tracking ones, and the
        // recording flag is the one the text holds.
        {"0|3|2|1|877677894|1|-1|1|", 3, 0, true, kFourccFMP4, 1, -1, 1},
        {"0|3|2|0|877677894|1|-1|1|", 3, 0, false, kFourccFMP4, 1, -1, 1},
        {"0|3|3|0|877677894|1|-1|1|", 3, 1, false, kFourccFMP4, 1, -1, 1},
        {"0|3|2|0|877677894|1|-1|", 3, 2, false, kFourccFMP4, 1, -1, 6},
        {"0|3|3|0|877677894|1|-1||5|", 3, 3, false, kFourccFMP4, 1, -1, 6},
        {"0|3|0|00|877677894|1|-1|1|", 3, 0, true, kFourccFMP4, 1, -1, 1},
        {"0|4|1|0|-1|2|0|0|", 4, 1, false, 0xFFFFFFFFu, 2, 0, 0},
        {"0|7|", 7, 1, true, 0xFFFFFFFFu, 8, 7, 6},
        {"0||2|", 9, 1, true, 0xFFFFFFFFu, 8, 7, 6},
        {"", 9, 1, true, 0xFFFFFFFFu, 8, 7, 6},
    };
    for (const Case& c : cases)
    {
        CAction action;
        action.ParseParams("0|9|1|1|-1|8|7|6|");
        action.ParseParams(c.text);
        EXPECT_EQ(action.m_Id, c.id) << c.text;
        EXPECT_EQ(action.m_Kind, c.kind) << c.text;
        EXPECT_EQ(action.m_Record, c.record) << c.text;
        EXPECT_EQ(action.m_Fourcc, c.fourcc) << c.text;
        EXPECT_EQ(action.m_IdEvent, c.idEvent) << c.text;
        EXPECT_EQ(action.m_ParamA, c.paramA) << c.text;
        EXPECT_EQ(action.m_ParamB, c.paramB) << c.text;

        CAction reread;
        reread.ParseParams(action.FormatParams());
        // FormatParams writes a complete text, so kinds 2 and 3 would come back as 0 and 1 and
        // could not compare equal.
        if (action.m_Kind < 2)
        {
            EXPECT_EQ(reread, action) << c.text;
        }
    }
}

TEST(ActionText, DefaultActionOfANewFlow)
{
    CAction action;
    action.m_Id = 2;
    action.m_IdEvent = 1;
    EXPECT_EQ(action.FormatParams(), "0|2|0|0|877677894|1|-1|1|");
}

TEST(ActionText, DescriptionsAndKinds)
{
    struct Case
    {
        int kind;
        bool record;
        const char* text;
    };
    // The recording flag adds its second line only when tracking starts: kind 1 ignores it. An
    // unknown kind such as 4 gives an empty text.
    const Case cases[] = {
        {0, false, "Start tracking"},
        {0, true, "Start tracking\nStart recording the video"},
        {1, true, "Stop tracking"},
        {2, false, "Start recording the video"},
        {3, false, "Stop recording the video"},
        {4, false, ""},
    };
    for (const Case& c : cases)
    {
        CAction action;
        action.m_Kind = c.kind;
        action.m_Record = c.record;
        EXPECT_EQ(action.GetDescription(), c.text) << c.kind;
    }

    const tChoiceList kinds = GetActionKindChoices();
    // Kinds 2 and 3 still have descriptions but are not offered as choices.
    ASSERT_EQ(kinds.m_Entries.size(), 2u);
    EXPECT_EQ(kinds.m_Entries[0].m_Text, "Start tracking");
    EXPECT_EQ(kinds.m_Entries[0].m_Data, 0);
    EXPECT_EQ(kinds.m_Entries[1].m_Data, 1);
    EXPECT_EQ(kinds.m_Selection, 0);
}

} // namespace
