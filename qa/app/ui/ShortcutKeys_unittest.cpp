#include "app/ui/ShortcutKeys.h"

#include "app/ui/ChildView.h"
#include "experiment/Experiment.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace
{

TEST(SpeedLadder, StepsUpFromATenthAndDownFromTwentyTimes)
{
    // Both speed functions change the value and the flag in place, so walk works on its own copies
    // and writes down the speed after each of ten steps, with x for times and / for a fraction.
    const auto walk = [](int value, bool multiply, bool faster)
    {
        std::string steps;
        for (int i = 0; i < 10; ++i)
        {
            if (faster)
                SpeedFaster(value, multiply);
            else
                SpeedSlower(value, multiply);
            steps += (multiply ? "x" : "/") + std::to_string(value) + " ";
        }
        return steps;
    };
    // Nine steps cross the whole ladder and the tenth shows that its end holds. Normal speed is
    // written /1 when reached from below and x1 when reached from above; the next step from either
    // leaves it properly, to x2 or to /2.
    EXPECT_EQ("/5 /4 /3 /2 /1 x2 x5 x10 x20 x20 ", walk(10, false, true));
    EXPECT_EQ("x10 x5 x2 x1 /2 /3 /4 /5 /10 /10 ", walk(20, true, false));
    // In-between values join the ladder; a value below 1 is left alone.
    struct Case
    {
        // A case is a start, then the speed expected after one step slower and after one step
        // faster, both taken from that start. Times 15 goes up to x20 but down to x5, past x10.
        // Beyond the ends, x30 stays when asked to go faster and /12 when asked to go slower.
        int value;
        bool multiply;
        int slower;
        bool slowerMultiply;
        int faster;
        bool fasterMultiply;
    } cases[] = {
        {15, true, 5, true, 20, true},    {7, true, 2, true, 10, true},    {3, true, 1, true, 5, true},
        {1, false, 2, false, 2, true},    {7, false, 10, false, 4, false}, {30, true, 10, true, 30, true},
        {12, false, 12, false, 5, false}, {0, true, 0, true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + (c.multiply ? "x" : "/"));
        int v = c.value;
        bool m = c.multiply;
        SpeedSlower(v, m);
        EXPECT_EQ(c.slower, v);
        EXPECT_EQ(c.slowerMultiply, m);
        // The step down changed both variables, so the start is restored before the step up.
        v = c.value;
        m = c.multiply;
        SpeedFaster(v, m);
        EXPECT_EQ(c.faster, v);
        EXPECT_EQ(c.fasterMultiply, m);
    }
}

// A player that records what the keys asked of it.
class RecordingTarget : public IShortcutTarget
{
public:
    // The questions are answered from the public fields, which a case sets beforehand. The actions
    // append to calls, so a test compares their order and number as well.
    int GetPage() const override { return page; }
    bool IsAnalysing() const override { return analysing; }
    bool IsRecording() const override { return recording; }
    bool MoveSelectionByKey(int key, bool shift) override
    {
        // The attempt is recorded even when moves is false, so a case can tell an arrow that was
        // offered and refused from one that was never passed on.
        calls.push_back("move " + std::to_string(key) + (shift ? " shift" : ""));
        return moves;
    }
    void Zoom(bool in) override { calls.push_back(in ? "zoom in" : "zoom out"); }
    bool IsFirstFrameVisible() const override { return firstVisible; }
    bool IsFirstFrameEnabled() const override { return firstEnabled; }
    bool IsPauseVisible() const override { return pauseVisible; }
    bool IsLastFrameEnabled() const override { return lastEnabled; }
    void StopPlayback() override { calls.push_back("stop"); }
    void StartPlayback() override { calls.push_back("play"); }
    void NextFrame() override { calls.push_back("next"); }
    void PreviousFrame() override { calls.push_back("previous"); }
    void GetSpeed(int& value, bool& multiply) const override
    {
        value = speed;
        multiply = faster;
    }
    void SetSpeed(int value, bool multiply) override
    {
        // The new speed is kept as well as recorded, so a later GetSpeed answers with it.
        speed = value;
        faster = multiply;
        calls.push_back("speed " + std::string(multiply ? "x" : "/") + std::to_string(value));
    }
    bool IsScoringBehaviors() const override { return scoring; }
    bool ProcessBehaviorKey(int key, bool keyUp) override
    {
        // The key is recorded before the answer is given, so a refused key shows up in calls too.
        calls.push_back("behaviour " + std::to_string(key) + (keyUp ? " up" : " down"));
        return behaviourTaken;
    }

    // The defaults describe a stopped player on the test page at normal speed, with its bar
    // visible and frames to go to in both directions. A case changes just what it is about.
    int page = CChildView::PAGE_TEST;
    bool analysing = false, recording = false, moves = false;
    bool firstVisible = true, firstEnabled = true, pauseVisible = false, lastEnabled = true;
    int speed = 1;
    bool faster = true;
    bool scoring = false, behaviourTaken = true;
    std::vector<std::string> calls;
};

TEST(ShortcutKeys, PlayerAndPictureKeysOnTheTwoVideoPages)
{
    struct Case
    {
        const char* what;
        int key;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*setup)(RecordingTarget&);
        bool consumed;
        // The exact calls expected, in order. An empty list with consumed true means the key is
        // swallowed without effect.
        std::vector<std::string> calls;
    } cases[] = {
        {"space plays", VK_SPACE, [](RecordingTarget&) {}, true, {"play"}},
        {"space pauses even at the end",
         VK_SPACE,
         [](RecordingTarget& t)
         {
             // Playing is decided before the end of the video: with both set, space must stop the
             // player, whereas the next case, at the end but not playing, does nothing.
             t.pauseVisible = true;
             t.lastEnabled = false;
         },
         true,
         {"stop"}},
        {"space at the end does nothing but is taken",
         VK_SPACE,
         [](RecordingTarget& t) { t.lastEnabled = false; },
         true,
         {}},
        {"space while analysing is left",
         VK_SPACE,
         [](RecordingTarget& t) { t.analysing = true; },
         false,
         {}},
        {"space while recording is left",
         VK_SPACE,
         [](RecordingTarget& t) { t.recording = true; },
         false,
         {}},
        {"space without a bar is left",
         VK_SPACE,
         [](RecordingTarget& t) { t.firstVisible = false; },
         false,
         {}},
        {"keypad plus zooms", VK_ADD, [](RecordingTarget&) {}, true, {"zoom in"}},
        {"keypad minus zooms while analysing",
         VK_SUBTRACT,
         [](RecordingTarget& t) { t.analysing = true; },
         true,
         {"zoom out"}},
        // The main keyboard's plus is another key: behaviour scoring or nothing.
        {"main plus is not the zoom", 187, [](RecordingTarget&) {}, false, {}},
        {"arrow that moves nothing is left", VK_LEFT, [](RecordingTarget&) {}, false, {"move 37"}},
        {"arrow that moves", VK_DOWN, [](RecordingTarget& t) { t.moves = true; }, true, {"move 40"}},
        {"N steps", 'N', [](RecordingTarget&) {}, true, {"next"}},
        {"N at the end is left", 'N', [](RecordingTarget& t) { t.lastEnabled = false; }, false, {}},
        {"B steps back", 'B', [](RecordingTarget&) {}, true, {"previous"}},
        {"B at the start is left", 'B', [](RecordingTarget& t) { t.firstEnabled = false; }, false, {}},
        {"X slows down while stopped", 'X', [](RecordingTarget&) {}, true, {"speed /2"}},
        {"V speeds up", 'V', [](RecordingTarget&) {}, true, {"speed x2"}},
        {"C is the normal speed",
         'C',
         [](RecordingTarget& t)
         {
             // Starting from /5 shows that C goes to normal speed in one call, not rung by rung.
             t.speed = 5;
             t.faster = false;
         },
         true,
         {"speed x1"}},
        {"V while recording is left", 'V', [](RecordingTarget& t) { t.recording = true; }, false, {}},
        {"other pages take nothing",
         VK_SPACE,
         [](RecordingTarget& t) { t.page = CChildView::PAGE_TESTS; },
         false,
         {}},
        {"page 7 plays",
         VK_SPACE,
         [](RecordingTarget& t) { t.page = CChildView::PAGE_VIDEO; },
         true,
         {"play"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new target for each case keeps the calls and settings of one from reaching the next.
        RecordingTarget target;
        c.setup(target);
        // The first false says the key is pressed, not released; releases are covered by the next
        // test.
        EXPECT_EQ(c.consumed, ProcessShortcutKey(target, c.key, false, false));
        EXPECT_EQ(c.calls, target.calls);
    }
}

TEST(ShortcutKeys, BehaviourKeysOnlyOnTheTestPageWhileScoring)
{
    struct Case
    {
        const char* what;
        int page;
        bool scoring;
        int key;
        bool keyUp;
        // taken is the answer the target gives when scoring is offered the key; consumed is what
        // ProcessShortcutKey must return. In the cases where scoring must not be asked, taken is
        // true, so a key passed on by mistake would show in the result as well as in calls.
        bool taken;
        bool consumed;
        std::vector<std::string> calls;
    } cases[] = {
        {"a letter while scoring",
         CChildView::PAGE_TEST,
         true,
         'A',
         false,
         true,
         true,
         {"behaviour 65 down"}},
        {"its release", CChildView::PAGE_TEST, true, 'A', true, true, true, {"behaviour 65 up"}},
        {"a key scoring leaves",
         CChildView::PAGE_TEST,
         true,
         'A',
         false,
         false,
         false,
         {"behaviour 65 down"}},
        {"not scoring", CChildView::PAGE_TEST, false, 'A', false, true, false, {}},
        {"a release not scoring", CChildView::PAGE_TEST, false, 'N', true, true, false, {}},
        // A player key is the player's, never a behaviour's key-down; its release still is.
        {"player key down", CChildView::PAGE_TEST, true, 'N', false, true, true, {"next"}},
        {"player key up", CChildView::PAGE_TEST, true, 'N', true, true, true, {"behaviour 78 up"}},
        {"the video page never scores", CChildView::PAGE_VIDEO, true, 'A', false, true, false, {}},
        {"nor takes a release", CChildView::PAGE_VIDEO, true, 'A', true, true, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingTarget target;
        target.page = c.page;
        target.scoring = c.scoring;
        target.behaviourTaken = c.taken;
        EXPECT_EQ(c.consumed, ProcessShortcutKey(target, c.key, c.keyUp, false));
        // N while scoring shows the split: its press must give next alone, and its release goes to
        // scoring as behaviour 78 up.
        EXPECT_EQ(c.calls, target.calls);
    }
}

} // namespace

namespace
{

// An experiment whose current test (10, protocol 3) can score behaviour 5 on A (held) and
// behaviour 6 on T (toggled).
class BehaviourKeyTest : public testing::Test
{
protected:
    BehaviourKeyTest()
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 3;
        // Type 0 is scored for as long as the key is held, type 1 from one press to the next.
        for (const auto& [id, key, type] : {std::tuple{5, 'A', 0}, std::tuple{6, 'T', 1}})
        {
            auto behavior = std::make_unique<CBehavior>();
            behavior->m_Id = id;
            behavior->m_Key = static_cast<std::uint8_t>(key);
            behavior->m_Type = type;
            protocol->m_Behaviors.m_Items.push_back(std::move(behavior));
        }
        // The experiment owns the protocol from here on, and the local pointer is empty.
        m_experiment.Protocols().Add(std::move(protocol));
        // The test, its protocol and its recorded behaviours are tied together by these numbers
        // alone. No list of occurrences is added, so the first scored key has to make one.
        m_experiment.m_CurrentTest.m_Id = 10;
        m_experiment.m_CurrentTest.m_IdProtocol = 3;
        m_experiment.m_CurrentTest.m_RecBehaviors.m_IdProtocol = 3;
    }

    // "taken/changed" for each key in turn.
    std::string Press(std::initializer_list<std::tuple<int, bool, std::uint32_t>> keys, bool scoring = true)
    {
        // One word for each key: t when it was taken, - when it was left, with c added when the
        // call reported a change. A press and release of a held key therefore read "t tc ":
        // opening an occurrence reports no change, closing it does.
        std::string out;
        for (const auto& [key, up, ms] : keys)
        {
            // Reset for each key, so a change reported for one cannot be read as the next one's.
            bool changed = false;
            int id = -1;
            const bool taken = ScoreBehaviorKey(m_experiment, key, up, scoring, ms, changed, id);
            out += std::string(taken ? "t" : "-") + (changed ? "c" : "") + " ";
        }
        return out;
    }

    std::vector<tRecBehavior> Occurrences(int idBehavior) const
    {
        const CListRecBehavior* list = FindRecBehavior(m_experiment.m_CurrentTest.m_RecBehaviors, idBehavior);
        // A behaviour without a list reads as one without occurrences, so a test can ask before
        // any key was scored.
        return list ? list->GetOccurrences() : std::vector<tRecBehavior>{};
    }

    CExperiment m_experiment;
};

TEST_F(BehaviourKeyTest, HeldKeyScoresOneOccurrenceWhateverItsRepeats)
{
    // The list is made at the first key; the repeats of a held key add nothing.
    EXPECT_EQ("t t t tc ",
              Press({{'A', false, 100}, {'A', false, 140}, {'A', false, 180}, {'A', true, 900}}));
    // The start stays at the first press, 100, not at the repeats of 140 or 180, and the release
    // at 900 closes it.
    EXPECT_EQ((std::vector<tRecBehavior>{{100, 900}}), Occurrences(5));
    // The list made on the way carries the protocol's number, not just the behaviour's.
    EXPECT_EQ(3, FindRecBehavior(m_experiment.m_CurrentTest.m_RecBehaviors, 5)->m_IdProtocol);
    // A toggle: the first press opens, its release is not taken, the second press closes.
    EXPECT_EQ("t - tc ", Press({{'T', false, 1000}, {'T', true, 1100}, {'T', false, 2000}}));
    // The release at 1100 leaves the occurrence open, so it runs to the second press at 2000.
    EXPECT_EQ((std::vector<tRecBehavior>{{1000, 2000}}), Occurrences(6));
}

TEST_F(BehaviourKeyTest, KeysAreLeftWithoutScoringABehaviourOrAWritableExperiment)
{
    // Each refusal here has one cause: no behaviour on the key, then scoring switched off, then a
    // read-only experiment, then no current test.
    EXPECT_EQ("- ", Press({{'Z', false, 100}}));
    EXPECT_EQ("- ", Press({{'A', false, 100}}, false));
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_EQ("- - ", Press({{'A', false, 100}, {'A', true, 200}}));
    // Writing is allowed again before the test's number is taken away, so that the last refusal
    // can come from the missing test alone.
    m_experiment.Document().SetReadOnlyFlag(false);
    m_experiment.m_CurrentTest.m_Id = -1;
    EXPECT_EQ("- ", Press({{'A', false, 100}}));
    // The refused presses of A must leave nothing behind, not even an occurrence that was opened
    // and never closed.
    EXPECT_TRUE(Occurrences(5).empty());
}

} // namespace
