/*
 * Answers questions about which test uses a video in which arena, and carries out drops of a test
 * onto a video. A drop takes two steps: DecideVideoUseDrop only reads and returns a verdict with
 * its text and the test to replace, then ApplyVideoUseDrop changes the video record it is given.
 * GetUseLock supplies the reasons against replacing a test, partly from the model and partly from
 * the database. GetFreedTests compares an edited copy with the stored video to find the tests that
 * lost it.
 */
#include "experiment/VideoUses.h"

#include "core/AppCore.h"

#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/InfosTest.h"
#include "experiment/TestRows.h"

#include "LangIds.h"

#include <algorithm>

// The returned function keeps a pointer to the experiment, so it must not be called after the
// experiment is gone. It looks the test up at each call and so sees later changes; an unknown id
// gives no value.
VideoTestLookup MakeVideoTestLookup(const CInfosTestContext& experiment)
{
    const CInfosTestContext* e = &experiment;
    return [e](int id) -> std::optional<tVideoTestInfo>
    {
        const CInfosTest* test = e->FindTest(id);
        if (!test)
            return std::nullopt;
        tVideoTestInfo info;
        info.m_Title = test->GetTitle(*e, false);
        info.m_IdProtocol = test->m_IdProtocol;
        info.m_IdArena = test->m_IdArena;
        // A test whose protocol is not found still gives a result, with both names left at their
        // defaults.
        if (const CProtocol* p = e->FindProtocol(test->m_IdProtocol))
        {
            info.m_ProtocolName = p->m_Name;
            info.m_ArenaName = p->m_Zones.GetArenaName(test->m_IdArena);
        }
        info.m_Status = test->GetStatus(*e, true);
        return info;
    };
}

std::vector<tVideoProtocol> GetVideoProtocols(const CExperiment& experiment)
{
    std::vector<tVideoProtocol> protocols;
    // The values are copied out, so the list does not follow later changes to the protocols. Their
    // order must match the fields of tVideoProtocol.
    for (const auto& p : experiment.Protocols())
        protocols.push_back({p->m_Id, p->m_Zones.GetWidth(), p->m_Zones.GetHeight(), p->m_AllowDifferentSizes,
                             static_cast<int>(p->m_Zones.m_SecondaryArenas.size())});
    return protocols;
}

tUseLock GetUseLock(const CExperiment& experiment, const CInfosTest& test)
{
    tUseLock lock;
    lock.m_bAnalysed = test.GetStatus(experiment, true) == TestStatus::Analysed;
    // The database is opened only when the test's protocol has behaviours, which spares the other
    // tests a connection. It is a local one and closes at the end of this block.
    if (test.m_IdProtocol >= 0 && experiment.ProtocolHasBehaviors(test.m_IdProtocol))
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            lock.m_bBehaviors = TestHasBehaviors(db, test.m_Id);
    }
    return lock;
}

// Gives the message id to show, or 0 when neither an analysis nor behaviours stand against the
// removal.
int GetUseRemovalRefusal(const tUseLock& lock)
{
    if (lock.m_bAnalysed)
        return lock.m_bBehaviors ? IDS_MSG_USE_ANALYSED_BEHAVIORS : IDS_MSG_USE_ANALYSED;
    return lock.m_bBehaviors ? IDS_MSG_USE_BEHAVIORS : 0;
}

namespace
{

// The test's title, or the one its protocol's template makes.
wxString DropTitle(const CExperiment& experiment, const CInfosTest& test)
{
    return test.m_Title.empty() ? experiment.FormatTestTitle(test) : test.m_Title;
}

wxString ArenaName(const CExperiment& experiment, int idProtocol, int idArena)
{
    const CProtocol* protocol = experiment.FindProtocol(idProtocol);
    return protocol ? protocol->m_Zones.GetArenaName(idArena) : GetUndefinedPlaceholder();
}

} // namespace

