/*
 * Runs report computations and recalculations on a small experiment kept twice, as rows of a
 * temporary database and as objects in memory, and checks both sides. A run takes a snapshot of
 * the experiment, fills the rows of a model and leaves their values in the ReportsData table,
 * where the next run finds them. Many tests plant a recognisable value there, to tell a value read
 * back from one computed. The last ones change the smoothing through the experiment itself, with a
 * host object standing for the open file.
 */
#include "results/ReportData.h"

#include "core/AppCore.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "results/Recalculate.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WalkingTrack.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// The id that Model gives its reports, so that Cached and the direct updates of ReportsData reach
// the rows a run has written.
constexpr int kReport = 7;

// Builds the 12 bytes under which one number is cached: a fixed start, the type at offset 4 and
// the value as a float in the last four. On a little-endian machine 42.5 ends the blob with 00 00
// 2A 42. The type is cut to one byte, so it must stay under 256.
Bytes NumberBlob(int type, float value)
{
    Bytes blob = {0x11, 0x27, 0, 0, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(blob.data() + 8, &value, 4);
    return blob;
}

// Protocol 1 with an arena. Tests 1 to 3 are analysed, 4 is excluded and 5 has a video but no
// analysis; each walks 11 samples 100 ms apart, 10 pixels a step, test n at n times that pace.
class ReportDataTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite and fills application-wide state that its tests
    // share. The language comes first because the unit texts are then loaded from the language
    // database.
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    }

    ReportDataTest()
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 1;
        protocol->m_Name = "Field";
        auto arena = std::make_unique<CDrawRect>(CRect{0, 0, 400, 400});
        arena->SetId(1);
        arena->SetName("Arena");
        arena->SetArena(true);
        protocol->m_Zones.AppendZone(std::move(arena));
        // 1 mm a pixel.
        auto ruler = std::make_unique<CDrawRect>(CRect{0, 0, 100, 0});
        ruler->SetId(2);
        ruler->SetRuler(true);
        protocol->m_Zones.AppendZone(std::move(ruler));
        protocol->m_Zones.m_RulerLength = 100;
        protocol->m_Zones.m_RulerUnit = 1;
        protocol->m_Zones.m_Width = 400;
        protocol->m_Zones.m_Height = 400;
        experiment.Protocols().Add(std::move(protocol));

        // EXPECT and not ASSERT, because the fatal assertions of GoogleTest return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(OpenExperimentDb(db, &file.Path(), false, true, false));
        SQLite::Transaction write(db);
        for (int id = 1; id <= 5; ++id)
        {
            CTestTrack track;
            // Eleven samples make ten steps, so test 2, at 20 pixels a step and 1 mm a pixel,
            // covers 200 mm in 1 s.
            testlib::AddWalk(track, 10 * id);
            const Bytes points = EncodePointsBlob(track, false);
            const Bytes times = EncodeFrameTimesBlob(11, 1000);
            // The blob is bound as the first parameter and the id as the second, hence the
            // numbered placeholders: Id is listed first but bound last.
            db.WriteBlob(
                "insert into Videos (Id, Name, IdProtocol, NbFrames, Duration, Width, Height, ListePoints) "
                "values (?2, 'v', 1, 11, 1, 400, 400, ?1)",
                times, {id});
            const int status = id == 4 ? 1 : 0;
            // A zero date means no analysis. It keeps test 5 out of reports and recalculations
            // although its points are stored.
            const long long analysed = id == 5 ? 0 : 1700000000;
            db.Execute("insert into Tests (Id, Title, IdProtocol, Source, Status, DateAnalyse) values (?, ?, "
                       "1, ?, ?, ?)",
                       {id, wxString::Format("test %d", id), id, status, analysed});
            db.WriteBlob("insert into TestsPoints (PointsAnalyse, Id) values (?, ?)", points, {id});

            // Repeats in memory the row just written. The two are separate copies and have to
            // agree here, as nothing else brings them in line. The distance is left at 0 on
            // purpose of no test but is relied on later, when a recalculation is applied.
            auto summary = std::make_unique<CInfosTest>();
            summary->m_Id = id;
            summary->m_Title = wxString::Format("test %d", id);
            summary->m_IdProtocol = 1;
            summary->m_Source = id;
            summary->m_DateAnalyse = analysed;
            summary->m_bExcluded = status == 1;
            experiment.Tests().Put(id, std::move(summary));
            auto video = std::make_unique<CVideoFile>();
            video->m_Id = id;
            video->m_Width = 400;
            video->m_Height = 400;
            experiment.Videos().Put(id, std::move(video));
        }
        EXPECT_TRUE(CommitExperimentWrite(write));
    }

    // Gives a model without rows, to be filled by Run, with the whole test as its one period. Type
    // 0 yields one speed per test, and type 27 a picture of the track.
    tResultsModel Model(int type)
    {
        tResultsModel model;
        model.m_IdProtocol = 1;
        model.m_Definition.m_Id = kReport;
        model.m_Definition.m_Type = type;
        model.m_Definition.m_PeriodMode = 0;
        return model;
    }

    // Takes a new snapshot at each call, so a run sees the changes a test has made to the
    // experiment since the last one. A null filter and an empty one differ: null takes the
    // analysed tests that are not excluded, an empty list takes none.
    bool Run(tResultsModel& model, const std::vector<int>* filter = nullptr,
             const tWorkerProgress& progress = {}, int threads = 0)
    {
        const CResultsSnapshot snapshot(experiment);
        return ComputeReportData(db, model, 1, filter, snapshot, progress, threads);
    }

    // Keeps the order of the rows, so comparing with a list checks the sorting as well as the
    // choice of tests.
    std::vector<int> RowIds(const tResultsModel& model)
    {
        std::vector<int> ids;
        for (const auto& row : model.m_Rows)
            ids.push_back(row->m_Id);
        return ids;
    }

    // Looks only under kReport. The outcome of the read is left to the callers, which check the
    // size or the content of the blob.
    Bytes Cached(int idTest)
    {
        Bytes blob;
        db.ReadBlob("select Data from ReportsData where IdReport=? and IdTest=?", blob, {kReport, idTest});
        return blob;
    }

    // Counts the rows of all reports, not just those of kReport. The -1 for a query without a row
    // matches no count a test expects.
    int CachedCount()
    {
        SQLite::TablePtr t = db.Query("select count(*) from ReportsData");
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    testlib::UiRecorder ui;
    // Declared before db because members are destroyed in reverse order: the database object goes
    // first, the temporary file after it.
    testlib::TempExperiment file;
    SQLite::Database db;
    CExperiment experiment;
};

