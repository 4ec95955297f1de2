/*
 * Binds the columns of the experiment database to members of the program's records. A column
 * descriptor holds a name, a function that fills the record from a row and one that turns the
 * record into a statement parameter; constant arrays group them by table and use, and the
 * accessors at the end hand these arrays out as spans. Order within an array matters where a
 * reader uses what an earlier entry put into the record, as with a test's arena adjustment or a
 * zone's detection mode. Some readers also take a second column of the same row, or need a
 * protocol or experiment set beforehand.
 */
#include "experiment/TableColumns.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "core/StringTokenizer.h"
#include "experiment/ExperimentDb.h"
#include "experiment/Favoris.h"
#include "experiment/InfosTest.h"
#include "experiment/SettingsRows.h"
#include "experiment/TestRecord.h"
#include "experiment/TestStatus.h"
#include "experiment/VideoFile.h"
#include "protocol/Behavior.h"
#include "protocol/Filter.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"
#include "zones/DrawObj.h"

#include <wx/filename.h>

#include <array>

namespace
{

// A code from 0 to highest; another number, which no version writes, reads as 1.
template <auto Member, int highest> constexpr auto BoundedColumn(const char* name)
{
    using Record = SQLite::detail::RecordOf<Member>;
    // The record type comes from the member pointer, so a caller gives only the member and its
    // highest code. Only reading is bounded; the writer stores the member as it is, so a bad code
    // that was read as 1 is also saved as 1.
    return SQLite::Column<Record>{name,
                                  [](const SQLite::Table& row, const char* column, Record& record)
                                  {
                                      const int code = row.GetInt(column);
                                      // The highest code is itself accepted: with highest 2, the
                                      // codes 0, 1 and 2 are kept, while 3 and -1 become 1.
                                      record.*Member = code >= 0 && code <= highest ? code : 1;
                                  },
                                  [](const Record& record) { return SQLite::Param(record.*Member); }};
}

// The AnimalSize reader also takes MinSize and MaxSize from the row. They are not entries here, so
// a select feeding this list has to name them besides the list's own columns, and writing through
// the list leaves them alone. The second template argument of the text columns states the record
// type, because a member pointer carries the class that declares the member, which may be a base
// of the record.
const std::array<SQLite::Column<CAnimal>, 4> kAnimalColumns{{
    SQLite::TextColumn<&CAnimal::m_Name, CAnimal>("Name"),
    SQLite::TextColumn<&CAnimal::m_Notes, CAnimal>("Notes"),
    {"AnimalSize",
     [](const SQLite::Table& row, const char* column, CAnimal& animal)
     { animal.ParseSize(row.GetString(column), row.GetInt("MinSize"), row.GetInt("MaxSize")); },
     [](const CAnimal& animal) { return SQLite::Param(animal.FormatSize()); }},
    {"DefaultArena",
     [](const SQLite::Table& row, const char* column, CAnimal& animal)
     { animal.ParseDefaultArena(row.GetString(column)); },
     [](const CAnimal& animal) { return SQLite::Param(animal.FormatDefaultArena()); }},
}};

// Type accepts 0 to 2, so a stored 3 reads as 1. Logic is the one column whose text is parsed
// here; List and Formule reach the filter as the texts they are stored as.
const std::array<SQLite::Column<CFilter>, 5> kFilterColumns{{
    SQLite::TextColumn<&CFilter::m_Name>("Name"),
    BoundedColumn<&CFilter::m_Type, 2>("Type"),
    SQLite::TextColumn<&CFilter::m_List>("List"),
    SQLite::TextColumn<&CFilter::m_Formule>("Formule"),
    {"Logic",
     [](const SQLite::Table& row, const char* column, CFilter& filter)
     { filter.ParseLogic(row.GetString(column)); },
     [](const CFilter& filter) { return SQLite::Param(filter.FormatLogic()); }},
}};

// Counts and durations are read as 64-bit numbers, as older versions stored them, and narrowed.
template <auto Member> constexpr SQLite::Column<CVideoFile> NarrowedColumn(const char* name)
{
    // The cast keeps the low 32 bits: 90000 stays 90000, but 4294967297 (2^32 + 1) would read as
    // 1. Writing passes the member in its own type.
    return {name,
            [](const SQLite::Table& row, const char* column, CVideoFile& video)
            { video.*Member = static_cast<int>(row.GetInt64(column)); },
            [](const CVideoFile& video) { return SQLite::Param(video.*Member); }};
}

// Status goes through 16 unsigned bits, so a stored 65537 reads as 1 and what is written lies
// between 0 and 65535. DateAcq keeps its 64 bits in both directions, unlike the frame count and
// the duration, which are narrowed.
const std::array<SQLite::Column<CVideoFile>, 9> kVideoColumns{{
    SQLite::TextColumn<&CVideoFile::m_Name>("Name"),
    SQLite::TextColumn<&CVideoFile::m_Notes>("Notes"),
    SQLite::IntColumn<&CVideoFile::m_IdProtocol>("IdProtocol"),
    {"Status",
     [](const SQLite::Table& row, const char* column, CVideoFile& video)
     { video.m_Status = static_cast<std::uint16_t>(row.GetInt(column)); },
     [](const CVideoFile& video) { return SQLite::Param(int(video.m_Status)); }},
    {"DateAcq",
     [](const SQLite::Table& row, const char* column, CVideoFile& video)
     { video.m_DateAcq = row.GetInt64(column); },
     [](const CVideoFile& video) { return SQLite::Param(static_cast<long long>(video.m_DateAcq)); }},
    NarrowedColumn<&CVideoFile::m_NbFrames>("NbFrames"),
    NarrowedColumn<&CVideoFile::m_Duration>("Duration"),
    SQLite::IntColumn<&CVideoFile::m_Width>("Width"),
    SQLite::IntColumn<&CVideoFile::m_Height>("Height"),
}};

// File and Infos form a list of their own: a statement built from kVideoColumns alone neither
// reads nor overwrites them.
const std::array<SQLite::Column<CVideoFile>, 2> kVideoFileColumns{{
    SQLite::TextColumn<&CVideoFile::m_File>("File"),
    {"Infos",
     [](const SQLite::Table& row, const char* column, CVideoFile& video)
     { video.ParseInfos(row.GetString(column)); },
     [](const CVideoFile& video) { return SQLite::Param(video.FormatInfos()); }},
}};

// A cell whose text its reader parses, or keeps, itself.
constexpr SQLite::Column<wxString> TextCell(const char* name)
{
    // The record is the text itself, so one column can be read or written without building the
    // whole animal or setting it belongs to.
    return {name,
            [](const SQLite::Table& row, const char* column, wxString& text)
            { text = row.GetString(column); },
            [](const wxString& text) { return SQLite::Param(text); }};
}

// A switch stored as a number: set unless empty or "0".
constexpr SQLite::Column<bool> FlagCell(const char* name)
{
    // Writing normalises the value: a stored 5 reads as set and goes back as 1.
    return {name,
            [](const SQLite::Table& row, const char* column, bool& flag) { flag = row.GetBool(column); },
            [](const bool& flag) { return SQLite::Param(flag ? 1 : 0); }};
}

// These four single-column lists carry no key. The statement that uses one has to choose the row
// itself, by name or id.
const std::array<SQLite::Column<wxString>, 1> kInfoValueColumns{{TextCell("Value")}};
const std::array<SQLite::Column<wxString>, 1> kAnimalFieldsColumns{{TextCell("Fields")}};
const std::array<SQLite::Column<bool>, 1> kImageGreyColumns{{FlagCell("Gray")}};
const std::array<SQLite::Column<bool>, 1> kTrackHeadColumns{{FlagCell("HeadDetection")}};

// Another stored status reads as a test not excluded, and is written back as 0.
const std::array<SQLite::Column<CInfosTest>, 7> kTestColumns{{
    SQLite::TextColumn<&CInfosTest::m_Title>("Title"),
    SQLite::TextColumn<&CInfosTest::m_Comment>("Comment"),
    SQLite::IntColumn<&CInfosTest::m_IdAnimal>("IdAnimal"),
    SQLite::MemberColumn<&CInfosTest::m_ForecastDateAcq, &SQLite::Table::GetInt64>("ForecastDateAcq"),
    SQLite::MemberColumn<&CInfosTest::m_DateAnalyse, &SQLite::Table::GetInt64>("DateAnalyse"),
    SQLite::IntColumn<&CInfosTest::m_Source>("Source"),
    {"Status",
     [](const SQLite::Table& row, const char* column, CInfosTest& test)
     { test.m_bExcluded = IsStoredExcluded(row.GetInt(column)); },
     [](const CInfosTest& test) { return SQLite::Param(StoredExclusion(test.m_bExcluded)); }},
}};

// A text that does not read leaves the defaults.
constexpr SQLite::Column<CInfosTest> kInfosAnalyseColumn{
    "InfosAnalyse",
    [](const SQLite::Table& row, const char* column, CInfosTest& test)
    { ParseInfosAnalyse(test.m_InfosAnalyse, row.GetString(column)); },
    [](const CInfosTest& test) { return SQLite::Param(FormatInfosAnalyse(test.m_InfosAnalyse)); }};

// Used together with kTestColumns by SelectTestsWith and ReadSelectedTest, so a column added here
// enters that select and its reading at once. InfosAnalyse is a named descriptor because the
// template list reads and writes it too, through OfTestRow.
const std::array<SQLite::Column<CInfosTest>, 9> kTestAnalysisColumns{{
    kInfosAnalyseColumn,
    SQLite::IntColumn<&CInfosTest::m_Duration>("Duration"),
    SQLite::DoubleColumn<&CInfosTest::m_Distance>("Distance"),
    SQLite::DoubleColumn<&CInfosTest::m_AverageSpeed>("AverageSpeed"),
    SQLite::DoubleColumn<&CInfosTest::m_MaxSpeed>("MaxSpeed"),
    SQLite::DoubleColumn<&CInfosTest::m_MaxRawSpeed>("MaxRawSpeed"),
    SQLite::DoubleColumn<&CInfosTest::m_AverageAccel>("AverageAccel"),
    SQLite::DoubleColumn<&CInfosTest::m_MaxAccel>("MaxAccel"),
    SQLite::IntColumn<&CInfosTest::m_Inactive>("Inactive"),
}};

// Reads the protocol id as a plain number. kTestProtocolColumn handles the same database column
// through SetProtocol, which also prepares the test's behaviour lists; use that one when the test
// is to be worked with.
constexpr SQLite::Column<CInfosTest> kIdProtocolColumn =
    SQLite::IntColumn<&CInfosTest::m_IdProtocol>("IdProtocol");
// The colour is an unsigned 32-bit number and travels as 64 bits, so a value with the top bit set
// stays positive in the database: 0xFFFFFFFF is stored as 4294967295, not as -1.
constexpr SQLite::Column<CInfosTest> kColorColumn{
    "Color",
    [](const SQLite::Table& row, const char* column, CInfosTest& test)
    { test.m_Color = static_cast<COLORREF>(row.GetInt64(column)); },
    [](const CInfosTest& test) { return SQLite::Param(static_cast<std::int64_t>(test.m_Color)); }};
constexpr SQLite::Column<CInfosTest> kIdArenaColumn = SQLite::IntColumn<&CInfosTest::m_IdArena>("IdArena");

// For statements that need only a test's protocol and colour. Reading through this list sets the
// protocol id without SetProtocol, so the behaviour lists are not set up.
const std::array<SQLite::Column<CInfosTest>, 2> kTestSourceUseColumns{{kIdProtocolColumn, kColorColumn}};

// A column of the summary, read and written through a full test's row.
template <const SQLite::Column<CInfosTest>& Summary> constexpr SQLite::Column<tTestRow> OfTestRow()
{
    // Summary is a template argument, so the lambdas use it without capturing anything. It has to
    // be a constant with static storage, which is why the shared columns above are named variables
    // and not entries written inside an array.
    return {Summary.m_Name,
            [](const SQLite::Table& row, const char* column, tTestRow& test)
            { Summary.m_Read(row, column, test.m_Test); },
            [](const tTestRow& test) { return Summary.m_Write(test.m_Test); }};
}

// Field contents can only be read and written against the experiment's field definitions. This is
// why the record is tTestRow, which carries the experiment next to the test, and not the test
// alone.
constexpr SQLite::Column<tTestRow> kTestFieldsColumn{
    "Fields",
    [](const SQLite::Table& row, const char* column, tTestRow& test)
    { test.m_Test.ParseFields(test.m_Experiment, row.GetString(column)); },
    [](const tTestRow& test)
    { return SQLite::Param(FormatFieldContents(test.m_Test.m_Fields, test.m_Experiment.GetFields())); }};
// The protocol sets up the test's recorded-behaviour lists.
constexpr SQLite::Column<tTestRow> kTestProtocolColumn{
    "IdProtocol",
    [](const SQLite::Table& row, const char* column, tTestRow& test)
    { test.m_Test.SetProtocol(test.m_Experiment, row.GetInt(column)); },
    [](const tTestRow& test) { return SQLite::Param(test.m_Test.m_IdProtocol); }};
// Its images are not in the text: a reference stored in ImgRef is read after it.
const std::array<SQLite::Column<CParamsDetection>, 1> kParamsColumns{{
    {"ParamsDetection",
     [](const SQLite::Table& row, const char* column, CParamsDetection& params)
     { ParseParamsDetection(params, row.GetString(column)); },
     [](const CParamsDetection& params) { return SQLite::Param(FormatParamsDetection(params)); }},
}};
// Delegates to the entry of kParamsColumns, so the text has one format whether a whole test or
// only its detection parameters are handled. The index 0 relies on ParamsDetection staying the
// first entry there.
constexpr SQLite::Column<tTestRow> kTestParamsColumn{
    "ParamsDetection",
    [](const SQLite::Table& row, const char* column, tTestRow& test)
    { kParamsColumns[0].m_Read(row, column, test.m_Test.m_ParamsDetection); },
    [](const tTestRow& test) { return kParamsColumns[0].m_Write(test.m_Test.m_ParamsDetection); }};
// Read against the zones of the protocol and with the arena read before it.
constexpr SQLite::Column<tTestRow> kTestAdjustColumn{
    "AdjustArena",
    [](const SQLite::Table& row, const char* column, tTestRow& test)
    { test.m_Test.SetArenaAdjustment(test.m_Experiment, row.GetString(column), test.m_Test.m_IdArena); },
    [](const tTestRow& test) { return SQLite::Param(test.m_Test.m_StoredAdjust.ToText()); }};

// The order is needed. AdjustArena comes last because its reader passes on the m_IdArena that the
// IdArena entry has just filled, and works with the zones of the protocol that the IdProtocol
// entry has set. Placed before them, it would apply the adjustment with the arena and protocol the
// test held before this row.
const std::array<SQLite::Column<tTestRow>, 6> kTestRecordColumns{{
    kTestFieldsColumn,
    kTestProtocolColumn,
    kTestParamsColumn,
    OfTestRow<kColorColumn>(),
    OfTestRow<kIdArenaColumn>(),
    kTestAdjustColumn,
}};

// Has the analysis settings but no colour, arena or arena adjustment; a test read through this
// list keeps what it already holds for those three.
const std::array<SQLite::Column<tTestRow>, 4> kTestTemplateColumns{{
    kTestFieldsColumn,
    kTestProtocolColumn,
    kTestParamsColumn,
    OfTestRow<kInfosAnalyseColumn>(),
}};

// Leaves out the detection parameters and the arena adjustment, so their texts are not parsed when
// a test is read this way, and the test keeps the values it had.
const std::array<SQLite::Column<tTestRow>, 4> kTestSummaryColumns{{
    kTestFieldsColumn,
    kTestProtocolColumn,
    OfTestRow<kColorColumn>(),
    OfTestRow<kIdArenaColumn>(),
}};

// A column the reader leaves alone: the zone's kind is chosen before its row is read, and Ordre
// and CountEntryIfInZoneAtStart hold nothing a zone keeps.
template <auto Write> constexpr SQLite::Column<CDrawObj> WrittenZoneColumn(const char* name)
{
    // The empty reader lets the column stay in the list, where writing still gives it a value.
    // Write is a lambda passed as a template argument and computes that value from the zone.
    return {name, [](const SQLite::Table&, const char*, CDrawObj&) {},
            [](const CDrawObj& zone) { return SQLite::Param(Write(zone)); }};
}

// A percentage column: NULL (an empty text) keeps the zone's default; other values keep their
// low 8 bits.
template <auto Member> constexpr SQLite::Column<CDrawObj> PercentColumn(const char* name)
{
    // Keeping the low 8 bits means 80 stays 80, 300 becomes 44 (300 - 256) and -1 becomes 255. No
    // check against 100 is made here.
    return {name,
            [](const SQLite::Table& row, const char* column, CDrawObj& zone)
            {
                // The text is tested and not the number, so that a stored 0, whose text is "0" and
                // not empty, replaces the default as a real percentage.
                if (!row.GetString(column).empty())
                    zone.*Member = static_cast<std::uint8_t>(row.GetInt64(column) & 0xFF);
            },
            [](const CDrawObj& zone) { return SQLite::Param(static_cast<int>(zone.*Member)); }};
}

// bArena has to stay before DetectInZone, whose reader asks whether the zone is an arena; in the
// other order an arena could keep a detection mode of 1 or 2. Colours are written as signed
// numbers and read back as 64 bits cut to the colour's 32, so 0xFFFFFFFF is stored as -1 and still
// comes back as 0xFFFFFFFF.
const std::array<SQLite::Column<CDrawObj>, 17> kZoneColumns{{
    WrittenZoneColumn<[](const CDrawObj& zone) { return zone.IsPolygon() ? 1 : 0; }>("bPoly"),
    {"Name",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetName(row.GetString(column)); },
     [](const CDrawObj& zone) { return SQLite::Param(zone.GetDisplayName()); }},
    {"bArena",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetArena(row.GetInt(column) == 1); },
     [](const CDrawObj& zone) { return SQLite::Param(zone.IsArena() ? 1 : 0); }},
    {"TypeRect",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetTypeRect(ZoneKindFromStored(row.GetInt(column))); },
     [](const CDrawObj& zone) { return SQLite::Param(StoredZoneKind(zone.GetTypeRect())); }},
    {"LineColor",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetLineColor(static_cast<COLORREF>(row.GetInt64(column))); },
     [](const CDrawObj& zone) { return SQLite::Param(static_cast<int>(zone.m_LogPen.LineColor)); }},
    // A kind drawn without outline keeps none; a width below 1 takes the outline away.
    {"LineWidth",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     {
         // Without this return, a stored width of 1 or more would switch on the outline of a kind
         // that has none.
         if (!zone.m_bPen)
             return;
         const int lineWidth = row.GetInt(column);
         zone.m_bPen = lineWidth >= 1 ? 1 : 0;
         // A width of 3 gives a 3 by 3 pen. A width of 0 or less leaves the pen's previous width
         // in place, since only the outline flag changes then. The writer stores the x value,
         // which equals y after this assignment.
         if (lineWidth > 0)
             zone.m_LogPen.Width = {lineWidth, lineWidth};
     },
     [](const CDrawObj& zone) { return SQLite::Param(zone.m_LogPen.Width.x); }},
    {"BkgColor",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetFillColor(static_cast<COLORREF>(row.GetInt64(column))); },
     [](const CDrawObj& zone) { return SQLite::Param(static_cast<int>(zone.m_LogBrush.BkgColor)); }},
    {"BkgStyle",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetFillStyle(static_cast<unsigned>(row.GetInt64(column))); },
     [](const CDrawObj& zone) { return SQLite::Param(static_cast<int>(zone.m_LogBrush.BkgStyle)); }},
    {"BkgHatch",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetHatchStyle(static_cast<std::uintptr_t>(row.GetInt64(column))); },
     [](const CDrawObj& zone) { return SQLite::Param(static_cast<int>(zone.m_LogBrush.BkgHatch)); }},
    {"BkgOutside",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetBkgOutside(row.GetInt(column)); },
     [](const CDrawObj& zone) { return SQLite::Param(zone.GetBkgOutside()); }},
    WrittenZoneColumn<[](const CDrawObj&) { return 0; }>("Ordre"),
    // An arena is found by its centre; another number reads as the centre.
    {"DetectInZone",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     {
         const int detect = row.GetInt(column);
         // A stored 2 stays 2 for an ordinary zone and becomes 0 for an arena; a stored 5 becomes
         // 0 for both.
         zone.m_DetectInZone = (detect == 1 || detect == 2) && !zone.IsArena() ? detect : 0;
     },
     [](const CDrawObj& zone) { return SQLite::Param(zone.m_DetectInZone); }},
    PercentColumn<&CDrawObj::m_PercentEntry>("PercentEntry"),
    PercentColumn<&CDrawObj::m_PercentExit>("PercentExit"),
    WrittenZoneColumn<[](const CDrawObj&) { return 0; }>("CountEntryIfInZoneAtStart"),
    {"HiddenZone",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetHiddenZoneText(row.GetString(column)); },
     [](const CDrawObj& zone) { return SQLite::Param(zone.GetHiddenZoneText()); }},
    {"bMovable",
     [](const SQLite::Table& row, const char* column, CDrawObj& zone)
     { zone.SetMovable(row.GetInt(column) != 0); },
     [](const CDrawObj& zone) { return SQLite::Param(zone.IsMovable() ? 1 : 0); }},
}};

