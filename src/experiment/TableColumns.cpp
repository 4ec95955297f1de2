#include "experiment/TableColumns.h"

#include "animals/Animal.h"
#include "experiment/InfosTest.h"
#include "experiment/TestStatus.h"
#include "experiment/VideoFile.h"
#include "protocol/Filter.h"

#include <array>

namespace
{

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

const std::array<SQLite::Column<CFilter>, 5> kFilterColumns{{
    SQLite::TextColumn<&CFilter::m_Name>("Name"),
    {"Type",
     [](const SQLite::Table& row, const char* column, CFilter& filter)
     {
         const int type = row.GetInt(column);
         filter.m_Type = type >= 0 && type <= 2 ? type : 1;
     },
     [](const CFilter& filter) { return SQLite::Param(filter.m_Type); }},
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
    return {name,
            [](const SQLite::Table& row, const char* column, CVideoFile& video)
            { video.*Member = static_cast<int>(row.GetInt64(column)); },
            [](const CVideoFile& video) { return SQLite::Param(video.*Member); }};
}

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

const std::array<SQLite::Column<CInfosTest>, 8> kTestMeasureColumns{{
    SQLite::IntColumn<&CInfosTest::m_Duration>("Duration"),
    SQLite::DoubleColumn<&CInfosTest::m_Distance>("Distance"),
    SQLite::DoubleColumn<&CInfosTest::m_AverageSpeed>("AverageSpeed"),
    SQLite::DoubleColumn<&CInfosTest::m_MaxSpeed>("MaxSpeed"),
    SQLite::DoubleColumn<&CInfosTest::m_MaxRawSpeed>("MaxRawSpeed"),
    SQLite::DoubleColumn<&CInfosTest::m_AverageAccel>("AverageAccel"),
    SQLite::DoubleColumn<&CInfosTest::m_MaxAccel>("MaxAccel"),
    SQLite::IntColumn<&CInfosTest::m_Inactive>("Inactive"),
}};

} // namespace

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

std::span<const SQLite::Column<CInfosTest>> TestColumns()
{
    return kTestColumns;
}

std::span<const SQLite::Column<CInfosTest>> TestMeasureColumns()
{
    return kTestMeasureColumns;
}