TEST_F(ReportDataTest, ComputesOnceThenReadsTheCache)
{
    tResultsModel first = Model(0);
    ASSERT_TRUE(Run(first));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), RowIds(first));
    ASSERT_EQ(3, CachedCount());
    EXPECT_EQ("test 2", first.m_Rows[1]->m_Caption);
    ASSERT_EQ(1, first.m_Rows[1]->GetCount());
    // 100 mm in 1 s, and test 2 twice as fast.
    EXPECT_NEAR(100, first.m_Rows[0]->m_Values[0], 0.01);
    EXPECT_NEAR(200, first.m_Rows[1]->m_Values[0], 0.01);
    // What the grid shows is what the cache will give back.
    const double computed = first.m_Rows[1]->m_Values[0];
    // The cache holds a four-byte float, so the computed value must already be rounded to one.
    // Otherwise a report would show slightly different numbers when it is opened again.
    EXPECT_EQ(static_cast<double>(static_cast<float>(computed)), computed);

    // A cached value stands for the computation: it is read, not recomputed.
    db.WriteBlob("update ReportsData set Data=? where IdReport=? and IdTest=2", NumberBlob(0, 42.5f),
                 {kReport});
    tResultsModel second = Model(0);
    ASSERT_TRUE(Run(second));
    // An exact comparison works because 42.5 has an exact float form. A recomputation would have
    // given 200.
    EXPECT_EQ(42.5, second.m_Rows[1]->m_Values[0]);
    EXPECT_EQ(first.m_Rows[0]->m_Values, second.m_Rows[0]->m_Values);
    EXPECT_EQ(first.m_Columns.size(), second.m_Columns.size());
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(ReportDataTest, StaleOrDamagedBlobsAreComputedAgain)
{
    tResultsModel first = Model(0);
    ASSERT_TRUE(Run(first));
    const double computed = first.m_Rows[1]->m_Values[0];

    struct Case
    {
        const char* why;
        Bytes blob;
    };
    // The first and third blobs carry 42.5 where the value belongs, so accepting one would show
    // against the computed 200. The other two end before the value begins.
    const Case cases[] = {
        {"another type", NumberBlob(4, 42.5f)},
        {"no type", {0x11, 0x27, 0, 0, 0}},
        {"no magic", {0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0x2A, 0x42}},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        // An update needs an existing row: the first run wrote it, and each pass leaves a valid
        // one for the next, which the last check of the loop confirms.
        db.WriteBlob("update ReportsData set Data=? where IdReport=? and IdTest=2", c.blob, {kReport});
        tResultsModel model = Model(0);
        ASSERT_TRUE(Run(model)) << c.why;
        ASSERT_EQ(3u, model.m_Rows.size()) << c.why;
        EXPECT_EQ(computed, model.m_Rows[1]->m_Values[0]) << c.why;
        EXPECT_TRUE(IsCachedResultValue(Cached(2), 0)) << c.why;
    }

    // A picture cut short in the file is drawn again, not shown empty.
    tResultsModel track = Model(27);
    ASSERT_TRUE(Run(track));
    Bytes whole = Cached(1);
    ASSERT_GT(whole.size(), 17u);
    // Only the last byte is dropped, so the beginning of the blob still looks right and the damage
    // shows only further on.
    db.WriteBlob("update ReportsData set Data=? where IdReport=? and IdTest=1",
                 Bytes(whole.begin(), whole.end() - 1), {kReport});
    tResultsModel again = Model(27);
    ASSERT_TRUE(Run(again));
    ASSERT_FALSE(again.m_Rows.empty());
    EXPECT_FALSE(again.m_Rows[0]->m_Image.empty());
    // Equality to the byte also requires that the same track is drawn and stored identically each
    // time.
    EXPECT_EQ(whole, Cached(1));
}