// m_Protocol has to be filled before the row is read, because FromText interprets the definition
// against it. A column reader returns nothing, so the outcome of FromText is kept in
// m_bConfigRead, where the code that loads the report can tell a damaged text from a good one.
const std::array<SQLite::Column<tResultRow>, 2> kResultColumns{{
    {"Name",
     [](const SQLite::Table& row, const char* column, tResultRow& result)
     { result.m_Definition.m_Name = row.GetString(column); },
     [](const tResultRow& result) { return SQLite::Param(result.m_Definition.m_Name); }},
    {"Config",
     [](const SQLite::Table& row, const char* column, tResultRow& result)
     { result.m_bConfigRead = result.m_Definition.FromText(row.GetString(column), result.m_Protocol); },
     [](const tResultRow& result) { return SQLite::Param(result.m_Definition.ToText()); }},
}};

// "%s?%d": the text before the first "?" and the number after it, up to a second "?"; a text
// without "?" is the grouping alone, with no mode (-1).
void ParseGroupBy(const wxString& text, wxString& grouping, int& mode)
{
    // Handled first because a text without the separator has no second part to take a mode from.
    // "Animal?2" goes on to the tokenizer and gives "Animal" and 2; "Animal" alone gives "Animal"
    // and -1.
    if (text.Find('?') == wxNOT_FOUND)
    {
        grouping = text;
        mode = -1;
        return;
    }
    CStringTokenizer tok(text, "?");
    grouping = tok.NextString();
    bool end = false;
    mode = tok.NextInt(end);
}

