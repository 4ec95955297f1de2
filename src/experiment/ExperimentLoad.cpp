/*
 * Fills a CExperiment from its database: settings from the Infos table first, then fields,
 * animals, protocols, favorites, display options, videos and tests. The order matters, since
 * animal values are parsed against the loaded fields, protocols may renumber zones that fields
 * refer to, display options are parsed against the protocols, and tests register themselves with
 * videos already in memory. The small parsers set defaults before reading their text, so a missing
 * or short setting still gives usable values. Between rows the shell's message pump is called.
 */
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "detect/InfosAnalyse.h"
#include "experiment/ProtocolRows.h"
#include "experiment/RecordRows.h"
#include "experiment/TableColumns.h"

#include <sqlite3.h>

namespace
{

// The first column of the first row, or none.
bool ReadInfo(SQLite::Database& db, const char* name, wxString& value)
{
    // With no matching row, value keeps what it held before, so callers either clear it or test
    // the result.
    SQLite::TablePtr t = db.Query("select Value from Infos where Name=?", {name});
    if (!t.MoveFirst())
        return false;
    value = t->GetCell(0, 0);
    return true;
}

// The zone-choice fields of a protocol name its zones: they follow the zones that took new ids
// at loading.
void FollowFieldZones(CFieldArray& fields, int idProtocol, const std::map<int, int>& moved)
{
    if (moved.empty())
        return;
    // An id is looked up once and not followed further: with 3 moved to 7 and 7 moved to 9, a
    // field on zone 3 ends at 7 and one on zone 7 ends at 9.
    auto follow = [&](int& idZone)
    {
        const auto it = moved.find(idZone);
        if (it != moved.end())
            idZone = it->second;
    };
    for (const auto& field : fields)
    {
        // Another protocol's fields are passed over, because the moves belong to the zones of the
        // protocol just loaded.
        if (field->m_IdProtocol != idProtocol)
            continue;
        follow(field->m_IdZone);
        for (const auto& choice : field->m_Choices)
            follow(choice->m_IdZone);
    }
}

} // namespace

// Accepts two forms. A single character is a plain switch: "1" gives {1, 0, 0} and any other gives
// {0, 0, 0}. Longer text is a list such as "4|5|2", giving {4, 5, 2}. Empty text keeps the default
// {2, 3, 1}.
void CExperiment::ParseSmoothing(const wxString& text)
{
    m_Smoothing = {2, 3, 1};
    if (text.empty())
        return;
    if (text.length() == 1)
    {
        m_Smoothing = {text == "1" ? 1 : 0, 0, 0};
        return;
    }
    CStringTokenizer tokens(text, "|");
    bool end = false;
    for (int& value : m_Smoothing)
    {
        // When the tokenizer reports the end, the value just read is discarded and the remaining
        // entries keep their defaults.
        const int read = tokens.NextInt(end);
        if (end)
            break;
        value = read;
    }
}

void CExperiment::ParseReportsFont(const wxString& text)
{
    m_ReportsFont = {true, true, true};
    if (text.empty())
        return;
    CStringTokenizer tokens(text, "|");
    // The first token is not one of the flags and is skipped. "x|0|1" gives {false, true, true}:
    // the third flag has no token and keeps its default.
    tokens.NextString();
    for (bool& flag : m_ReportsFont)
    {
        if (!tokens.HasMore())
            break;
        flag = tokens.NextString() != "0";
    }
}

void CExperiment::ResetDisplayOptions()
{
    ::ResetDisplayOptions(m_DisplayOptions, AppCore().m_Settings);
}

// The leading :: selects the free function, which the member of the same name would otherwise
// hide. It works with the loaded protocols, so this has to run after they are in memory.
void CExperiment::ParseDisplayOptions(const wxString& text)
{
    ::ParseDisplayOptions(m_DisplayOptions, text, m_Protocols.Edit(), AppCore().m_Settings);
}

void CExperiment::ParseDisplayOptions2(const wxString& text)
{
    ::ParseDisplayOptions2(m_DisplayOptions, text, m_Protocols.Edit(), AppCore().m_Settings);
}

void CExperiment::ParseDisplayOptions3(const wxString& text)
{
    ::ParseDisplayOptions3(m_DisplayOptions, text);
}

