/*
 * Runs protocol flows, made of events and the actions that hang on them, over made-up tracks and
 * checks which actions come out at which millisecond. A protocol is filled either by hand with
 * AddEvent and AddAction or from diagram text, where the lines decide which event each node
 * follows. RunFlow first resets the events and then feeds the samples in time order to
 * EvaluateFlow, which keeps the progress of the run in the protocol itself. Further tests cover
 * the runner that works on its own copy, the reading and comparing of flow texts, and the search
 * for preceding events in a diagram.
 */
#include "diagram/DiagramTestTexts.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"
#include "protocol/FlowInterpreter.h"
#include "protocol/Protocol.h"
#include "protocol/ProtocolFlowRunner.h"
#include "testlib/WxPrint.h"
#include "zones/LayerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace
{

// Samples every stepMs from 0 to lastMs, then the extra times, the animal at position(ms).
void FillTrack(CTestTrack& track, int lastMs, int stepMs, std::vector<int> extra = {},
               const std::function<cv::Point(int)>& position = {})
{
    std::vector<int> times;
    for (int ms = 0; ms <= lastMs; ms += stepMs)
        times.push_back(ms);
    times.insert(times.end(), extra.begin(), extra.end());
    // The extra times were appended at the end and must be moved into place, since the flow is fed
    // in track order. A time that is also a regular step would be sampled twice.
    std::sort(times.begin(), times.end());
    for (size_t i = 0; i < times.size(); ++i)
    {
        tMyPoint sample;
        // Frames are numbered after sorting, so an extra sample shifts the numbers of the later
        // ones and frame times are not evenly spaced.
        sample.NumFrame = static_cast<int>(i);
        sample.MilliSec = times[i];
        const cv::Point at = position ? position(times[i]) : cv::Point(50, 50);
        sample.ImgX = at.x;
        sample.ImgY = at.y;
        track.AddPoint(sample, false);
    }
}

// One emitted action with the time of its sample. Kind 0 starts tracking and kind 1 stops it; id
// -1 marks the stop that comes from the maximum duration instead of from an action of the flow.
struct tEmitted
{
    int ms;
    int kind;
    int id;
    bool operator==(const tEmitted&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// tEmitted; otherwise a failure would print raw bytes.
void PrintTo(const tEmitted& e, std::ostream* os)
{
    *os << "{" << e.ms << " ms, kind " << e.kind << ", id " << e.id << "}";
}

// Runs the flow over the track as the engine does; every action emitted, in order.
std::vector<tEmitted> RunFlow(CProtocol& protocol, const CTestTrack& track)
{
    std::vector<tEmitted> emitted;
    // Puts the events back to idle; without this a second run over the same protocol would find
    // them already fired.
    InitEventsForTest(protocol);
    // One array serves all samples. EvaluateFlow has to empty it each time, or actions of an
    // earlier sample would be counted again below.
    CActionArray actions;
    for (int i = 0; i < track.GetPointCount(); ++i)
    {
        const tMyPoint& sample = *track.GetPointAt(i);
        const bool any = EvaluateFlow(protocol, sample, TrackMs(sample.MilliSec), nullptr, actions, nullptr);
        // The result must agree with the array: true exactly when this sample emitted something.
        EXPECT_EQ(any, !actions.empty());
        for (const auto& action : actions)
            emitted.push_back({sample.MilliSec, action->m_Kind, action->m_Id});
    }
    return emitted;
}

// A diagram as the flow page saves it: preceding ids from the lines, then the protocol rebuilt.
void SaveDiagram(CProtocol& protocol, const wxString& text)
{
    CUMLEntityContainer diagram;
    diagram.LoadDiagramText(text);
    // Has to come before the text is taken, because the events and actions are rebuilt from the
    // ids written in that text.
    diagram.FillPrecedingIds();
    protocol.BuildEventsActionsFromFlow(diagram.GetDiagramText());
}

// A previous id of -1 hangs the event on the start node. Type 1 fires at once, 2 after its
// duration, 6 on entering a zone and 0 never; unit 1 is minutes and 2 is seconds. The returned
// reference stays good when more events are added, since the array holds pointers and not the
// events themselves.
CMyEvent& AddEvent(CProtocol& p, int id, int type, int previous, int duration = 0, int unit = 2)
{
    auto event = std::make_unique<CMyEvent>();
    event->m_Id = id, event->m_Type = static_cast<EventTrigger>(type), event->m_IdPrevious = previous;
    event->m_Duration = duration, event->m_DurationUnit = unit;
    p.m_Events.push_back(std::move(event));
    return *p.m_Events.back();
}

// The action is tied to its event by id alone, so it may be added before the event exists, and it
// is emitted for each event with that id that fires.
void AddAction(CProtocol& p, int id, int kind, int idEvent)
{
    auto action = std::make_unique<CAction>();
    action->m_Id = id, action->m_Kind = kind, action->m_IdEvent = idEvent;
    p.m_Actions.push_back(std::move(action));
}

TEST(FlowRun, StoredFlowsStartAndStopTrackingOnTime)
{
    struct Case
    {
        const char* name;
        wxString diagram;
        std::vector<tEmitted> expected;
    };
    // Cutting this text before its second event leaves a flow that only starts tracking, after 30
    // s. In the full text the second event counts its minute from the moment the first one fires:
    // 30000 + 60000 = 90000 ms, which is the last sample of the track.
    const wxString stopAfterDelay = kPresetStopAfterDelay;
    // The preset's stop hangs on its second event only once the links are resolved, as the page
    // saves it.
    const Case cases[] = {
        {"default flow", kDefaultFlow, {{0, 0, 2}}},
        {"start after 30 s", stopAfterDelay.Left(stopAfterDelay.find("uml_event:472")), {{30000, 0, 2}}},
        {"stop a minute later", stopAfterDelay, {{30000, 0, 2}, {90000, 1, 2}}},
    };
    for (const Case& c : cases)
    {
        CProtocol protocol;
        SaveDiagram(protocol, c.diagram);
        CTestTrack track;
        // The sample at 29999 ms comes 1 ms before the delay is over and must not start tracking;
        // the next one, at 30000, does.
        FillTrack(track, 90000, 40, {29999});
        EXPECT_EQ(RunFlow(protocol, track), c.expected) << c.name;
    }
}

// The limit has to be exceeded, not just reached: with one minute the sample at 60000 ms emits no
// stop, and the one at 60001 does.
TEST(FlowRun, MaximumDurationStopsOnlyOnceItHasPassed)
{
    struct Case
    {
        const char* name;
        bool linkedToStart;
        int maxDuration;
        int unit;
        // The first stop of id -1, or -1 for none.
        int stopMs;
    };
    // Unit 1 is minutes and 2 is seconds. A duration of -1 or 0 means no limit, but a duration
    // with an unknown unit is a limit of 0 ms: the sample at 0 does not exceed it, so the stop
    // comes at 40.
    const Case cases[] = {
        {"one minute", true, 1, 1, 60001},
        {"sixty seconds", true, 60, 2, 60001},
        {"no event on the start node", false, 1, 1, 60001},
        {"none", true, -1, 1, -1},
        {"zero is none", true, 0, 0, -1},
        // 71583 min is 4 294 980 000 ms: in 32 bits it would wrap to under 13 s.
        {"longer than the clock", true, 71583, 1, -1},
        {"unknown unit counts as 0 s", true, 1, 7, 40},
    };
    for (const Case& c : cases)
    {
        CProtocol protocol;
        // Previous id 9 matches no event, so this event never fires and tracking is never started
        // by the flow. The limit must still work then.
        AddEvent(protocol, 1, 1, c.linkedToStart ? -1 : 9);
        AddAction(protocol, 2, 0, 1);
        protocol.m_MaxDuration = c.maxDuration;
        protocol.m_MaxTypeDuration = c.unit;
        CTestTrack track;
        FillTrack(track, 61000, 40, {60001});
        const std::vector<tEmitted> emitted = RunFlow(protocol, track);
        // The start action with id 2 is in the list too and is left out here, so that front() is
        // the first stop.
        std::vector<tEmitted> stops;
        std::copy_if(emitted.begin(), emitted.end(), std::back_inserter(stops),
                     [](const tEmitted& e) { return e.kind == 1; });
        if (c.stopMs < 0)
        {
            EXPECT_TRUE(stops.empty()) << c.name;
            continue;
        }
        // Must be an ASSERT, since front() and back() may not be called on an empty vector.
        ASSERT_FALSE(stops.empty()) << c.name;
        EXPECT_EQ(stops.front(), (tEmitted{c.stopMs, 1, -1})) << c.name;
        // Every later sample asks for the stop again.
        EXPECT_EQ(stops.back().ms, 61000) << c.name;
    }
}

TEST(FlowRun, MaximumDurationAddsNoSecondStop)
{
    CProtocol protocol;
    AddEvent(protocol, 1, 2, -1, 60);
    AddAction(protocol, 2, 1, 1);
    protocol.m_MaxDuration = 1;
    protocol.m_MaxTypeDuration = 1;
    InitEventsForTest(protocol);
    CActionArray actions;
    tMyPoint sample;
    // The first sample sets the zero point of the run. The event is armed at 5000 and due at
    // 65000, and the one minute limit is passed after 65000, so both fall on the sample at 65001.
    EXPECT_FALSE(EvaluateFlow(protocol, sample, 5000, nullptr, actions, nullptr));
    // The flow's own stop on the sample where the maximum passes: one stop only.
    ASSERT_TRUE(EvaluateFlow(protocol, sample, 65001, nullptr, actions, nullptr));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->m_Id, 2);
    // The event fired on the sample before and does not fire again, so now the stop comes from the
    // maximum and carries id -1.
    ASSERT_TRUE(EvaluateFlow(protocol, sample, 65002, nullptr, actions, nullptr));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(*actions[0], (CAction{-1, 1, kFourccFMP4, -1, 1, -1, false}));
}

TEST(FlowRun, ChainsFireOnOneSampleWhateverTheArrayOrder)
{
    // 3 after 2 after 1, all immediate, stored last first; 4 waits for an event that never fires.
    CProtocol protocol;
    // With this order, one pass through the array would reach event 3 before event 1 has fired.
    // The whole chain must still be done on the sample at 0 ms, not one event per sample.
    AddEvent(protocol, 3, 1, 2);
    AddEvent(protocol, 4, 1, 5);
    AddEvent(protocol, 2, 1, 1);
    AddEvent(protocol, 1, 1, -1);
    AddEvent(protocol, 5, 0, -1);
    AddAction(protocol, 10, 0, 3);
    AddAction(protocol, 11, 1, 4);
    AddAction(protocol, 12, 1, 3);
    CTestTrack track;
    FillTrack(track, 400, 40);
    // Both actions of event 3, in the order of the actions.
    EXPECT_EQ(RunFlow(protocol, track), (std::vector<tEmitted>{{0, 0, 10}, {0, 1, 12}}));
    // Event 4 is still idle, event 5 (never) still armed.
    const int states[] = {2, 0, 2, 2, 1};
    // The states stand in storing order, for events 3, 4, 2, 1 and 5: 0 is idle, 1 armed and 2
    // fired.
    for (size_t i = 0; i < protocol.m_Events.size(); ++i)
        EXPECT_EQ(protocol.m_Events[i]->m_State, states[i]) << protocol.m_Events[i]->m_Id;

    // A second run starts again from idle events.
    EXPECT_EQ(RunFlow(protocol, track), (std::vector<tEmitted>{{0, 0, 10}, {0, 1, 12}}));
}

TEST(FlowRun, DuplicateIdsFireEachEventOnce)
{
    // A damaged flow: the second event 1 follows the first, and so, once fired, itself.
    CProtocol protocol;
    AddEvent(protocol, 1, 1, -1);
    AddEvent(protocol, 1, 1, 1);
    AddAction(protocol, 2, 0, 1);
    CTestTrack track;
    // Samples at 0, 40 and 80 ms. Both events fire on the first and each emits action 2; the other
    // two samples show that the second event does not arm itself again through its own id.
    FillTrack(track, 80, 40);
    EXPECT_EQ(RunFlow(protocol, track), (std::vector<tEmitted>{{0, 0, 2}, {0, 0, 2}}));
}

TEST(FlowRun, ZoneEntryArmsTheNextEventWithTheRunTime)
{
    // The animal walks right 1 px per 40 ms from x 0 and enters zone 2 (100..200) at 4000 ms; 10 s
    // after the entry tracking stops.
    CProtocol protocol;
    protocol.m_Zones.m_Width = 640;
    protocol.m_Zones.m_Height = 480;
    AddRect(protocol.m_Zones, {0, 0, 300, 300}, 1, true);
    AddRect(protocol.m_Zones, {100, 100, 200, 200}, 2);
    CMyEvent& entry = AddEvent(protocol, 1, 6, -1);
    entry.m_IdZone = 2;
    // Armed when event 1 fires, so its 10 s count from 4000 ms and end at 14000, not at 10000.
    AddEvent(protocol, 2, 2, 1, 10);
    AddAction(protocol, 3, 0, 1);
    AddAction(protocol, 4, 1, 2);
    CTestTrack track;
    // At 4000 ms x is 4000 / 40 = 100, the left edge of zone 2, which already counts as inside. At
    // 3960 ms x is still 99.
    FillTrack(track, 20000, 40, {}, [](int ms) { return cv::Point(ms / 40, 150); });
    EXPECT_EQ(RunFlow(protocol, track), (std::vector<tEmitted>{{4000, 0, 3}, {14000, 1, 4}}));
}

TEST(FlowRunner, RunsItsOwnCopyOfTheProtocol)
{
    CProtocol protocol;
    protocol.BuildEventsActionsFromFlow(kDefaultFlow);
    protocol.m_MaxDuration = 1;
    protocol.m_MaxTypeDuration = 2;
    CProtocolFlowRunner runner(protocol);
    // The second pass shows that InitForRun makes the runner start afresh: the start action comes
    // again and the time counts anew.
    for (int run = 0; run < 2; ++run)
    {
        runner.InitForRun();
        tMyPoint sample;
        CFlowCommands commands;
        ASSERT_TRUE(runner.OnSample(sample, 500, commands)) << run;
        EXPECT_EQ(commands.at(0).m_nKind, 0);
        // Emptied by the caller, so that at(0) below can only be a command of the later sample.
        commands.clear();
        // The limit of 1 s counts from the first sample at 500 ms, so 1500 reaches it without
        // passing it and 1501 is the first time that stops.
        EXPECT_FALSE(runner.OnSample(sample, 1500, commands));
        ASSERT_TRUE(runner.OnSample(sample, 1501, commands));
        EXPECT_EQ(commands.at(0).m_nId, -1);
    }
    // The run must leave no trace in the protocol the runner was made from: its event is still
    // idle and its flow not started.
    EXPECT_EQ(protocol.m_Events.at(0)->m_State, 0);
    EXPECT_TRUE(protocol.m_FlowNotStarted);
}

TEST(FlowText, EventsAndActionsComeFromTheirElementsInTextOrder)
{
    CProtocol protocol;
    // An event from before, which must be gone after the rebuild.
    AddEvent(protocol, 77, 1, -1);
    // Elements end with ";" and the record stands after the last comma. The start node, the line,
    // the empty element and the event without a comma give nothing. The second event record is cut
    // short, and the last action has odd text after its type, no closing ";" and a record that
    // ends after its id 8, yet it is still read.
    const wxString text = wxString("uml_startstop:0,0,1,1,Start,3,0,1;;"
                                   "uml_action:1,2,3,4,A,5,0,0|9|1|0|877677894|4|-1|1|;"
                                   "uml_event:1,2,3,4,E,6,0,2|4|6|3|0|1|2|-1|1|0|;"
                                   "uml_event_without_comma;"
                                   "uml_line:1,2,,,3,6;"
                                   "uml_event:1,2,E,7,0,2|5|6;"
                                   "uml_actionjunk,0|8|");
    protocol.BuildEventsActionsFromFlow(text);
    EXPECT_EQ(protocol.m_Diagram, text);
    ASSERT_EQ(protocol.m_Events.size(), 2u);
    EXPECT_EQ(protocol.m_Events[0]->ToText("|"), "2|4|6|3|0|1|2|-1|1|0|");
    // A damaged record is a default event, still in its place.
    EXPECT_EQ(protocol.m_Events[1]->ToText("|"), CMyEvent().ToText("|"));
    ASSERT_EQ(protocol.m_Actions.size(), 2u);
    // The text and the members differ in order: the 4 stands before -1 and 1 in the text but after
    // them here.
    EXPECT_EQ(*protocol.m_Actions[0], (CAction{9, 1, kFourccFMP4, -1, 1, 4, false}));
    EXPECT_EQ(protocol.m_Actions[1]->m_Id, 8);

    // An empty flow is valid and clears events, actions and text alike.
    protocol.BuildEventsActionsFromFlow("");
    EXPECT_TRUE(protocol.m_Events.empty() && protocol.m_Actions.empty() && protocol.m_Diagram.empty());
}

TEST(FlowText, FlowsDifferOnlyWhenWhatTheyDescribeDiffers)
{
    const wxString event = "uml_event:1.0,2.0,3.0,4.0,E,10,0,";
    const wxString action = "uml_action:5.0,6.0,7.0,8.0,A,38,0,";
    const wxString line = "uml_line:1,2,3,4,,77,0,,,3,10,2,16,0,Arial,16777215,,,40,0,,;";
    const wxString base = event + "2|1|6|3|0|1|2|-1|0|1|;" + action + "0|2|0|0|877677894|1|-1|1|;" + line;
    struct Case
    {
        const char* name;
        wxString other;
        bool differs;
    };
    // Records are compared by what they read as. An event of version 1 lacks the last field, which
    // then counts as 1, so it equals the base; writing 0 there is a change. An id written "02"
    // equals "2" and a surplus field is ignored, but a record flag written "00" does not equal
    // "0". Order and number of the elements count as well, while empty elements do not.
    const Case cases[] = {
        {"same text", base, false},
        {"event of an older version",
         event + "1|1|6|3|0|1|2|-1|0|;" + action + "0|2|0|0|877677894|1|-1|1|;" + line, false},
        {"action with a leading zero and a trailing field",
         event + "2|1|6|3|0|1|2|-1|0|1|;" + action + "0|02|0|0|877677894|1|-1|1|5|;" + line, false},
        {"empty elements",
         ";" + event + "2|1|6|3|0|1|2|-1|0|1|;;" + action + "0|2|0|0|877677894|1|-1|1|;" + line, false},
        {"older event that no longer counts exits at start",
         event + "1|1|6|3|0|1|2|-1|0|;" + action + "0|2|0|0|877677894|1|-1|1|;" + line, false},
        {"event count", event + "2|1|6|3|0|1|3|-1|0|1|;" + action + "0|2|0|0|877677894|1|-1|1|;" + line,
         true},
        {"event exit flag", event + "2|1|6|3|0|1|2|-1|0|0|;" + action + "0|2|0|0|877677894|1|-1|1|;" + line,
         true},
        {"event moved",
         "uml_event:1.0,2.5,3.0,4.0,E,10,0,2|1|6|3|0|1|2|-1|0|1|;" + action + "0|2|0|0|877677894|1|-1|1|;" +
             line,
         true},
        {"action kind", event + "2|1|6|3|0|1|2|-1|0|1|;" + action + "0|2|1|0|877677894|1|-1|1|;" + line,
         true},
        {"action record flag \"00\"",
         event + "2|1|6|3|0|1|2|-1|0|1|;" + action + "0|2|0|00|877677894|1|-1|1|;" + line, true},
        {"line",
         event + "2|1|6|3|0|1|2|-1|0|1|;" + action + "0|2|0|0|877677894|1|-1|1|;" +
             "uml_line:1,2,3,5,,77,0,,,3,10,2,16,0,Arial,16777215,,,40,0,,;",
         true},
        {"event and action swapped",
         action + "0|2|0|0|877677894|1|-1|1|;" + event + "2|1|6|3|0|1|2|-1|0|1|;" + line, true},
        {"one more element", base + line, true},
        {"one element fewer", event + "2|1|6|3|0|1|2|-1|0|1|;" + line, true},
        {"empty", "", true},
    };
    // Compared both ways round, as the answer must not depend on which of the two flows is the
    // stored one.
    for (const Case& c : cases)
    {
        CProtocol protocol;
        protocol.m_Diagram = base;
        EXPECT_EQ(protocol.IsFlowDifferent(c.other), c.differs) << c.name;
        protocol.m_Diagram = c.other;
        EXPECT_EQ(protocol.IsFlowDifferent(base), c.differs) << c.name << " (the other way)";
    }

    // Elements without a "," carry no node to compare.
    CProtocol protocol;
    protocol.m_Diagram = "uml_event_a;uml_action_a;";
    EXPECT_FALSE(protocol.IsFlowDifferent("uml_event_b;uml_action_b;"));
    // The kind of an element still counts without a record: a line in the place of an event is a
    // change.
    EXPECT_TRUE(protocol.IsFlowDifferent("uml_line_b;uml_action_b;"));

    // The protocol comparison sees an older writing of the same flow as no change.
    CProtocol saved;
    saved.BuildEventsActionsFromFlow(base);
    CProtocol edited(saved);
    // Only the text is exchanged, so the events and actions of both protocols stay equal. The
    // index relies on the row with the older event staying second in the table.
    edited.m_Diagram = cases[1].other;
    bool affects = true;
    EXPECT_FALSE(saved.IsDifferent(edited, affects));
}

// start -> event 1 -> action 2 -> action 3 -> action 4 -> event 5, added in every order.
TEST(FlowDiagram, ChainedActionsFollowTheEventInEveryOrder)
{
    // Must start in ascending order: std::next_permutation returns false after the last order, so
    // the loop then covers all 5! = 120.
    std::array<int, 5> order = {0, 1, 2, 3, 4};
    int orders = 0;
    do
    {
        CUMLEntityContainer diagram;
        // Place 0 is the start node and places 1 to 5 match the flow ids. The diagram owns the
        // nodes; these pointers are valid as long as it lives.
        std::array<CUMLEntity*, 6> nodes{};
        for (int index : order)
        {
            std::unique_ptr<CUMLEntity> node;
            if (index == 0 || index == 4)
                node = std::make_unique<CUMLEntityEvent>();
            else
                node = std::make_unique<CUMLEntityAction>();
            node->SetFlowId(index + 1);
            nodes[index + 1] = static_cast<CUMLEntity*>(diagram.Add(std::move(node)));
        }
        nodes[0] = static_cast<CUMLEntity*>(diagram.Add(std::make_unique<CUMLEntityStartStop>()));
        // Lines in the reverse order of the run.
        for (int to = 5; to >= 1; --to)
        {
            auto segment = std::make_unique<CUMLLineSegment>();
            segment->SetEndLink(LINK_START, nodes[to - 1]->GetName());
            segment->SetEndSide(LINK_START, LINK_RIGHT);
            segment->SetEndLink(LINK_END, nodes[to]->GetName());
            segment->SetEndSide(LINK_END, LINK_LEFT);
            diagram.Add(std::move(segment));
        }
        diagram.FillPrecedingIds();
        // Each node gets the id of the nearest event before it, not of its direct neighbour:
        // actions 3 and 4 look back through the actions before them to event 1, and so does event
        // 5. Event 1 follows the start node and gets -1.
        const std::array<int, 5> expected = {-1, 1, 1, 1, 1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(nodes[i + 1]->GetPrecedingId(), expected[i])
                << "node " << i + 1 << " in order " << order[0] << order[1] << order[2] << order[3]
                << order[4];

        // Run as saved: the first sample emits the three actions and arms event 5.
        if (++orders == 1)
        {
            CProtocol protocol;
            protocol.BuildEventsActionsFromFlow(diagram.GetDiagramText());
            CTestTrack track;
            // Gives a single sample at 0 ms, so the three actions must all come from the first
            // evaluation.
            FillTrack(track, 0, 40);
            EXPECT_EQ(RunFlow(protocol, track).size(), 3u);
            ASSERT_EQ(protocol.m_Events.size(), 2u);
            // Events are stored in the order their nodes were added, so in this first order event
            // 5 comes second.
            EXPECT_EQ(protocol.m_Events[order[0] == 4 ? 0 : 1]->m_IdPrevious, 1);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FlowDiagram, RingOfActionsResolvesToNothing)
{
    // event 1 -> action 2 -> action 3 -> action 2, and event 4 after action 3.
    CUMLEntityContainer diagram;
    auto* event = static_cast<CUMLEntity*>(diagram.Add(std::make_unique<CUMLEntityEvent>()));
    auto* a2 = static_cast<CUMLEntity*>(diagram.Add(std::make_unique<CUMLEntityAction>()));
    auto* a3 = static_cast<CUMLEntity*>(diagram.Add(std::make_unique<CUMLEntityAction>()));
    auto* e4 = static_cast<CUMLEntity*>(diagram.Add(std::make_unique<CUMLEntityEvent>()));
    event->SetFlowId(1), a2->SetFlowId(2), a3->SetFlowId(3), e4->SetFlowId(4);
    const auto link = [&diagram](CUMLEntity* from, CUMLEntity* to)
    {
        auto segment = std::make_unique<CUMLLineSegment>();
        segment->SetEndLink(LINK_START, from->GetName());
        segment->SetEndSide(LINK_START, LINK_RIGHT);
        segment->SetEndLink(LINK_END, to->GetName());
        segment->SetEndSide(LINK_END, LINK_LEFT);
        diagram.Add(std::move(segment));
    };
    // Going back from event 4 leads to action 3, then 2, then 3 again, and never to an event. The
    // search has to notice this and end with -1 instead of going round for ever.
    link(a3, a2);
    link(a2, a3);
    link(a3, e4);
    diagram.FillPrecedingIds();
    EXPECT_EQ(a2->GetPrecedingId(), -1);
    EXPECT_EQ(a3->GetPrecedingId(), -1);
    EXPECT_EQ(e4->GetPrecedingId(), -1);
    EXPECT_EQ(event->GetPrecedingId(), -1);
}

} // namespace