// One column holds two members: grouping "Animal" with mode -1 is stored as "Animal?-1" and reads
// back the same. The grouping must not contain a "?" itself, since the reader ends it at the first
// one. The state's m_File is not in this list and has to be read and written separately.
const std::array<SQLite::Column<tResultDisplayState>, 6> kResultDisplayColumns{{
    {"GroupBy",
     [](const SQLite::Table& row, const char* column, tResultDisplayState& state)
     { ParseGroupBy(row.GetString(column), state.m_GroupBy, state.m_GroupMode); },
     [](const tResultDisplayState& state)
     { return SQLite::Param(wxString::Format("%s?%d", state.m_GroupBy, state.m_GroupMode)); }},
    SQLite::TextColumn<&tResultDisplayState::m_Collapsed>("Collapsed"),
    SQLite::TextColumn<&tResultDisplayState::m_Checked>("Checked"),
    SQLite::IntColumn<&tResultDisplayState::m_SldCurve>("SldCurve"),
    SQLite::IntColumn<&tResultDisplayState::m_ShowCurve>("ShowCurve"),
    SQLite::TextColumn<&tResultDisplayState::m_Chart>("Chart"),
}};

// A field of animals is written with protocol -1 whatever its member holds: with m_IdProtocol 4 it
// still stores -1, while a field of another category stores 4. The substitution happens only on
// writing; the member is not changed.
const std::array<SQLite::Column<CField>, 6> kFieldColumns{{
    SQLite::IntColumn<&CField::m_Category>("Category"),
    SQLite::TextColumn<&CField::m_Name>("Name"),
    SQLite::TextColumn<&CField::m_Unit>("Unit"),
    SQLite::IntColumn<&CField::m_Type>("Type"),
    {"IdProtocol",
     [](const SQLite::Table& row, const char* column, CField& field)
     { field.m_IdProtocol = row.GetInt(column); },
     [](const CField& field)
     { return SQLite::Param(field.m_Category != kFieldOfAnimals ? field.m_IdProtocol : -1); }},
    SQLite::IntColumn<&CField::m_IdZone>("IdZone"),
}};