// A filter narrows the choice and cannot widen it. Of 3, 1 and 4, test 4 is dropped as excluded,
// and the rows come in the order of the ids, not of the filter.
TEST_F(ReportDataTest, TestsTakenByStatusAnalysisAndFilter)
{
    tResultsModel filtered = Model(0);
    const std::vector<int> ids = {3, 1, 4};
    ASSERT_TRUE(Run(filtered, &ids));
    EXPECT_EQ((std::vector<int>{1, 3}), RowIds(filtered));

    // A filter that lets no test through computes nothing and writes nothing.
    tResultsModel none = Model(0);
    const std::vector<int> empty;
    Run(none, &empty);
    EXPECT_TRUE(none.m_Rows.empty());
    EXPECT_EQ(2, CachedCount());
}

// The list of a filter is stored as text and must be read as numbers, never pasted into a query.
// An item that is not wholly a number is skipped: the first list gives no id although it starts
// with 1, and ',2,x,3,' gives 2 and 3.
TEST_F(ReportDataTest, HostileFilterListSelectsNothing)
{
    ASSERT_EQ(SQLITE_OK, db.Execute("insert into Filters (Id, Name, Type, List, IdProtocol) values "
                                    "(3, 'f', 1, '1) OR 1=1 --', 1), (4, 'g', 1, ',2,x,3,', 1)"));
    // The 99 shows that the ids found replace what the vector held before.
    std::vector<int> ids = {99};
    ASSERT_TRUE(GetReportFilterTestIds(db, experiment, 3, ids));
    EXPECT_TRUE(ids.empty());
    ASSERT_TRUE(GetReportFilterTestIds(db, experiment, 4, ids));
    EXPECT_EQ((std::vector<int>{2, 3}), ids);
    // No filter has the id 5, and that is a failure, whereas a filter whose list yields no id
    // succeeds with an empty result.
    EXPECT_FALSE(GetReportFilterTestIds(db, experiment, 5, ids));

    tResultsModel model = Model(0);
    std::vector<int> none;
    ASSERT_TRUE(GetReportFilterTestIds(db, experiment, 3, none));
    Run(model, &none);
    EXPECT_TRUE(model.m_Rows.empty());
    EXPECT_EQ(0, CachedCount());
}

