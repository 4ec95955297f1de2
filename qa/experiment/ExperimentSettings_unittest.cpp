/*
 * Checks an open CExperiment: which planned tests fall on which local day, how settings are
 * stored, which entry a choice list selects, how zone flags are set and what Save does. The
 * fixture opens the experiment on a temporary file and finishes its working copy before each test,
 * then closes it afterwards. Tests act through the methods of the experiment and look at the
 * outcome in its members, through a separate connection to the stored data, or through callbacks
 * placed in m_Shell. Those callbacks capture locals of the test, so the tests that install them
 * end by putting an empty shell back.
 */
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "experiment/SettingsRows.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>

namespace
{

// The local clock of a zone for the length of the object.
class LocalZone
{
public:
    explicit LocalZone(const char* zone)
    {
        // The old value is copied into a string, because the pointer from getenv may no longer
        // hold after the setenv below.
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_hadOld = true;
        setenv("TZ", zone, 1);
        // The C library takes over the changed TZ here, so that the conversions that follow use
        // the new zone.
        tzset();
    }
    ~LocalZone()
    {
        // An unset TZ and an empty one mean different zones, so a variable that was not there is
        // removed again instead of being set to an empty text.
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};

// Turns a wall clock time into seconds since 1970 in the zone in force at the call, so a LocalZone
// must already exist. Months count from 1: in Paris, Local(2026, 3, 29, 0, 0) is 23:00 UTC on 28
// March.
std::int64_t Local(int year, int month, int day, int hour, int minute, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value leaves it to mktime to find out whether summer time applies. With 0, a time
    // in June would come out an hour late.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class ExperimentSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    }
    void TearDown() override
    {
        // Cleared first, so that closing does not treat what the test changed as work to be saved.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // The reference is taken before the pointer is moved away and refers to the object the
    // collection now owns. Callers use it to set one more field in the same statement.
    CInfosTest& AddPlanned(int id, std::int64_t planned)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = id;
        test->m_ForecastDateAcq = planned;
        CInfosTest& ref = *test;
        m_experiment.Tests().Put(id, std::move(test));
        return ref;
    }
    // Returned by pointer so that a call such as SetInfoValue(*OpenWorking(), ...) destroys the
    // connection at the end of the statement, before Save runs. EXPECT is used because a fatal
    // assertion needs a function that returns void.
    std::unique_ptr<SQLite::Database> OpenWorking()
    {
        auto db = std::make_unique<SQLite::Database>();
        EXPECT_TRUE(OpenExperimentDb(*db, nullptr, false, true, false));
        return db;
    }
    // Reads over a connection of its own, so the answer is what a setter has written to the file
    // and not what m_experiment holds in memory.
    wxString StoredInfo(const wxString& name)
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        return GetInfoString(db, name);
    }