const std::array<SQLite::Column<tChoices>, 2> kChoiceColumns{{
    SQLite::TextColumn<&tChoices::m_Name>("Name"),
    SQLite::IntColumn<&tChoices::m_IdZone>("IdZone"),
}};

// Where a stored "..\" source is found, and against which a source is made relative again.
wxString GetExperimentFolder()
{
    // Empty when no host is registered or the host has no experiment path. The host is asked on
    // each call, so the result follows the experiment that is open at that moment.
    const CExperimentFileHost* host = GetExperimentFileHost();
    if (!host || host->GetExperimentPath().empty())
        return wxString();
    // The flags keep the drive and the closing separator, so a file name can be appended directly:
    // an experiment in C:\Data gives "C:\Data\".
    return wxFileName(host->GetExperimentPath()).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

// An integer of the protocol's zone layer.
template <auto Member> constexpr SQLite::Column<CProtocol> LayerColumn(const char* name)
{
    // These columns belong to the protocol's row although their values live in its m_Zones member,
    // so the record is the protocol and the lambdas step into the layer.
    return {name,
            [](const SQLite::Table& row, const char* column, CProtocol& protocol)
            { protocol.m_Zones.*Member = row.GetInt(column); },
            [](const CProtocol& protocol) { return SQLite::Param(protocol.m_Zones.*Member); }};
}

// Three columns are not read by their own entry or not read at all: Webcam is taken by the Source
// reader, and Crop is ignored and written as 0. The protocol's m_Id is no entry and has to be set
// before reading, because the Behaviors reader hands it to the parsed definitions. Reading Diagram
// rebuilds the events and actions from its text, while writing stores m_Diagram as it stands.
// FormatRecordNoA is unsigned but written as a signed number; cutting the 64-bit value to 32 bits
// on reading restores it.
const std::array<SQLite::Column<CProtocol>, 26> kProtocolColumns{{
    SQLite::TextColumn<&CProtocol::m_Name, CProtocol>("Name"),
    SQLite::TextColumn<&CProtocol::m_Notes, CProtocol>("Notes"),
    {"HeadDetection",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { protocol.m_HeadDetection = CProtocol::ReadFlagColumn(row.GetString(column)); },
     [](const CProtocol& protocol) { return SQLite::Param(protocol.m_HeadDetection ? 1 : 0); }},
    LayerColumn<&CLstZones::m_Width>("Width"),
    LayerColumn<&CLstZones::m_Height>("Height"),
    {"Webcam", [](const SQLite::Table&, const char*, CProtocol&) {},
     [](const CProtocol& protocol) { return SQLite::Param(protocol.m_Zones.m_bWebcam ? 1 : 0); }},
    {"Source",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     {
         // The webcam flag and the source text go in together through one call, so a select that
         // feeds this list must include Webcam as well as Source. Saving passes the same
         // experiment folder, so a relative source is made and resolved against one place.
         protocol.m_Zones.SetSource(CProtocol::ReadFlagColumn(row.GetString("Webcam")), row.GetString(column),
                                    GetExperimentFolder());
     },
     [](const CProtocol& protocol)
     { return SQLite::Param(protocol.m_Zones.GetSourceForSave(true, GetExperimentFolder())); }},
    LayerColumn<&CLstZones::m_MaxFps>("MaxFps"),
    LayerColumn<&CLstZones::m_RulerLength>("RulerLength"),
    LayerColumn<&CLstZones::m_RulerUnit>("RulerUnit"),
    {"Crop", [](const SQLite::Table&, const char*, CProtocol&) {},
     [](const CProtocol&) { return SQLite::Param(0); }},
    {"Diagram",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { protocol.BuildEventsActionsFromFlow(row.GetString(column)); },
     [](const CProtocol& protocol) { return SQLite::Param(protocol.m_Diagram); }},
    SQLite::IntColumn<&CProtocol::m_MaxDuration, CProtocol>("MaxDuration"),
    SQLite::IntColumn<&CProtocol::m_MaxTypeDuration, CProtocol>("MaxTypeDuration"),
    SQLite::IntColumn<&CProtocol::m_DelayRecordNoA, CProtocol>("DelayRecordNoA"),
    SQLite::IntColumn<&CProtocol::m_TypeDelayRecordNoA, CProtocol>("TypeDelayRecordNoA"),
    {"FormatRecordNoA",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { protocol.m_FormatRecordNoA = static_cast<std::uint32_t>(row.GetInt64(column)); },
     [](const CProtocol& protocol) { return SQLite::Param(static_cast<int>(protocol.m_FormatRecordNoA)); }},
    SQLite::IntColumn<&CProtocol::m_DurationRecordNoA, CProtocol>("DurationRecordNoA"),
    SQLite::IntColumn<&CProtocol::m_TypeDurationRecordNoA, CProtocol>("TypeDurationRecordNoA"),
    {"SecArenas",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { protocol.m_Zones.ParseSecondaryArenas(row.GetString(column)); },
     [](const CProtocol& protocol) { return SQLite::Param(protocol.FormatSecondaryArenas()); }},
    SQLite::IntColumn<&CProtocol::m_InactivityDelay, CProtocol>("InactivityDelay"),
    {"InactivityUnit",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { protocol.m_InactivityUnit = CProtocol::ReadInactivityUnitColumn(row.GetString(column)); },
     [](const CProtocol& protocol) { return SQLite::Param(protocol.m_InactivityUnit); }},
    {"Params",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { protocol.ParseParams(row.GetString(column)); },
     [](const CProtocol& protocol) { return SQLite::Param(protocol.FormatParams()); }},
    {"Behaviors",
     [](const SQLite::Table& row, const char* column, CProtocol& protocol)
     { ParseBehaviorDefs(protocol.m_Behaviors, row.GetString(column), protocol.m_Id); },
     [](const CProtocol& protocol) { return SQLite::Param(FormatBehaviorDefs(protocol.m_Behaviors)); }},
    SQLite::TextColumn<&CProtocol::m_NameTestAuto, CProtocol>("NameTestAuto"),
    LayerColumn<&CLstZones::m_MaxIdZone>("MaxIdZone"),
}};

// TypeView accepts 0 to 3, so a stored 4 reads as 1. GroupBy is kept here as the whole stored
// text, whereas the report's display columns split theirs into grouping and mode.
const std::array<SQLite::Column<CFavoris>, 14> kFavoriteColumns{{
    SQLite::TextColumn<&CFavoris::m_Name>("Name"),
    SQLite::IntColumn<&CFavoris::m_IdProtocol>("IdProtocol"),
    SQLite::IntColumn<&CFavoris::m_IdReport>("IdReport"),
    SQLite::IntColumn<&CFavoris::m_IdFilter>("IdFilter"),
    SQLite::TextColumn<&CFavoris::m_GroupBy>("GroupBy"),
    SQLite::IntColumn<&CFavoris::m_OrderTests>("OrderTests"),
    SQLite::TextColumn<&CFavoris::m_Collapsed>("Collapsed"),
    SQLite::TextColumn<&CFavoris::m_Checked>("Checked"),
    SQLite::TextColumn<&CFavoris::m_Columns>("Columns"),
    SQLite::IntColumn<&CFavoris::m_SldCurve>("SldCurve"),
    BoundedColumn<&CFavoris::m_TypeView, 3>("TypeView"),
    SQLite::TextColumn<&CFavoris::m_Chart>("Chart"),
    SQLite::TextColumn<&CFavoris::m_File>("File"),
    SQLite::MemberColumn<&CFavoris::m_bUpdateFile, &SQLite::Table::GetBool>("bUpdateFile"),
}};

} // namespace

