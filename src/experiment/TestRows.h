#pragma once

// Writing a test, its analysis, its recorded behaviours, its detection parameters and its arena
// adjustment, writing an animal, and the reads that go with them. Each takes a database the caller
// opened on the working file (and closes); writes end with CommitExperimentWrite unless they run
// inside the caller's transaction. Caller's thread; records belong to the caller.

#include "db/SQLite.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAnimal;
class CField;
class CInfosTest;
class CInfosTestContext;
class CParamsDetection;
class CTestRecord;
struct tAnimalSize;
struct tInfosAnalyse;
struct tVideoRunSummary;

// The experiment's summaries by test id.
using CTestSummaryMap = std::map<int, std::unique_ptr<CInfosTest>>;

// One reference image and the tests that use it.
struct tTypeImgRef
{
    int m_Id = -1;
    wxString m_Name;
    int m_nTests = 0;
    // ",12,15,18,"; empty without tests.
    wxString m_TestIds;
};

// Inserts or updates the test's row; a new test takes its row id. After the commit, summaries
// (when given) holds a copy of the test's summary under its id.
bool SaveTest(SQLite::Database& db, CInfosTestContext& experiment, CTestRecord& test, bool deleteReports,
              CTestSummaryMap* summaries);
// The track blob, the head flag and the summary columns, inside the caller's write transaction; an
// empty track stores NULL. Drops the test's cached results.
void SaveTestPoints(SQLite::Database& db, CInfosTestContext& experiment, const CTestRecord& test);
// The video of an analysed test opened with run's reader: an analysis record from before readers
// were noted (FFmpeg, no version) takes run's reader, in the test's row too, and summary (the
// experiment's copy of the same test; may be null) follows. False when nothing was to be done or
// the row could not be written.
bool UpgradeAnalysisReader(SQLite::Database& db, int idTest, bool analysed, tInfosAnalyse& infos,
                           tInfosAnalyse* summary, const tVideoRunSummary& run);
bool SaveTestBehaviors(SQLite::Database& db, CInfosTestContext& experiment, const CTestRecord& test);
bool TestHasBehaviors(SQLite::Database& db, int idTest);
// Stamps params, optionally stores its reference image (which takes its id) and the test's points.
bool SaveParamsDetection(SQLite::Database& db, CInfosTestContext& experiment, CParamsDetection& params,
                         const CTestRecord& test, bool storeImage, const wxString& imageName,
                         bool storePoints);
// idTest -1: the animal's most recently analysed test. True when no database error occurred.
bool LoadParamsDetection(SQLite::Database& db, CParamsDetection& params, int idAnimal, int idTest);
// -1 without open database.
int CountAnimalTests(SQLite::Database& db, int idAnimal);
// Appends the images in name order, with the tests whose parameters use them.
void LoadImgRefList(SQLite::Database& db, std::vector<tTypeImgRef>& images, bool colourOnly);
// False when the test has no row: nothing is written then.
bool SaveAdjustArena(SQLite::Database& db, CInfosTestContext& experiment, const CTestRecord* test);
// fields: the animal's user-field values as stored text. experimentSize: the size an animal that
// follows the experiment uses. A new animal takes its row id.
bool SaveAnimal(SQLite::Database& db, CInfosTestContext& experiment, CAnimal& animal, const wxString& fields,
                const tAnimalSize& experimentSize);
// The same statements inside the caller's open transaction, which it ends; id receives the row
// id (the animal's own, or the new row's). False when a statement failed.
bool WriteAnimalRow(SQLite::Database& db, const CAnimal& animal, const wxString& fields,
                    const tAnimalSize& experimentSize, int& id);
// The field whose m_Id is set, with its choices. Leaves no transaction open and shows nothing.
bool LoadField(SQLite::Database& db, CField& field);

// The id the next new test will take: an empty row is inserted and rolled back. -1 when the file
// cannot be written.
long long PeekNewTestId(SQLite::Database& db);
// Inside the caller's write transaction; each returns the first failing SQLite code, else 0.
// The planned acquisition date of the tests.
int ScheduleTests(SQLite::Database& db, const std::vector<int>& ids, std::int64_t date);
// Excluded (status 1), and their cached results dropped.
int ExcludeTests(SQLite::Database& db, const std::vector<int>& ids);
int SaveTestColor(SQLite::Database& db, int idTest, std::uint32_t colour);