// The cases go from cheapest to strictest. A free arena is assigned, with a question if the test
// already has another video. An occupied arena is refused when its holder is locked, and otherwise
// asked about. Nothing is changed here.
tVideoUseDrop DecideVideoUseDrop(const CExperiment& experiment, const CVideoFile& video, int idTest,
                                 int idProtocol, int idArena)
{
    tVideoUseDrop drop;
    const CInfosTest* test = experiment.FindTest(idTest);
    // A drag that does not describe the experiment's test is no test.
    if (!test || test->m_IdProtocol != idProtocol || test->m_IdArena != idArena)
        return drop;
    const CVideoFile* other = test->GetVideo(experiment);
    const bool elsewhere = other && other->m_Id != video.m_Id;
    const wxString elsewhereText =
        elsewhere
            ? FormatLang(IDS_MSG_TEST_USES_OTHER_VIDEO, DropTitle(experiment, *test), other->GetDisplayName())
            : wxString();
    if (!video.IsArenaUsed(idProtocol, idArena))
    {
        drop.m_eKind = elsewhere ? tVideoUseDrop::Ask : tVideoUseDrop::Assign;
        drop.m_strText = elsewhereText;
        return drop;
    }
    const int holder = video.FindTestForArena(idProtocol, idArena);
    // Set before the holder is looked up, so a use whose test is unknown to the experiment is
    // still removed when the drop is applied.
    drop.m_nReplaced = holder;
    const CInfosTest* held = experiment.FindTest(holder);
    if (!held)
    {
        drop.m_eKind = tVideoUseDrop::Assign;
        return drop;
    }
    // The lock is that of the test already in the arena, not of the dragged one, because it is the
    // holder that would lose its use.
    const tUseLock lock = GetUseLock(experiment, *held);
    if (lock.Locked())
    {
        const int text = lock.m_bAnalysed
                             ? (lock.m_bBehaviors ? IDS_MSG_DROP_ANALYSED_BEHAVIORS : IDS_MSG_DROP_ANALYSED)
                             : IDS_MSG_DROP_BEHAVIORS;
        drop.m_eKind = tVideoUseDrop::Refused;
        drop.m_strText = FormatLang(text, ArenaName(experiment, held->m_IdProtocol, idArena));
        drop.m_nReplaced = -1;
        return drop;
    }
    // When both questions apply, only the one about the other video is shown, yet m_nReplaced
    // still names the holder and applying the drop removes it.
    drop.m_eKind = tVideoUseDrop::Ask;
    // One question a drop: the other video's, else the replacement's.
    drop.m_strText =
        elsewhere ? elsewhereText
                  : FormatLang(IDS_MSG_REPLACE_TEST_ON_ARENA, ArenaName(experiment, idProtocol, idArena),
                               DropTitle(experiment, *held), DropTitle(experiment, *test));
    return drop;
}

// Only a refusal stops here, so for Ask the caller must have the user's consent before calling.
// The old holder is removed first, then the arena is given to the new test.
void ApplyVideoUseDrop(CVideoFile& video, const tVideoUseDrop& drop, int idTest, int idProtocol, int idArena)
{
    if (drop.m_eKind == tVideoUseDrop::Refused)
        return;
    if (drop.m_nReplaced >= 0)
        video.RemoveTest(drop.m_nReplaced);
    video.SetSourceArenaTest({idProtocol, idArena, idTest});
}

// Gives each freed test once, even if it had several uses: stored uses by tests 3, 5 and 5 against
// a copy using only 3 give 5. A video not yet in the experiment frees nothing.
std::vector<int> GetFreedTests(const CExperiment& experiment, const CVideoFile& copy)
{
    std::vector<int> freed;
    const CVideoFile* stored = experiment.FindVideo(copy.m_Id);
    if (!stored)
        return freed;
    for (const tSourceArenaTest& use : stored->m_Uses)
    {
        // Only the test id is compared, so a test moved to another arena of the same video counts
        // as kept.
        const bool kept =
            std::any_of(copy.m_Uses.begin(), copy.m_Uses.end(),
                        [&use](const tSourceArenaTest& mine) { return mine.m_IdTest == use.m_IdTest; });
        if (!kept && std::find(freed.begin(), freed.end(), use.m_IdTest) == freed.end())
            freed.push_back(use.m_IdTest);
    }
    return freed;
}
