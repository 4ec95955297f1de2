/*
 * Tests the text form of flow diagrams, from single records up to whole stored flows. A container
 * splits a text into elements, takes paper elements itself and has the rest built as nodes and
 * lines; writing joins them again. Event and action nodes carry a record separated by bars as
 * their last field, from which their flow id and preceding id are read. Object names come from one
 * running counter, so the naming tests compare values and differences instead of fixed names.
 */
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLEntityFactory.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"

#include "../testlib/WxPrint.h"
#include "DiagramTestTexts.h"

#include <gtest/gtest.h>

namespace
{

TEST(DiagramText, StoredFlowsWriteBackByteForByte)
{
    for (const char* text : {kDefaultFlow, kPresetImmediate, kPresetStopAfterDelay})
    {
        CUMLEntityContainer container;
        // The result is the number of refused elements, so 0 means that each one was taken.
        EXPECT_EQ(container.LoadDiagramText(text), 0);
        EXPECT_EQ(container.GetDiagramText(), text);
        // Loading builds objects through the same classes an edit uses, yet must leave the diagram
        // unmodified.
        EXPECT_FALSE(container.IsModified());
    }
}

TEST(DiagramText, ElementsReadAndWrittenByTheFactory)
{
    struct Case
    {
        const char* element;
        const char* written; // nullptr: refused
    };
    // Inputs mostly lack the closing semicolon, as elements do once split, while the written form
    // has it. The last terminal field stays 1 only for 1; a 2 or a missing field is written as 0.
    // Size limits act on reading: "abc,2,30,40" gives left 0 and a 30 x 38 box, which grows to 128
    // x 64 and so ends at 128,66. Too few common fields, a second colon, a type in the wrong case
    // and a paper element are all refused.
    const Case cases[] = {
        {"uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1",
         "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1;"},
        {"uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,2",
         "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,0;"},
        {"uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0",
         "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,0;"},
        // Fixed at 58 x 78 whatever the text says.
        {"uml_startstop:0,0,10,10,,4,0,1", "uml_startstop:0.000000,0.000000,58.000000,78.000000,,4,0,1;"},
        {"uml_event:192.000000,40.000000,392.000000,232.000000,Event,10,0,0|1|1|-1|0|1|0|-1|0|",
         "uml_event:192.000000,40.000000,392.000000,232.000000,Event,10,0,0|1|1|-1|0|1|0|-1|0|;"},
        // No record: the new event's record; never smaller than 128 x 64.
        {"uml_event:abc,2,30,40,t,n,x",
         "uml_event:0.000000,2.000000,128.000000,66.000000,t,n,0,2|-1|1|-1|0|1|1|-1|0|1|;"},
        {"uml_event:0,0,200,100,a\\commab\\semicolonc\\colond\\newline,12,0,2|5|1|-1|0|1|1|-1|0|1|",
         "uml_event:0.000000,0.000000,200.000000,100.000000,a\\commab\\semicolonc\\colond\\newline,12,0,"
         "2|5|1|-1|0|1|1|-1|0|1|;"},
        // Written last in the element, a record keeps no white space around it.
        {"uml_event:0,0,200,100,t,1,0,2|5|1|-1|0|1|1|-1|0|1|\t\t,x",
         "uml_event:0.000000,0.000000,200.000000,100.000000,t,1,0,2|5|1|-1|0|1|1|-1|0|1|;"},
        {"uml_action:472.000000,256.000000,648.000000,408.000000,Action,38,0,0|2|2|0|877677894|1|-1|1|",
         "uml_action:472.000000,256.000000,648.000000,408.000000,Action,38,0,0|2|2|0|877677894|1|-1|1|;"},
        {"uml_line:120.000000,136.000000,192.000000,136.000000,,89,0,,,87,10,32,1,1,Arial,16777215,,,0,96,,",
         "uml_line:120.000000,136.000000,192.000000,136.000000,,89,0,,,87,10,32,1,1,Arial,16777215,,,0,96,,"
         ";"},
        // Missing segment fields take their defaults.
        {"uml_line:0,5,50,5,,89,0,pk,st,3",
         "uml_line:0.000000,5.000000,50.000000,5.000000,,89,0,pk,st,3,,0,0,0,,0,,,0,0,,;"},
        {"uml_line:0,5,50,5,,9,0,,,,,0,0,0,Arial,0,a\\commab\\barc\\hash,,0,0,,",
         "uml_line:0.000000,5.000000,50.000000,5.000000,,9,0,,,,,0,0,0,Arial,0,a\\commab\\barc\\hash,,0,0,,"
         ";"},
        {"uml_event:1,2,3,4,a,b", nullptr},
        {"uml_event:1:2,3,4,5,6,7,8", nullptr},
        {"uml_entity:0,0,10,10,,1,0,,Arial,0", nullptr},
        {"uml_dummy:0,0,10,10,,1,0,,Arial,0", nullptr},
        {"paper:1200,800,5", nullptr},
        {"Uml_event:0,0,200,100,t,1,0,", nullptr},
        {"", nullptr},
        {"garbage", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        std::unique_ptr<CUMLEntity> object = CreateUMLEntityFromText(c.element);
        // A refusal is a null pointer and not a half-filled object, so callers have to test the
        // result before using it.
        if (c.written == nullptr)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetString(), c.written);
    }
}

TEST(DiagramText, NodeKindsAndRecords)
{
    auto start =
        CreateUMLEntityFromText("uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1");
    // The cast proves that the factory built the terminal class itself, whose start flag comes
    // from the last field of the element.
    auto* terminal = dynamic_cast<CUMLEntityStartStop*>(start.get());
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(terminal->IsStart());
    EXPECT_EQ(terminal->GetName(), "3");
    EXPECT_EQ(terminal->GetTitle(), "Start");
    // The start terminal reports that it cannot be deleted.
    EXPECT_FALSE(terminal->IsDeletable());

    // A version 0 record: event 1, type 1, preceding -1; its flags are not in the text.
    auto event = CreateUMLEntityFromText("uml_event:192.000000,40.000000,392.000000,232.000000,Event,10,0,"
                                         "0|1|1|-1|0|1|0|-1|0|");
    ASSERT_TRUE(event->IsFlowEvent());
    EXPECT_EQ(event->GetFlowId(), 1);
    EXPECT_EQ(event->GetPrecedingId(), -1);

    auto action =
        CreateUMLEntityFromText("uml_action:472.000000,256.000000,648.000000,408.000000,Action,38,0,"
                                "0|2|0|0|877677894|1|-1|1|");
    ASSERT_TRUE(action->IsFlowAction());
    // In an action record the id is the second field and the preceding id the sixth; in an event
    // record the preceding id is the eighth.
    EXPECT_EQ(action->GetFlowId(), 2);
    EXPECT_EQ(action->GetPrecedingId(), 1);

    // Records the record readers would reset read as new records.
    struct Case
    {
        const char* record;
        int id;
        int preceding;
    };
    // The first record claims version 2 but has nine fields, one fewer than the version 2 records
    // written elsewhere, so it is dropped whole and both ids become -1. The same fields under
    // version 1 are complete and give 4 and 7.
    const Case events[] = {{"2|4|1|-1|0|1|1|7|0|", -1, -1}, {"1|4|1|-1|0|1|1|7|0|", 4, 7}, {"x", -1, -1}};
    for (const Case& c : events)
    {
        CUMLEntityEvent node;
        ASSERT_TRUE(node.SetRecordText(c.record));
        EXPECT_EQ(node.GetFlowId(), c.id) << c.record;
        EXPECT_EQ(node.GetPrecedingId(), c.preceding) << c.record;
    }
    // Actions are more lenient than events: the short "0|9|1" keeps its id 9, and only the
    // preceding id it never reached falls back to -1.
    const Case actions[] = {{"0|9|1|1|0|4|0|0|", 9, 4}, {"0|9|1", 9, -1}, {"", -1, -1}};
    for (const Case& c : actions)
    {
        CUMLEntityAction node;
        node.SetRecordText(c.record);
        EXPECT_EQ(node.GetFlowId(), c.id) << c.record;
        EXPECT_EQ(node.GetPrecedingId(), c.preceding) << c.record;
    }
}

TEST(DiagramText, RecordsChangeOnlyInTheFieldSet)
{
    CUMLEntityEvent event;
    ASSERT_TRUE(event.SetRecordText("0|1|1|-1|0|1|0|-1|0|"));
    event.SetPrecedingId(12);
    // Only the eighth field changes. The record stays in its version 0 form with nine fields and
    // is not raised to the newer layout, so older flows are not rewritten by a small edit.
    EXPECT_EQ(event.GetRecordText(), "0|1|1|-1|0|1|0|12|0|");
    event.SetFlowId(3);
    EXPECT_EQ(event.GetRecordText(), "0|3|1|-1|0|1|0|12|0|");
    // A short event record is accepted but read as a new one, so setting a field afterwards writes
    // a full version 2 record in which the id is -1 and the 5 is gone.
    ASSERT_TRUE(event.SetRecordText("2|5"));
    event.SetPrecedingId(4);
    EXPECT_EQ(event.GetRecordText(), "2|-1|1|-1|0|1|1|4|0|1|");

    CUMLEntityAction action;
    ASSERT_TRUE(action.SetRecordText("0|2|2|0|877677894|1|-1|1|"));
    action.SetPrecedingId(7);
    EXPECT_EQ(action.GetRecordText(), "0|2|2|0|877677894|7|-1|1|");
    // For an action the id 9 and the third field survive, and the fields the text lacks are filled
    // in before the preceding id 6 is written.
    ASSERT_TRUE(action.SetRecordText("0|9|3|5"));
    action.SetPrecedingId(6);
    EXPECT_EQ(action.GetRecordText(), "0|9|3|1|877677894|6|-1|1|");

    // A record holding "," or ";" would end the element early.
    EXPECT_FALSE(action.SetRecordText("0|1,2|"));
    EXPECT_FALSE(event.SetRecordText("2|1;x"));
    // A refused record leaves the previous one in place.
    EXPECT_EQ(action.GetRecordText(), "0|9|3|1|877677894|6|-1|1|");
}

TEST(DiagramText, TitleWithSeparatorsKeepsTheRecordLast)
{
    CUMLEntityEvent event;
    event.SetRect(0, 0, 200, 100);
    event.SetTitle("a, b; c: d");
    const wxString text = event.GetString();
    // Cutting at the last comma finds the record because it is written last and can hold no comma
    // itself, while the commas of the title are escaped.
    EXPECT_EQ(text.AfterLast(',').BeforeLast(';'), event.GetRecordText());
    auto read = CreateUMLEntityFromText(text.BeforeLast(';'));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTitle(), "a, b; c: d");
}