void CExperiment::PurgeOrphanFavorites()
{
    ::PurgeOrphanFavorites(m_Favorites,
                           [this](int idProtocol, int idReport)
                           {
                               // A favorite counts as attached when its protocol is found and one
                               // of that protocol's results has the report's id; a missing
                               // protocol answers false without looking further.
                               const CProtocol* protocol = FindProtocol(idProtocol);
                               if (!protocol)
                                   return false;
                               for (const auto& result : protocol->m_Results)
                               {
                                   if (result->m_Id == idReport)
                                       return true;
                               }
                               return false;
                           });
}

void CExperiment::LoadAllFields(SQLite::Database& db)
{
    m_Fields.Clear();
    SQLite::TablePtr t = db.Query("SELECT * FROM Fields order by Category asc, Ordre asc");
    // A failed query leaves the field list empty, as it was cleared just before.
    if (!t)
        return;
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        auto field = std::make_unique<CField>();
        field->m_Id = t->GetId();
        SQLite::ReadColumns(*t, FieldColumns(), *field, db);
        // Only these two types have rows in Choices, so the second query is skipped for the
        // others.
        if (field->m_Type == kFieldChoice || field->m_Type == kFieldZoneChoice)
        {
            SQLite::TablePtr c =
                db.Query("SELECT * FROM Choices where IdField=? order by Ordre asc", {field->m_Id});
            for (bool choiceRow = c.MoveFirst(); choiceRow; choiceRow = c->MoveNext())
            {
                auto choice = std::make_unique<tChoices>();
                choice->m_Id = c->GetId();
                SQLite::ReadColumns(*c, ChoiceColumns(), *choice, db);
                // A zone choice of a test field takes the protocol of its field; for animal fields
                // and plain choices it is -1. The import sets the same relation when it renumbers
                // a field.
                choice->m_IdProtocol =
                    field->m_Type == kFieldZoneChoice && field->m_Category != kFieldOfAnimals
                        ? field->m_IdProtocol
                        : -1;
                field->m_Choices.push_back(std::move(choice));
            }
        }
        m_Fields.Add(std::move(field));
        Call(m_Shell.m_PumpMessages);
    }
}

// Keeps just the CInfosTest part of the record, so the caller can reuse its full record for the
// next row. The videos must be loaded before, or the test is not entered in its video's uses.
void CExperiment::AddTest(const CTestRecord& test)
{
    auto summary = std::make_unique<CInfosTest>();
    *summary = static_cast<const CInfosTest&>(test);
    // The values needed later are taken out before summary is moved into m_Tests, after which the
    // pointer is empty.
    const int id = summary->m_Id;
    const int source = summary->m_Source;
    const tSourceArenaTest use{summary->m_IdProtocol, summary->m_IdArena, id};
    m_Tests.Put(id, std::move(summary));
    // A negative source means no video is looked up; a source with no matching video is passed
    // over, and the test is kept either way.
    if (CVideoFile* video = source >= 0 ? FindVideo(source) : nullptr)
        video->m_Uses.push_back(use);
}