// The span refers to the constant array and copies nothing. The array lives as long as the
// program, so a caller may keep the span; this holds for the accessors below as well.
std::span<const SQLite::Column<CAnimal>> AnimalColumns()
{
    return kAnimalColumns;
}

std::span<const SQLite::Column<CFilter>> FilterColumns()
{
    return kFilterColumns;
}

std::span<const SQLite::Column<CVideoFile>> VideoColumns()
{
    return kVideoColumns;
}

std::span<const SQLite::Column<CVideoFile>> VideoFileColumns()
{
    return kVideoFileColumns;
}

std::span<const SQLite::Column<wxString>> InfoValueColumns()
{
    return kInfoValueColumns;
}

std::span<const SQLite::Column<wxString>> AnimalFieldsColumns()
{
    return kAnimalFieldsColumns;
}

std::span<const SQLite::Column<bool>> ImageGreyColumns()
{
    return kImageGreyColumns;
}

std::span<const SQLite::Column<bool>> TrackHeadColumns()
{
    return kTrackHeadColumns;
}

std::span<const SQLite::Column<CInfosTest>> TestColumns()
{
    return kTestColumns;
}

std::span<const SQLite::Column<CInfosTest>> TestAnalysisColumns()
{
    return kTestAnalysisColumns;
}