TEST_F(ReportDataTest, ThreadsGiveWhatOneThreadGives)
{
    for (int type : {0, 3, 27})
    {
        tResultsModel one = Model(type);
        // Each run gets a report id of its own, 50 and 80 for type 0, for instance. Under a shared
        // id the second run would read the cache of the first and the comparison would prove
        // nothing.
        one.m_Definition.m_Id = 50 + type;
        ASSERT_TRUE(Run(one, nullptr, {}, 1));
        tResultsModel many = Model(type);
        many.m_Definition.m_Id = 80 + type;
        ASSERT_TRUE(Run(many, nullptr, {}, 3));
        ASSERT_EQ(RowIds(one), RowIds(many)) << type;
        for (size_t i = 0; i < one.m_Rows.size(); ++i)
        {
            EXPECT_EQ(one.m_Rows[i]->m_Values, many.m_Rows[i]->m_Values) << type;
            // Compares the form that goes into the cache, which covers results such as pictures
            // that are not held in m_Values.
            EXPECT_EQ(SerializeResultValue(*one.m_Rows[i], type), SerializeResultValue(*many.m_Rows[i], type))
                << type;
        }
    }
}

TEST_F(ReportDataTest, CancelKeepsWhatWasWritten)
{
    tResultsModel model = Model(0);
    int reports = 0;
    tWorkerProgress progress;
    progress.m_SetProgress = [&](int) { ++reports; };
    // Turns true at the second report, so tests 1 and 2 are finished and test 3 is not. Run still
    // returns true: a cancelled report is a shorter one, not a failed one.
    progress.m_IsCancelled = [&] { return reports >= 2; };
    ASSERT_TRUE(Run(model, nullptr, progress));
    EXPECT_EQ((std::vector<int>{1, 2}), RowIds(model));
    EXPECT_EQ(2, CachedCount());
}

TEST_F(ReportDataTest, RecalculationLeavesNoStaleValue)
{
    tResultsModel model = Model(0);
    ASSERT_TRUE(Run(model));
    const double before = model.m_Rows[0]->m_Values[0];
    // A value the old settings would have given.
    db.WriteBlob("update ReportsData set Data=? where IdReport=? and IdTest=1", NumberBlob(0, 42.5f),
                 {kReport});
    experiment.m_Smoothing = {0, 0, 0};

    std::vector<tRecalculatedTest> recalculated;
    {
        const CResultsSnapshot snapshot(experiment);
        ASSERT_TRUE(RecalculateAnalysedTests(db, snapshot, {}, recalculated));
    }
    // Every test with an analysis, excluded ones too.
    ASSERT_EQ(4u, recalculated.size());
    EXPECT_EQ(0, CachedCount());
    SQLite::TablePtr t = db.Query("select Distance from Tests where Id=2");
    ASSERT_TRUE(t.MoveFirst());
    // Index 1 is test 2, as the results come in the order of the ids. The distance is stored as a
    // double, without the rounding of cached values, so it compares exactly.
    EXPECT_EQ(recalculated[1].m_Distance, t->GetDouble("Distance"));
    EXPECT_NEAR(200, recalculated[1].m_Distance, 1e-9);
    EXPECT_NEAR(200, recalculated[1].m_AverageSpeed, 1e-9);

    // The summaries change only when the caller applies them.
    experiment.m_nResultsOutOfDate = 0;
    // The database already holds 200 at this point, while the summary still has the 0 it was
    // created with.
    EXPECT_EQ(0, experiment.Tests().Find(2)->m_Distance);
    ApplyRecalculatedTests(experiment, recalculated);
    EXPECT_EQ(recalculated[1].m_Distance, experiment.Tests().Find(2)->m_Distance);
    // One step for the whole batch of four tests, not one for each.
    EXPECT_EQ(1, experiment.m_nResultsOutOfDate);

    tResultsModel after = Model(0);
    ASSERT_TRUE(Run(after));
    // Had the planted row survived the recalculation, this would read 42.5.
    EXPECT_EQ(before, after.m_Rows[0]->m_Values[0]);
}

