#pragma once

// The stored tables described once for their readers and writers (see db/RowColumns.h). The id
// and the owner's id stay outside the lists: readers and writers key rows by them differently.

#include "db/RowColumns.h"

#include <span>

class CAnimal;
class CDrawObj;
class CFavoris;
class CField;
class CFilter;
class CInfosTest;
class CInfosTestContext;
class CParamsDetection;
class CProtocol;
class CResultProperties;
class CTestRecord;
class CVideoFile;
struct tChoices;
struct tResultDisplayState;
struct tResultProtocol;

// Name, Notes, AnimalSize and DefaultArena of Animals. An empty AnimalSize reads the size from the
// MinSize and MaxSize of older files; the writer fills those two from the size the animal measures
// with (the experiment's when it follows it), and writes Fields and Status.
std::span<const SQLite::Column<CAnimal>> AnimalColumns();

// Name, Type (0 to 2, another number reads as 1), List, Formule and Logic of Filters.
std::span<const SQLite::Column<CFilter>> FilterColumns();

// Name, Notes, IdProtocol, Status, DateAcq, NbFrames, Duration, Width and Height of Videos. File
// (stored relative or not, by the reader's choice), Infos (not rewritten by an update) and
// ListePoints (a blob) stay with their readers and writers.
std::span<const SQLite::Column<CVideoFile>> VideoColumns();

// File and Infos of Videos, as stored: File is read into m_File as it stands (a reader that opens
// the video resolves it against the experiment's folder and its part number) and written from it.
std::span<const SQLite::Column<CVideoFile>> VideoFileColumns();

// Value of Infos, the text of one named setting.
std::span<const SQLite::Column<wxString>> InfoValueColumns();

// Fields of Animals, the text of an animal's field values, which its reader parses against the
// experiment's fields.
std::span<const SQLite::Column<wxString>> AnimalFieldsColumns();

// Gray of ImgRef: the stored image decodes as grey, else as colour.
std::span<const SQLite::Column<bool>> ImageGreyColumns();

// HeadDetection of TestsPoints: the stored track holds head positions.
std::span<const SQLite::Column<bool>> TrackHeadColumns();

// Title, Comment, IdAnimal, ForecastDateAcq, DateAnalyse, Source and Status (1 for an excluded test,
// else 0) of Tests: what every reader of a test takes and its writer writes.
std::span<const SQLite::Column<CInfosTest>> TestColumns();

// What the last analysis of a test left in Tests: InfosAnalyse and the summary measures Duration,
// Distance, AverageSpeed, MaxSpeed, MaxRawSpeed, AverageAccel, MaxAccel and Inactive. The
// analysis' writer sets DateAnalyse and Scale with them.
std::span<const SQLite::Column<CInfosTest>> TestAnalysisColumns();

// IdProtocol and Color, as the summary of a video's test takes them.
std::span<const SQLite::Column<CInfosTest>> TestSourceUseColumns();

// ParamsDetection of Tests, for the readers and writers of a test's detection parameters alone.
std::span<const SQLite::Column<CParamsDetection>> TestParamsColumns();

// "select Id, " with the columns of TestColumns, TestAnalysisColumns and more (names, as
// ColumnNames gives them), then " from Tests ": the start of a query of a reader of tests.
wxString SelectTestsWith(const wxString& more);
// The cells of TestColumns and TestAnalysisColumns of the current row of such a query. False when
// the result lacks one, which is then the database's error.
bool ReadSelectedTest(const SQLite::Table& row, CInfosTest& test, SQLite::Database& db);

// A Tests row with the experiment its cells are read against: the user fields, the protocol whose
// behaviours the test records, the zones its arena adjustment refers to.
struct tTestRow
{
    CTestRecord& m_Test;
    const CInfosTestContext& m_Experiment;
};

// Fields, IdProtocol (the recorded-behaviour lists set up for the protocol), ParamsDetection,
// Color, IdArena and AdjustArena (read against the protocol's zones, the video and the arena read
// before it): what a full test holds beyond TestColumns and TestAnalysisColumns.
std::span<const SQLite::Column<tTestRow>> TestRecordColumns();

// Fields, IdProtocol, ParamsDetection and InfosAnalyse: what the newest test gives the template
// of a new one. Its colour, arena and measures are not read.
std::span<const SQLite::Column<tTestRow>> TestTemplateColumns();

// Fields, IdProtocol, Color and IdArena: what the experiment keeps of each test beyond TestColumns
// and TestAnalysisColumns.
std::span<const SQLite::Column<tTestRow>> TestSummaryColumns();

// The Zones columns of a zone, in the order older files gained them: a read of a file not yet
// upgraded stops where its table ends. The row's kind (bPoly, TypeRect) is chosen before the read;
// Points, read against the picture size of the layer, stays with the reader; Ordre and
// CountEntryIfInZoneAtStart are written as 0 and not read.
std::span<const SQLite::Column<CDrawObj>> ZoneColumns();

// A report definition with the protocol's zones and settings its Config text is read against
// (none: a text naming zones loses them).
struct tResultRow
{
    CResultProperties& m_Definition;
    const tResultProtocol* m_Protocol = nullptr;
    // False after a read when the Config text was damaged: the definition is then reset, with its
    // name.
    bool m_bConfigRead = false;
};

// Name and Config of Results.
std::span<const SQLite::Column<tResultRow>> ResultColumns();

// The results page's state kept in a Results row: GroupBy ("%s?%d", the grouping and its mode),
// Collapsed, Checked, SldCurve, ShowCurve and Chart. Filter (the caller's filter id) and File
// (resolved against the experiment's folder when read, written as the caller stores it) stay
// with the reader and writer.
std::span<const SQLite::Column<tResultDisplayState>> ResultDisplayColumns();

// Category, Name, Unit, Type, IdProtocol (-1 for a field of animals) and IdZone of Fields. Ordre,
// which keeps the fields of a category in their order, is written by the insert alone.
std::span<const SQLite::Column<CField>> FieldColumns();

// Name and IdZone of Choices; the field's id and the choice's order stay with the writer.
std::span<const SQLite::Column<tChoices>> ChoiceColumns();

// The Protocols row of a protocol and its zone layer, every column but Id, Img, DefaultResult,
// Animals and ScreenShot (a blob of its own). Source is read with Webcam and resolved against the
// experiment's folder, and written relative to it; Crop is written as 0 and not read. The ruler's
// length and unit are read into the layer, which takes its ruler's pixel size once its zones are
// read.
std::span<const SQLite::Column<CProtocol>> ProtocolColumns();

// Every column of Favorites but Id. TypeView is 0 to 3, another number reads as 1; bUpdateFile is
// set unless empty or "0".
std::span<const SQLite::Column<CFavoris>> FavoriteColumns();