// The text in more follows a comma, so it must name at least one column: an empty one would leave
// ", from Tests", which SQLite rejects. It enters the statement as it stands and therefore has to
// be column names, not a value. The closing space lets the caller append a where or order clause
// directly.
wxString SelectTestsWith(const wxString& more)
{
    return "select Id, " + SQLite::ColumnNames(TestColumns()) + ", " +
           SQLite::ColumnNames(TestAnalysisColumns()) + ", " + more + " from Tests ";
}

// Reads the rows of a select made by SelectTestsWith. Id and the additional columns belong to
// neither list, so the caller takes them from the row itself.
bool ReadSelectedTest(const SQLite::Table& row, CInfosTest& test, SQLite::Database& db)
{
    const bool summary = SQLite::ReadColumns(row, TestColumns(), test, db);
    // The analysis columns are read even when the summary columns failed, so the test gets as much
    // of the row as can be read. Writing "summary &&" first would skip this call after a failure;
    // the result is true only if both reads succeeded.
    return SQLite::ReadColumns(row, TestAnalysisColumns(), test, db) && summary;
}

std::span<const SQLite::Column<CInfosTest>> TestSourceUseColumns()
{
    return kTestSourceUseColumns;
}

// For code that has detection parameters but no test or experiment at hand; the test lists use the
// same descriptor inside.
std::span<const SQLite::Column<CParamsDetection>> TestParamsColumns()
{
    return kParamsColumns;
}