// Just the field list is cleared here. Animals, protocols and favorites are appended, so the
// experiment should hold none of them when this is called.
void CExperiment::LoadExperiment(SQLite::Database& db)
{
    if (!db.IsOpen())
        return;
    // Holds the file steady while it is read; the load goes on whatever it returns.
    SQLite::Transaction read(db);

    wxString value;
    m_strTitle.clear();
    if (ReadInfo(db, "Title", value))
        m_strTitle = value;
    // Defaults go in first, so a file without an "Animals" entry keeps them and one that has it is
    // parsed over them.
    SetAnimalSizeRange(m_DefaultAnimalSize, 10, 70);
    m_DefaultAnimalSize.m_Flag = 1;
    if (ReadInfo(db, "Animals", value))
        ParseAnimalSize(m_DefaultAnimalSize, value, 0, 0);
    m_strNotes.clear();
    if (ReadInfo(db, "Notes", value))
        m_strNotes = value;
    value.clear();
    ParseSmoothing(ReadInfo(db, "Smooth", value) ? value : wxString());
    // On unless the stored text is exactly "0": a missing entry gives true.
    m_bRefreshResultAuto = !ReadInfo(db, "RefreshResultAuto", value) || value != "0";
    value.clear();
    ParseReportsFont(ReadInfo(db, "ReportsFont", value) ? value : wxString());

    LoadAllFields(db);

    {
        SQLite::TablePtr t = db.Query("SELECT * FROM Animals order by Id asc");
        CAnimal scratch;
        for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        {
            scratch.m_Id = t->GetId();
            SQLite::ReadColumns(*t, AnimalColumns(), scratch, db);
            auto animal = std::make_unique<CAnimal>();
            animal->CopyFrom(scratch, m_Fields);
            wxString fields;
            SQLite::ReadColumns(*t, AnimalFieldsColumns(), fields, db);
            // The two null maps mean no ids are translated, as the values already belong to this
            // file; the import passes its old-to-new lists here instead.
            ParseFieldContents(animal->m_Fields, fields, m_Fields, nullptr, nullptr);
            m_Animals.Add(std::move(animal));
            Call(m_Shell.m_PumpMessages);
        }
    }

    {
        SQLite::TablePtr t = db.Query("SELECT * FROM Protocols order by Id asc");
        CProtocol scratch;
        for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        {
            scratch.Reset();
            scratch.m_Id = t->GetId();
            // Loading can give zones new ids. The fields were read earlier with the old ones, so
            // they are corrected at once, before the scratch protocol is reset for the next row.
            const std::map<int, int> moved = LoadProtocol(db, scratch, *t);
            FollowFieldZones(m_Fields.Edit(), scratch.m_Id, moved);
            m_Protocols.Add(std::make_unique<CProtocol>(scratch));
            Call(m_Shell.m_PumpMessages);
        }
    }

    {
        SQLite::TablePtr t = db.Query("SELECT * FROM Favorites order by Id asc");
        CFavoris scratch;
        for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        {
            scratch.Reset();
            scratch.m_Id = t->GetId();
            SQLite::ReadColumns(*t, FavoriteColumns(), scratch, db);
            m_Favorites.push_back(std::make_unique<CFavoris>(scratch));
            Call(m_Shell.m_PumpMessages);
        }
    }

    const std::array<const char*, 3> displayNames = {"DisplayOptions", "DisplayOptions-2",
                                                     "DisplayOptions-3"};
    for (size_t i = 0; i < displayNames.size(); ++i)
    {
        wxString text;
        ReadInfo(db, displayNames[i], text);
        if (m_Shell.m_ReadHistoryString)
        {
            const wxString history = m_Shell.m_ReadHistoryString(displayNames[i]);
            // "_" stands for no stored history and keeps the file's text. An empty history string
            // does replace it.
            if (history != "_")
                text = history;
        }
        if (i == 0)
            ParseDisplayOptions(text);
        else if (i == 1)
            ParseDisplayOptions2(text);
        else
            ParseDisplayOptions3(text);
    }

    // Skipped once a query has failed, as are the tests below; what was read before the error
    // stays in memory.
    if (db.GetLastError() == SQLITE_OK)
    {
        const auto columns = VideoColumns();
        const auto file = VideoFileColumns();
        SQLite::TablePtr t = db.Query("select Id, " + SQLite::ColumnNames(columns) + ", " +
                                      SQLite::ColumnNames(file) + " from Videos order by Id asc");
        for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        {
            auto video = std::make_unique<CVideoFile>();
            video->m_Id = t->GetId();
            if (!SQLite::ReadColumns(*t, columns, *video, db) || !SQLite::ReadColumns(*t, file, *video, db))
                break;
            video->ParseFileColumn(GetAbsolutePath(video->m_File));
            const int id = video->m_Id;
            m_Videos.Put(id, std::move(video));
            Call(m_Shell.m_PumpMessages);
        }
    }

    if (db.GetLastError() == SQLITE_OK)
    {
        const auto kept = TestSummaryColumns();
        SQLite::TablePtr t = db.Query(SelectTestsWith(SQLite::ColumnNames(kept)) + "order by Id asc");
        CTestRecord scratch;
        tTestRow row{scratch, *this};
        for (bool more = t.MoveFirst(); more; more = t->MoveNext())
        {
            scratch.Reset();
            scratch.m_Id = t->GetId();
            ReadSelectedTest(*t, scratch, db);
            SQLite::ReadColumns(*t, kept, row, db);
            // The summary is copied out of scratch here, which lets the next turn reset it.
            AddTest(scratch);
            Call(m_Shell.m_PumpMessages);
        }
    }

    // Errors from the stages above are not reported one by one; this single call at the end is
    // handed the read transaction.
    ReportExperimentReadError(read);
}