TEST_F(ReportDataTest, InactivityOfOneProtocol)
{
    // Unit 2 is the minute, so the delay of 1 is sixty times as long as the walk.
    experiment.Protocols().front()->m_InactivityUnit = 2;
    experiment.Protocols().front()->m_InactivityDelay = 1;
    std::vector<tRecalculatedTest> recalculated;
    const CResultsSnapshot snapshot(experiment);
    ASSERT_TRUE(RecalculateTestsInactivity(db, snapshot, 1, {}, recalculated));
    ASSERT_EQ(4u, recalculated.size());
    // A second of walking is never a minute of rest.
    for (const tRecalculatedTest& test : recalculated)
        EXPECT_EQ(0, test.m_Inactive);
    // No test of another protocol: nothing to do, nothing written.
    EXPECT_TRUE(RecalculateTestsInactivity(db, snapshot, 2, {}, recalculated));
    // The vector still held the four tests of the first call, so this also shows that the output
    // is cleared.
    EXPECT_TRUE(recalculated.empty());
}

} // namespace

namespace
{

// Stands for the open experiment, working on the fixture's file.
class FileHost : public CExperimentFileHost
{
public:
    // Puts itself in place as the current host and keeps the one it replaces for the destructor to
    // restore. Hosts that overlap must therefore end in the reverse order of their creation.
    explicit FileHost(const wxString& path) : m_path(path) { m_previous = SetExperimentFileHost(this); }
    ~FileHost() override { SetExperimentFileHost(m_previous); }
    wxString GetExperimentPath() const override { return m_path; }
    // Both paths name the file that db has open, so what is written through the host can be read
    // back with db.
    wxString GetWorkingPath() const override { return m_path; }
    bool IsReadOnly() const override { return false; }
    void SetModified() override { ++m_modified; }
    int m_modified = 0;

private:
    wxString m_path;
    CExperimentFileHost* m_previous = nullptr;
};

// Reads the database and not the summary in memory. The -1 for a missing test cannot be mistaken
// for a distance.
double StoredDistance(SQLite::Database& db, int idTest)
{
    SQLite::TablePtr t = db.Query("select Distance from Tests where Id=?", {idTest});
    return t.MoveFirst() ? t->GetDouble("Distance") : -1;
}

} // namespace

// With a minimal move of 30 pixels, test 1 (10-pixel steps from x 10 to 110) keeps 10, 40, 70 and
// 100, and test 2 (20-pixel steps) every second sample: 90 and 200 mm.
TEST_F(ReportDataTest, NewSmoothingMeasuresTheAnalysedTestsAgain)
{
    const FileHost host(file.Path());
    int runs = 0;
    experiment.m_Shell.m_RecomputeSmoothing = [&]
    {
        return RecomputeSmoothing(experiment,
                                  [&](const std::function<bool(const tWorkerProgress&)>& work)
                                  {
                                      // Counts how often a recalculation is really started. The
                                      // empty progress passed on below has no cancel callback, so
                                      // the work runs to its end.
                                      ++runs;
                                      return work({});
                                  });
    };
    experiment.m_Smoothing = {0, 0, 0};
    experiment.m_CurrentTest.m_Id = 2;
    experiment.m_nResultsOutOfDate = 0;
    tResultsModel model = Model(0);
    ASSERT_TRUE(Run(model));
    // Without cached values to lose, finding none after the change would show nothing.
    ASSERT_GT(CachedCount(), 0);

    ASSERT_TRUE(experiment.SetSmoothing(0, 30, 0));
    EXPECT_EQ(1, runs);
    EXPECT_NEAR(90, StoredDistance(db, 1), 1e-9);
    EXPECT_NEAR(200, StoredDistance(db, 2), 1e-9);
    EXPECT_NEAR(90, experiment.Tests().Find(1)->m_Distance, 1e-9);
    EXPECT_NEAR(200, experiment.Tests().Find(2)->m_Distance, 1e-9);
    EXPECT_EQ("0|30|0", GetInfoString(db, "Smooth"));
    EXPECT_EQ(1, experiment.m_nResultsOutOfDate);
    // The analysed tests' cached values went with their old measures.
    SQLite::TablePtr cached = db.Query("select count(*) from ReportsData where IdTest<=4");
    ASSERT_TRUE(cached.MoveFirst());
    EXPECT_EQ(0, cached->GetFirstInt());
    // The current test was read again, with its points.
    EXPECT_EQ(11, experiment.m_CurrentTest.m_Track.GetPointCount());

    // The same settings again: false here means that nothing changed, and no recalculation is
    // started.
    EXPECT_FALSE(experiment.SetSmoothing(0, 30, 0));
    EXPECT_EQ(1, runs);
    // The callback refers to the local counter, and the experiment, a member of the fixture,
    // outlives this function, so the callback is removed before the counter goes.
    experiment.m_Shell = tExperimentShell();
}