// The record refers to the experiment besides the test, so the caller has to supply both before
// reading; the protocol, the fields and the arena adjustment are resolved through it.
std::span<const SQLite::Column<tTestRow>> TestRecordColumns()
{
    return kTestRecordColumns;
}

std::span<const SQLite::Column<tTestRow>> TestTemplateColumns()
{
    return kTestTemplateColumns;
}

std::span<const SQLite::Column<tTestRow>> TestSummaryColumns()
{
    return kTestSummaryColumns;
}

std::span<const SQLite::Column<CDrawObj>> ZoneColumns()
{
    return kZoneColumns;
}

// The caller sets the row's m_Protocol before reading and looks at m_bConfigRead afterwards.
std::span<const SQLite::Column<tResultRow>> ResultColumns()
{
    return kResultColumns;
}

std::span<const SQLite::Column<tResultDisplayState>> ResultDisplayColumns()
{
    return kResultDisplayColumns;
}

std::span<const SQLite::Column<CField>> FieldColumns()
{
    return kFieldColumns;
}

std::span<const SQLite::Column<tChoices>> ChoiceColumns()
{
    return kChoiceColumns;
}

// Set the protocol's m_Id before reading a row through this list; the id is not one of its
// columns.
std::span<const SQLite::Column<CProtocol>> ProtocolColumns()
{
    return kProtocolColumns;
}

std::span<const SQLite::Column<CFavoris>> FavoriteColumns()
{
    return kFavoriteColumns;
}