TEST(DiagramText, PaperElements)
{
    struct Case
    {
        const char* element;
        bool base;
        int baseWidth, baseHeight;
        bool uml;
        int umlWidth, umlHeight, third;
    };
    // The base container takes exactly two numbers and the UML container exactly three, so each
    // refuses the form of the other. The type is case-sensitive, but blanks around it are dropped.
    const Case cases[] = {
        {"paper:1200,800;", true, 1200, 800, false, 1, 1, 1},
        // Elements split out of a whole text have no ";": the last value keeps its last digit.
        {"paper:1200,800", true, 1200, 800, false, 1, 1, 1},
        {"paper:1200,800,5;", false, 1, 1, true, 1200, 800, 5},
        {"paper:1200,800,5", false, 1, 1, true, 1200, 800, 5},
        {"paper:1200,800,5,6;", false, 1, 1, false, 1, 1, 1},
        {"Paper:1200,800,5;", false, 1, 1, false, 1, 1, 1},
        {"paper:1:2,3,4;", false, 1, 1, false, 1, 1, 1},
        {" paper : 10,20,30 ", false, 1, 1, true, 10, 20, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        CDiagramEntityContainer base;
        // Starting from 1 makes a refusal visible, since a refused element must not alter the size
        // or the third value.
        base.SetVirtualSize({1, 1});
        EXPECT_EQ(base.FromString(c.element), c.base);
        EXPECT_EQ(base.GetVirtualSize(), (tDiagramSize{c.baseWidth, c.baseHeight}));
        CUMLEntityContainer uml;
        uml.SetVirtualSize({1, 1});
        uml.SetPaperThird(1);
        EXPECT_EQ(uml.FromString(c.element), c.uml);
        EXPECT_EQ(uml.GetVirtualSize(), (tDiagramSize{c.umlWidth, c.umlHeight}));
        EXPECT_EQ(uml.GetPaperThird(), c.third);
    }
    CDiagramEntityContainer base;
    base.SetVirtualSize({1200, 800});
    EXPECT_EQ(base.GetString(), "paper:1200,800;");
    CUMLEntityContainer uml;
    uml.SetVirtualSize({1200, 800});
    uml.SetPaperThird(5);
    EXPECT_EQ(uml.GetString(), "paper:1200,800,5;");
}

TEST(DiagramText, LoadingSkipsRefusedElementsAndReadsPaper)
{
    CUMLEntityContainer container;
    const wxString text = wxString("paper:640,480,2;uml_entity:0,0,1,1,,1,0;junk;") + kDefaultFlow;
    // The two refused elements are the uml_entity and "junk"; the paper element is taken by the
    // container and is not counted.
    EXPECT_EQ(container.LoadDiagramText(text), 2);
    EXPECT_EQ(container.GetVirtualSize(), (tDiagramSize{640, 480}));
    EXPECT_EQ(container.GetSize(), 8);
    // The text written back holds the objects alone, so neither the paper size nor the refused
    // elements appear in it.
    EXPECT_EQ(container.GetDiagramText(), kDefaultFlow);
}

TEST(DiagramText, NewNamesNeverMeetLoadedOnes)
{
    CUMLEntityContainer container;
    // Loading a numeric name has to move the counter past it, or a later object could repeat the
    // name. The names x7, which is no number, and 99999999999, which exceeds 32 bits, must not
    // upset that.
    container.LoadDiagramText("uml_startstop:0,0,58,78,,100000,0,1;uml_event:0,0,128,64,,x7,0,;"
                              "uml_event:0,0,128,64,,99999999999,0,;");
    // A new segment takes its name on construction, so a temporary is enough to see where the
    // counter stands.
    EXPECT_GT(std::stol(CUMLLineSegment().GetName().ToStdString()), 100000);
}

TEST(DiagramText, FactoryTriesEveryKindInTurn)
{
    // Each kind tried takes a name: an event, a terminal, an action and a class before the line,
    // all ten kinds before a template, and all ten for a text no kind takes.
    struct Case
    {
        const char* element;
        const char* type;
        long names;
    };
    // Case is spelled out in each entry because a range-based for cannot deduce a type from bare
    // nested braces.
    for (const Case& c :
         {Case{"uml_line:0,0,10,0,,,0", "uml_line", 5}, Case{"uml_template:0,0,1,1,T,,0", "uml_template", 10},
          Case{"paper:1,2,3", nullptr, 10}, Case{"uml_label:0,0,1,1,L,,0", "uml_label", 8}})
    {
        SCOPED_TRACE(c.element);
        const long before = std::stol(GenerateObjectName().ToStdString());
        auto object = CreateUMLEntityFromText(c.element);
        const long after = std::stol(GenerateObjectName().ToStdString());
        // Reading the counter uses up a name too, hence the 1 taken off: if before is 20 and five
        // kinds take 21 to 25, after is 26 and 26 - 20 - 1 = 5. Using the difference keeps the
        // test independent of names taken by earlier tests.
        EXPECT_EQ(after - before - 1, c.names);
        if (c.type == nullptr)
            EXPECT_EQ(object, nullptr);
        else
            EXPECT_EQ(object->GetType(), c.type);
    }
}

} // namespace