    // Declared before the experiment, as is the file: members are destroyed in reverse order, so
    // both outlive it.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"mice.mvdb"};
    CExperiment m_experiment;
};

// Keeps the order of the list, so that comparing the result also checks the sorting.
std::vector<int> Ids(const std::vector<const CInfosTest*>& tests)
{
    std::vector<int> ids;
    for (const CInfosTest* test : tests)
        ids.push_back(test->m_Id);
    return ids;
}

// The limits are those of the local calendar day, also on the days of 23 and 25 hours, where a
// day counted as 86,400 seconds from midnight ends an hour late or early.
TEST_F(ExperimentSettings, PlannedTestsFallOnTheLocalDayOfNow)
{
    // Must come before the table of cases, whose times Local works out in the current zone.
    const LocalZone paris("Europe/Paris");
    struct Case
    {
        const char* day;
        std::int64_t now;
        std::int64_t yesterdayLate, midnight, lastSecond, tomorrowMidnight, lateEvening;
    };
    // On 29 March, 86,400 seconds from midnight end at 01:00 on the 30th, so 00:30 that night
    // would wrongly count as today. On 25 October they end at 23:00, so 23:30 would wrongly count
    // as later. The lateEvening times are chosen to fall into these gaps.
    const Case cases[] = {
        {"ordinary", Local(2026, 6, 10, 12, 0), Local(2026, 6, 9, 23, 59), Local(2026, 6, 10, 0, 0),
         Local(2026, 6, 10, 23, 59, 59), Local(2026, 6, 11, 0, 0), Local(2026, 6, 10, 23, 30)},
        {"23 hours", Local(2026, 3, 29, 12, 0), Local(2026, 3, 28, 23, 59), Local(2026, 3, 29, 0, 0),
         Local(2026, 3, 29, 23, 59, 59), Local(2026, 3, 30, 0, 0), Local(2026, 3, 30, 0, 30)},
        {"25 hours", Local(2026, 10, 25, 12, 0), Local(2026, 10, 24, 23, 59), Local(2026, 10, 25, 0, 0),
         Local(2026, 10, 25, 23, 59, 59), Local(2026, 10, 26, 0, 0), Local(2026, 10, 25, 23, 30)},
    };
    // The fixture's own check that the two special days are what they claim.
    EXPECT_EQ(23 * 3600, cases[1].tomorrowMidnight - cases[1].midnight);
    EXPECT_EQ(25 * 3600, cases[2].tomorrowMidnight - cases[2].midnight);
    for (const Case& c : cases)
    {
        // The three cases share one experiment, so the tests of the previous day have to go first.
        m_experiment.Tests().Clear();
        AddPlanned(1, c.yesterdayLate);
        AddPlanned(2, c.lastSecond);
        AddPlanned(3, c.midnight);
        // The upper limit is exclusive: the next midnight itself already belongs to the later
        // tests.
        AddPlanned(4, c.tomorrowMidnight);
        // On the long day half past eleven is today; on the short one half past midnight the day
        // after is tomorrow.
        AddPlanned(5, c.lateEvening);
        AddPlanned(6, c.midnight);
        const tScheduledTests planned = m_experiment.GetScheduledTests(c.now);
        EXPECT_EQ((std::vector<int>{1}), Ids(planned.m_Overdue)) << c.day;
        const bool lateIsToday = c.lateEvening < c.tomorrowMidnight;
        if (lateIsToday)
        {
            // Sorted by planned time and not by id: 3 and 6 tie at midnight with 3 in front, then
            // come 5 at 23:30 and 2 at 23:59:59.
            EXPECT_EQ((std::vector<int>{3, 6, 5, 2}), Ids(planned.m_Today)) << c.day;
            EXPECT_EQ((std::vector<int>{4}), Ids(planned.m_Later)) << c.day;
        }
        else
        {
            EXPECT_EQ((std::vector<int>{3, 6, 2}), Ids(planned.m_Today)) << c.day;
            EXPECT_EQ((std::vector<int>{4, 5}), Ids(planned.m_Later)) << c.day;
        }
    }
}

TEST_F(ExperimentSettings, OnlyTestsStillToBeMadeArePlanned)
{
    // One reading of the clock is both the planned time and the time asked about, so a run close
    // to midnight cannot split them over two days.
    const std::int64_t now = std::time(nullptr);
    // Each of the first four tests has a single reason to be left out: excluded, already analysed,
    // no planned date, or a source video that has a recording date.
    AddPlanned(1, now).m_bExcluded = true;
    AddPlanned(2, now).m_DateAnalyse = now;
    AddPlanned(3, 0);
    auto recorded = std::make_unique<CVideoFile>();
    recorded->m_Id = 9;
    recorded->m_DateAcq = now;
    m_experiment.Videos().Put(9, std::move(recorded));
    // m_Source holds the key under which the video was put into Videos.
    AddPlanned(4, now).m_Source = 9;
    // A video not yet recorded leaves its test planned.
    auto empty = std::make_unique<CVideoFile>();
    empty->m_Id = 10;
    m_experiment.Videos().Put(10, std::move(empty));
    AddPlanned(5, now).m_Source = 10;
    const tScheduledTests planned = m_experiment.GetScheduledTests(now);
    EXPECT_TRUE(planned.m_Overdue.empty());
    EXPECT_EQ((std::vector<int>{5}), Ids(planned.m_Today));
    EXPECT_TRUE(planned.m_Later.empty());
}

TEST_F(ExperimentSettings, SettingsAreWrittenInTheirStoredForm)
{
    EXPECT_TRUE(m_experiment.SetRefreshResultAuto(false));
    EXPECT_EQ("0", StoredInfo("RefreshResultAuto"));
    EXPECT_TRUE(m_experiment.SetReportsFont(true, false, true));
    // The three flags follow a leading 0: true, false, true become 1|0|1.
    EXPECT_EQ("0|1|0|1", StoredInfo("ReportsFont"));
    EXPECT_TRUE(m_experiment.IsModified());

    // What is read back at the next opening.
    CExperiment reader;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    reader.LoadExperiment(db);
    EXPECT_FALSE(reader.m_bRefreshResultAuto);
    EXPECT_EQ((std::array<bool, 3>{true, false, true}), reader.m_ReportsFont);
}

TEST_F(ExperimentSettings, SmoothingWithTheSameValuesDoesNothing)
{
    int recomputed = 0;
    // Counts its calls and returns true at each of them, so the false expected below can only come
    // from SetSmoothing itself.
    m_experiment.m_Shell.m_RecomputeSmoothing = [&] { return ++recomputed > 0; };
    m_experiment.m_Smoothing = {2, 3, 1};
    m_experiment.m_nResultsOutOfDate = 0;
    EXPECT_FALSE(m_experiment.SetSmoothing(2, 3, 1));
    EXPECT_EQ(0, recomputed);
    EXPECT_EQ("", StoredInfo("Smooth"));
    EXPECT_EQ(0, m_experiment.m_nResultsOutOfDate);

    // The new values are the experiment's when the tests are measured again.
    m_experiment.m_Shell.m_RecomputeSmoothing = [&]
    {
        // Checked inside the callback, because after the call it would no longer show whether the
        // members were set before or after the recomputation.
        EXPECT_EQ((std::array<int, 3>{4, 0, 2}), m_experiment.m_Smoothing);
        return ++recomputed > 0;
    };
    EXPECT_TRUE(m_experiment.SetSmoothing(4, 0, 2));
    EXPECT_EQ(1, recomputed);
    EXPECT_EQ("4|0|2", StoredInfo("Smooth"));
    EXPECT_EQ(1, m_experiment.m_nResultsOutOfDate);
    // The callback refers to the local counter, which is gone by the time TearDown closes the
    // experiment.
    m_experiment.m_Shell = tExperimentShell();
}

TEST_F(ExperimentSettings, ChoiceListsSelectTheCurrentValueElseTheFirst)
{
    // The texts compared below depend on the language chosen here and on the unit texts read from
    // its database, so these calls come before any list is asked for.
    AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    // The first value picks the method and the third the distance unit, hence the selections 3 and
    // 2 below.
    m_experiment.m_Smoothing = {3, 2, 2};
    tChoiceList methods = m_experiment.GetSmoothingChoices();
    ASSERT_EQ(5u, methods.m_Entries.size());
    EXPECT_EQ("Moving weighted average ( Savitsky-Golay )", methods.m_Entries[4].m_Text);
    EXPECT_EQ(4, methods.m_Entries[4].m_Data);
    EXPECT_EQ(3, methods.m_Selection);
    const tChoiceList units = m_experiment.GetMinDistanceUnitChoices();
    ASSERT_EQ(3u, units.m_Entries.size());
    EXPECT_EQ("Pixel(s)", units.m_Entries[0].m_Text);
    EXPECT_EQ(2, units.m_Selection);
    // Neither 7 among five methods nor 5 among three units matches an entry, so both lists fall
    // back to the first.
    m_experiment.m_Smoothing = {7, 2, 5};
    EXPECT_EQ(0, m_experiment.GetSmoothingChoices().m_Selection);
    EXPECT_EQ(0, m_experiment.GetMinDistanceUnitChoices().m_Selection);
}

TEST_F(ExperimentSettings, ZoneDisplayFlagReachesBothCopiesOfTheProtocol)
{
    auto makeLayer = [](CLstZones& zones)
    {
        for (int id : {1, 2})
        {
            auto zone = std::make_unique<CDrawRect>(CRect{0, 0, 10, 10});
            zone->SetId(id);
            zones.AppendZone(std::move(zone));
        }
    };
    auto protocol = std::make_unique<CProtocol>();
    protocol->m_Id = 3;
    makeLayer(protocol->m_Zones);
    CProtocol* shared = protocol.get();
    m_experiment.Protocols().Add(std::move(protocol));
    m_experiment.m_CurrentTest.m_Id = 8;
    // The id ties the current test to protocol 3 of the collection, while m_Protocol is a separate
    // object with zones of its own.
    m_experiment.m_CurrentTest.m_IdProtocol = 3;
    makeLayer(m_experiment.m_CurrentTest.m_Protocol.m_Zones);

    // The second argument picks the flag: 0 is m_bShow and 1 is m_bShow2. Zone 2 loses the first
    // and zone 1 the second, and the other flag of each has to stay 1.
    m_experiment.CurrentTest().SetZoneDisplayFlag(2, 0, false);
    m_experiment.CurrentTest().SetZoneDisplayFlag(1, 1, false);
    for (const CLstZones* zones : {&shared->m_Zones, &m_experiment.m_CurrentTest.m_Protocol.m_Zones})
    {
        EXPECT_EQ(1, zones->FindObjectById(1)->m_bShow);
        EXPECT_EQ(0, zones->FindObjectById(1)->m_bShow2);
        EXPECT_EQ(0, zones->FindObjectById(2)->m_bShow);
        EXPECT_EQ(1, zones->FindObjectById(2)->m_bShow2);
    }
}

TEST_F(ExperimentSettings, SaveStoresTheViewsInOrderAndTellsTheMainWindow)
{
    // Each callback adds its own index, so this list shows both which views were asked and in what
    // order.
    std::vector<int> stored;
    for (int view = 0; view < tExperimentShell::VIEW_COUNT; ++view)
        m_experiment.m_Shell.m_SaveViewState[view] = [&stored, view] { stored.push_back(view); };
    std::vector<std::pair<int, std::intptr_t>> posted;
    m_experiment.m_Shell.m_PostStatus = [&](int code, std::intptr_t param)
    { posted.emplace_back(code, param); };

    // Before the views exist nothing is asked of them.
    ASSERT_TRUE(SetInfoValue(*OpenWorking(), "Title", "changed"));
    ASSERT_TRUE(m_experiment.Save(false));
    EXPECT_TRUE(stored.empty());
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ((std::pair<int, std::intptr_t>{1, 1}), posted[0]);

    m_experiment.m_Shell.m_ViewsExist = [] { return true; };
    posted.clear();
    // The row written straight into the working copy gives Save something to copy back.
    ASSERT_TRUE(SetInfoValue(*OpenWorking(), "Title", "again"));
    m_experiment.m_DisplayOptions.m_bShowCurves = 0;
    ASSERT_TRUE(m_experiment.Save(false));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), stored);
    EXPECT_EQ(1u, posted.size());
    // The display options went first, into the file that was then copied back.
    SQLite::Database saved;
    // This opens the experiment's own file and not the working copy, so it sees only what Save has
    // copied back.
    ASSERT_EQ(SQLITE_OK, saved.OpenReadOnly(m_file.Path()));
    EXPECT_EQ("again", GetInfoString(saved, "Title"));
    EXPECT_FALSE(GetInfoString(saved, "DisplayOptions").empty());

    // Nothing to save: the views still store theirs, but the results page's state would mark an
    // unmodified copy modified, and nothing is copied or told.
    stored.clear();
    posted.clear();
    ASSERT_TRUE(m_experiment.Save(false));
    // View 3, the results page, is the one left out.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5, 6}), stored);
    EXPECT_TRUE(posted.empty());
    // The closing that follows the test tells nobody.
    m_experiment.m_Shell = tExperimentShell();
}

} // namespace