// Looking at the results writes the cache rows, and the user changed nothing: closing must not ask
// to save.
TEST_F(ReportDataTest, CachedValuesDoNotMarkTheExperimentModified)
{
    // Created after the fixture has committed its own rows, so that commit is not counted.
    FileHost host(file.Path());
    tResultsModel model = Model(0);
    ASSERT_TRUE(Run(model));
    ASSERT_EQ(3, CachedCount());
    EXPECT_EQ(0, host.m_modified) << "the cache was written";

    // Stale rows are written again.
    db.Execute("update ReportsData set Data=X'00' where IdTest=3");
    tResultsModel again = Model(0);
    ASSERT_TRUE(Run(again));
    // The stale row was a single byte and a cached number takes 12, so the size shows that it was
    // replaced.
    EXPECT_EQ(Bytes(12, 0).size(), Cached(3).size());
    EXPECT_EQ(0, host.m_modified) << "a stale cache row was replaced";

    // The user's own writes still do.
    SQLite::Transaction write(db);
    // It is the commit through CommitExperimentWrite that reports the change, and once. The direct
    // update of the cache above did not.
    db.Execute("update Tests set Title='renamed' where Id=1");
    ASSERT_TRUE(CommitExperimentWrite(write));
    EXPECT_EQ(1, host.m_modified);
}

// Cancelled after the first test: the transaction rolls back, every test keeps the values of the
// former smoothing, and the experiment keeps that smoothing.
TEST_F(ReportDataTest, CancelledSmoothingKeepsValuesAndSettings)
{
    const FileHost host(file.Path());
    experiment.m_Shell.m_RecomputeSmoothing = [&]
    {
        return RecomputeSmoothing(experiment,
                                  [&](const std::function<bool(const tWorkerProgress&)>& work)
                                  {
                                      // Set by the first progress report and read by the cancel
                                      // callback, so the work stops once one test has been
                                      // handled. Both callbacks use it by reference, which holds
                                      // because work returns before it goes out of scope.
                                      bool reported = false;
                                      tWorkerProgress progress;
                                      progress.m_SetProgress = [&](int) { reported = true; };
                                      progress.m_IsCancelled = [&] { return reported; };
                                      return work(progress);
                                  });
    };
    experiment.m_Smoothing = {0, 0, 0};
    // The fixture stores no distance, so these are the values of untouched rows. If the write for
    // test 1 were kept, its distance would become 90.
    const double before1 = StoredDistance(db, 1);
    const double before2 = StoredDistance(db, 2);
    const double memory1 = experiment.Tests().Find(1)->m_Distance;
    const wxString smoothBefore = GetInfoString(db, "Smooth");
    tResultsModel model = Model(0);
    ASSERT_TRUE(Run(model));
    const int cached = CachedCount();
    ASSERT_GT(cached, 0);

    EXPECT_FALSE(experiment.SetSmoothing(0, 30, 0));
    EXPECT_EQ((std::array<int, 3>{0, 0, 0}), experiment.m_Smoothing);
    EXPECT_EQ(before1, StoredDistance(db, 1));
    EXPECT_EQ(before2, StoredDistance(db, 2));
    EXPECT_EQ(memory1, experiment.Tests().Find(1)->m_Distance);
    EXPECT_EQ(smoothBefore, GetInfoString(db, "Smooth"));
    // The cached values must survive as well, since they still match the measures that were kept.
    EXPECT_EQ(cached, CachedCount());
    experiment.m_Shell = tExperimentShell();
}
