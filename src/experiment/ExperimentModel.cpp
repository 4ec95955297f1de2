/*
 * Edits the experiment's animals, tests, protocols, fields and videos, both as rows in its SQLite
 * file and as the lists held in memory. Deletions commit their rows first and only then drop the
 * records, so a failed write leaves memory as it was. The current test and current video are held
 * apart from the lists, so an edit of a listed record must also be applied to them. Changes are
 * announced to the windows through posted refresh and status messages. The setters for test
 * source, forecast date and exclusion change memory only.
 */
#include "experiment/Experiment.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/RecordRows.h"
#include "experiment/SettingsRows.h"
#include "experiment/TestRows.h"
#include "experiment/VideoRows.h"
#include "platform/UiServices.h"
#include "protocol/Filter.h"

#include <sqlite3.h>
#include <wx/filename.h>

#include <algorithm>
#include <unordered_map>

namespace
{

// Refresh masks of kMsgRefreshPanes.
constexpr int kRefreshAll = 0;
constexpr int kRefreshProtocols = 1;
constexpr int kRefreshAnimals = 2;
constexpr int kRefreshTest = 8;
constexpr int kRefreshVideo = 16;
constexpr int kRefreshFields = 32;

// The message box kind and remembered-answer number of the test deletion question.
constexpr int kDeleteTestMsgId = 3;
constexpr int kDeleteTestBoxKind = 3;

void Warn(const wxString& text, int captionId)
{
    platform::Ui().MessageBox(text, LangString(captionId), MB_OK | MB_ICONWARNING);
}

// Any answer other than Yes counts as a refusal.
bool Confirm(const wxString& text)
{
    return platform::Ui().MessageBox(text, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// "(4,9)" or ",4,9," as the pages pass them: the whole numbers only.
std::vector<int> IdsOfList(const wxString& list)
{
    // Turning brackets into commas gives both forms one shape: "(4,9)" becomes ",4,9,".
    wxString commas = list;
    commas.Replace("(", ",");
    commas.Replace(")", ",");
    return ParseIdList(commas);
}

// Returns -1 when the count cannot be read. COUNT(*) yields a row even when nothing matches, so a
// true 0 stays distinct from a failure, and callers must test for both.
int CountRows(SQLite::Database& db, const char* sql, int id)
{
    SQLite::TablePtr t = db.Query(sql, {id});
    return t.MoveFirst() && db.GetLastError() == SQLITE_OK ? t->GetFirstInt() : -1;
}

} // namespace

void CExperiment::PostRefresh(int mask, std::intptr_t id) const
{
    PostToMain(kMsgRefreshPanes, mask, id);
}

// The record's summary is cleared only if the test is listed, but ForgetAnalysis is called for the
// id in either case.
void CExperiment::ClearTestAnalysis(int idTest)
{
    if (CInfosTest* test = FindTestRecord(idTest))
        ClearAnalysisSummary(*test);
    m_CurrentTestState.ForgetAnalysis(idTest);
}

CInfosTest* CExperiment::FindTestRecord(int idTest) const
{
    return m_Tests.Find(idTest);
}

wxString CExperiment::GetName() const
{
    return m_strTitle.empty() ? GetFileTitle() : m_strTitle;
}

int CExperiment::AddAnimal(std::unique_ptr<CAnimal> animal, bool notify)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false) ||
        !SaveAnimal(db, *this, *animal, FormatFieldContents(animal->m_Fields, m_Fields), m_DefaultAnimalSize))
    {
        // Not added: the caller's record keeps no id that names another row.
        animal->m_Id = -1;
        return -1;
    }
    // Read before the move below, which leaves the pointer empty.
    const int id = animal->m_Id;
    // New row ids are the largest, so the list stays in id order.
    m_Animals.Add(std::move(animal));
    if (notify)
        PostRefresh(kRefreshAnimals, id);
    return id;
}

// Saves a private copy first and changes the listed record only once the row is written, so a
// failed save leaves the old values in memory. Returns false for an id that is not listed, without
// opening the database.
bool CExperiment::UpdateAnimal(const CAnimal& edited)
{
    CAnimal* animal = FindAnimal(edited.m_Id);
    if (animal == nullptr)
        return false;
    CAnimal copy;
    copy.CopyFrom(edited, m_Fields);
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false) ||
        !SaveAnimal(db, *this, copy, FormatFieldContents(copy.m_Fields, m_Fields), m_DefaultAnimalSize))
        return false;
    animal->CopyFrom(copy, m_Fields);
    PostRefresh(kRefreshAnimals, animal->m_Id);
    return true;
}

// Writes no animal rows itself: it brings the list in line with animals already saved. Ownership
// of the created ones passes to the list, while the changed ones are only copied from.
void CExperiment::AdoptWrittenAnimals(std::vector<std::unique_ptr<CAnimal>> created,
                                      const std::vector<const CAnimal*>& changed)
{
    if (created.empty() && changed.empty())
        return;
    SetResultsOutOfDate();
    // An index by id spares a search of the list for each changed animal. It is built before the
    // created animals are added, so changes match only those already listed, and a changed id that
    // is not found is passed over.
    std::unordered_map<int, CAnimal*> byId;
    for (const auto& animal : m_Animals)
        byId.emplace(animal->m_Id, animal.get());
    for (const CAnimal* edited : changed)
        if (auto it = byId.find(edited->m_Id); it != byId.end())
            it->second->CopyFrom(*edited, m_Fields);
    // New row ids are the largest, so the list stays in id order.
    for (auto& animal : created)
        m_Animals.Add(std::move(animal));
    PostRefresh(kRefreshAnimals, -1);
}

void CExperiment::DeleteAnimal(const CAnimal& animal)
{
    const int id = animal.m_Id;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    const int tests = CountAnimalTests(db, id);
    if (tests != 0)
    {
        // A count that cannot be read deletes nothing either: the animal may have tests.
        if (tests > 0)
            Warn(LangString(IDS_MSG_ANIMAL_ALREADY_RUN_SEVERAL), IDS_ERROR);
        return;
    }
    // Asked before the transaction opens, so no write is pending while the user decides.
    if (!Confirm(FormatLang(IDS_MSG_REALLY_WANT_DELETE_ANIMAL, animal.m_Name)))
        return;
    SQLite::Transaction write(db);
    db.Execute("delete from Animals where Id=?", {id});
    if (!CommitExperimentWrite(write))
        return;
    // The argument can be the listed record itself, as when DeleteAnimals calls this, so it must
    // not be used after this line.
    m_Animals.Remove(animal);
    PostRefresh(kRefreshAnimals, -1);
}

// A single id goes through DeleteAnimal, which asks for confirmation; several are deleted without
// a question here. Animals with tests, or whose tests cannot be counted, are kept. For ids 3, 5
// and 8 where 5 has a test, 8 and 3 are deleted and a message then tells that some were kept.
void CExperiment::DeleteAnimals(const std::vector<int>& ids)
{
    if (ids.empty())
        return;
    if (ids.size() == 1)
    {
        if (const CAnimal* animal = FindAnimal(ids.front()))
            DeleteAnimal(*animal);
        return;
    }
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    std::vector<int> deletable;
    bool kept = false;
    {
        // The inner block ends the wait cursor before a message box can open.
        CShellWait wait(m_Shell);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        {
            if (CountAnimalTests(db, *it) == 0)
                deletable.push_back(*it);
            else
                kept = true;
        }
    }
    if (deletable.empty())
    {
        Warn(LangString(IDS_MSG_NO_ANIMAL_DELETABLE), IDS_INFORMATION);
        return;
    }
    {
        // This block too closes before the message below, ending both the transaction and the wait
        // cursor.
        CShellWait wait(m_Shell);
        SQLite::Transaction write(db);
        db.Execute("delete from Animals where Id in " + SQLite::IdList(deletable));
        if (!CommitExperimentWrite(write))
            return;
        m_Animals.RemoveIf(
            [&](const CAnimal& animal)
            { return std::find(deletable.begin(), deletable.end(), animal.m_Id) != deletable.end(); });
        PostRefresh(kRefreshAnimals, -1);
    }
    if (kept)
        Warn(LangString(IDS_MSG_ANIMALS_WITH_TESTS_KEPT), IDS_INFORMATION);
}

void CExperiment::DeleteTest(int idTest)
{
    // Only an explicit Yes deletes: a dismissed box keeps the test.
    if (platform::Ui().ShowMsgBox(kDeleteTestMsgId, kDeleteTestBoxKind,
                                  LangString(IDS_MSG_REALLY_WANT_DELETE_TEST), LangString(IDS_CONFIRMATION),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CShellWait wait(m_Shell);
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    // One transaction covers the three tables, so a test does not lose its points or report data
    // while its own row stays. TestsPoints holds the test's id in Id, ReportsData in IdTest.
    SQLite::Transaction write(db);
    db.Execute("delete from Tests where Id=?", {idTest});
    db.Execute("delete from TestsPoints where Id=?", {idTest});
    db.Execute("delete from ReportsData where IdTest=?", {idTest});
    SetResultsOutOfDate();
    if (!CommitExperimentWrite(write))
        return;
    const bool current = idTest == m_CurrentTest.m_Id;
    RemoveTest(idTest);
    if (current)
    {
        // The selection changes before the status is posted, so the handler of the message finds
        // it already updated.
        m_CurrentTestState.Select(-1);
        PostToMain(kMsgStatus, kStatusTestChanged, 0);
    }
    PostRefresh(kRefreshTest, idTest);
}

// A single id goes through DeleteTest and its question; several are deleted without asking here.
// All rows go in one transaction, and the panes get one full refresh at the end instead of one for
// each test.
void CExperiment::DeleteTests(const std::vector<int>& ids)
{
    if (ids.size() == 1)
    {
        DeleteTest(ids.front());
        return;
    }
    if (ids.empty())
        return;
    CShellWait wait(m_Shell);
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    // Put into the SQL as text because a ? mark binds one value, not a list. The three deletes
    // share it and so cover the same tests.
    const wxString in = SQLite::IdList(ids);
    SQLite::Transaction write(db);
    db.Execute("delete from Tests where Id in " + in);
    db.Execute("delete from TestsPoints where Id in " + in);
    db.Execute("delete from ReportsData where IdTest in " + in);
    SetResultsOutOfDate();
    if (!CommitExperimentWrite(write))
        return;
    for (const int id : ids)
    {
        const bool current = id == m_CurrentTest.m_Id;
        RemoveTest(id);
        if (current)
        {
            m_CurrentTestState.Select(-1);
            PostToMain(kMsgStatus, kStatusTestChanged, 0);
        }
    }
    PostRefresh(kRefreshAll, 0);
}

// Changes memory only; the callers here have already committed the deletion of the rows. The video
// must be told first, because the test pointer, and the source id read through it, are gone once
// the record is removed.
void CExperiment::RemoveTest(int idTest)
{
    const CInfosTest* test = m_Tests.Find(idTest);
    if (test == nullptr)
        return;
    if (test->m_Source >= 0)
    {
        if (CVideoFile* video = FindVideo(test->m_Source))
            video->RemoveTest(idTest);
    }
    m_Tests.Remove(idTest);
}

// The former video is found through the old m_Source, so the new id is stored last. When the
// source is unchanged the video keeps the test, but the current test is still passed through
// ChangeSource.
void CExperiment::SetTestSource(int idTest, int idVideo)
{
    CInfosTest* test = FindTestRecord(idTest);
    if (!test)
        return;
    if (test->m_Source != idVideo)
    {
        if (CVideoFile* old = FindVideo(test->m_Source))
            old->RemoveTest(idTest);
    }
    if (idTest == m_CurrentTest.m_Id)
        m_CurrentTest.ChangeSource(*this, idVideo, false);
    test->m_Source = idVideo;
}

// Sets the date in the listed record and also in the current test, which would otherwise keep the
// old one. Ids that match neither are passed over.
void CExperiment::SetTestsForecastDate(std::int64_t date, const wxString& list)
{
    for (const int id : IdsOfList(list))
    {
        if (CInfosTest* test = FindTestRecord(id))
            test->m_ForecastDateAcq = date;
        if (id == m_CurrentTest.m_Id)
            m_CurrentTest.m_ForecastDateAcq = date;
    }
}

// Only sets the flag, never clears it, and like the forecast date it must reach both the listed
// record and the current test.
void CExperiment::SetTestsExcluded(const wxString& list)
{
    for (const int id : IdsOfList(list))
    {
        if (CInfosTest* test = FindTestRecord(id))
            test->m_bExcluded = true;
        if (id == m_CurrentTest.m_Id)
            m_CurrentTest.m_bExcluded = true;
    }
}

void CExperiment::DeleteField(int idField)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    SQLite::Transaction write(db);
    DeleteFieldRows(db, idField);
    // The field stays while its rows do: tests and animals would show it again at the next opening.
    if (!CommitExperimentWrite(write))
        return;
    m_Fields.RemoveIf([idField](const CField& field) { return field.m_Id == idField; });
    PostRefresh(kRefreshFields, -1);
}

// Works on a copy of the argument. With save set, the row is written before the list is touched,
// so a failure returns nullptr and leaves the held record unchanged. The returned pointer remains
// owned by m_Videos.
CVideoFile* CExperiment::UpdateVideo(const CVideoFile& video, bool save, bool updateCurrent, bool silent)
{
    CVideoFile record = video;
    if (save)
    {
        SQLite::Database db;
        // A constant-rate file is measured without a table of times: its row then takes the short
        // form from its frame count and duration, without which no track of it could be read back.
        const CFrameTimeTable* times =
            (record.m_Status & CVideoFile::kRecorded) || record.m_FrameTimes.IsEmpty() ? nullptr
                                                                                       : &record.m_FrameTimes;
        if (!OpenExperimentDb(db, nullptr, false, false, false) || !SaveVideo(db, *this, record, times))
            return nullptr;
    }
    // The record in place: the windows hold pointers to it.
    std::unique_ptr<CVideoFile>& held = m_Videos.Edit()[record.m_Id];
    // The lookup above creates an empty entry for an unknown id, which is filled here with a new
    // object. An existing object is assigned over, so its address stays the same.
    if (held)
        *held = record;
    else
        held = std::make_unique<CVideoFile>(record);
    if (updateCurrent && m_CurrentVideo.m_Id == record.m_Id)
        m_CurrentVideo = record;
    if (!silent)
        PostRefresh(kRefreshVideo, record.m_Id);
    return held.get();
}

// Deletes the file only if it was recorded or is a stored copy that HasStoredCopy confirms. A
// video that merely refers to a file elsewhere leaves that file on disk.
void CExperiment::DeleteVideoFileOf(const CVideoFile& video)
{
    const bool ours = (video.m_Status & CVideoFile::kRecorded) != 0 ||
                      ((video.m_Status & CVideoFile::kStoredCopy) != 0 && video.HasStoredCopy());
    if (ours)
        m_Document.DeleteExperimentFile(video.GetFilePath());
}

// The file is deleted only after the row's deletion is committed, so a failed write does not leave
// a row without its file. An id that is not in memory still returns true, since its row deletion
// went through.
bool CExperiment::DeleteVideo(int idVideo)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    SQLite::Transaction write(db);
    db.Execute("delete from Videos where Id=?", {idVideo});
    if (!CommitExperimentWrite(write))
        return false;
    const CVideoFile* video = m_Videos.Find(idVideo);
    if (video == nullptr)
        return true;
    DeleteVideoFileOf(*video);
    // The current video is dropped while its listed record still exists; the removal comes last
    // because video points into the list.
    if (m_CurrentVideo.m_Id == idVideo)
        m_CurrentVideoState.Drop();
    m_Videos.Remove(idVideo);
    return true;
}

// Deletes all the rows in one transaction, then handles files and records one by one. With
// "(4,4,9)" the second 4 finds no record and is skipped. An empty list returns false.
bool CExperiment::DeleteVideos(const wxString& list)
{
    const std::vector<int> ids = IdsOfList(list);
    if (ids.empty())
        return false;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    SQLite::Transaction write(db);
    for (const int id : ids)
        db.Execute("delete from Videos where Id=?", {id});
    if (!CommitExperimentWrite(write))
        return false;
    for (const int id : ids)
    {
        const CVideoFile* video = m_Videos.Find(id);
        if (video == nullptr)
            continue;
        DeleteVideoFileOf(*video);
        if (m_CurrentVideo.m_Id == id)
            m_CurrentVideoState.Drop();
        m_Videos.Remove(id);
    }
    return true;
}

bool DeleteProtocol(SQLite::Database& db, CInfosTestContext& experiment, int idProtocol)
{
    if (!db.IsOpen())
        return false;
    SQLite::Transaction write(db);
    // A transaction that did not begin is reported through the same call as a failed commit.
    if (!write)
        return CommitExperimentWrite(write);
    db.Execute("delete from Protocols where Id=?", {idProtocol});
    db.Execute("delete from Zones where IdProtocol=?", {idProtocol});
    db.Execute("delete from Favorites where IdProtocol=?", {idProtocol});
    // Choices rows are tied to a field, not to the protocol, so the field ids must be collected
    // before the Fields rows go. Fields 12 and 15, for example, have their choices deleted first
    // and their own rows after.
    std::vector<int> fields;
    SQLite::TablePtr t = db.Query("SELECT Id FROM Fields where IdProtocol=?", {idProtocol});
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        fields.push_back(t->GetId());
    if (!fields.empty())
    {
        db.Execute("delete from Choices where IdField in " + SQLite::IdList(fields));
        db.Execute("delete from Fields where IdProtocol=?", {idProtocol});
    }
    // ReportsData is matched by IdReport, so the protocol's reports are looked up through Results.
    db.Execute("delete from ReportsData where IdReport IN (select Id from Results where IdProtocol=?)",
               {idProtocol});
    experiment.SetResultsOutOfDate();
    return CommitExperimentWrite(write);
}

// Refuses a protocol that still has tests, then asks before deleting. The protocol pointer leads
// into m_Protocols, so the name is read from it before the record is removed.
void CExperiment::DeleteProtocol(int idProtocol)
{
    const CProtocol* protocol = idProtocol >= 0 ? FindProtocol(idProtocol) : nullptr;
    if (!protocol)
        return;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    const int tests = CountRows(db, "select COUNT(*) from Tests where IdProtocol=?", idProtocol);
    if (tests != 0)
    {
        // An unreadable count deletes nothing: the protocol may have tests.
        if (tests > 0)
            Warn(LangString(IDS_MSG_PROTOCOL_USED_SEVERAL_TESTS), IDS_ERROR);
        return;
    }
    if (!Confirm(FormatLang(IDS_MSG_REALLY_WANT_DELETE_PROTOCOL, protocol->m_Name)))
        return;
    // The :: is needed: inside this member the plain name would find the member itself, not the
    // function that deletes the rows.
    if (::DeleteProtocol(db, *this, idProtocol))
    {
        m_Protocols.RemoveIf([idProtocol](const CProtocol& p) { return p.m_Id == idProtocol; });
        // Fields of animals stay in the list whatever protocol id they carry.
        m_Fields.RemoveIf(
            [idProtocol](const CField& field)
            { return field.m_Category != kFieldOfAnimals && field.m_IdProtocol == idProtocol; });
        // Runs last, when the protocol and its fields have already left the lists.
        PurgeOrphanFavorites();
    }
    PostRefresh(kRefreshProtocols, 0);
}

// Memory takes the new grouping at once, even when save is false or the file cannot be opened;
// save only decides whether it is also stored.
void CExperiment::SaveGroupByGeneral(const wxString& groupBy, int order, bool save)
{
    m_nOrderField = order;
    // The lists built from the former text are freed before the new text is parsed into the same
    // member.
    FreeProtocolIntLists(m_GroupByLists);
    m_strGroupBy = groupBy;
    ParseProtocolIntLists(m_GroupByLists, m_strGroupBy, m_Fields, m_Protocols);
    if (!save)
        return;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    SetInfoValues(db, {"GroupByGeneral", "OrderGeneral"}, {groupBy, wxString::Format("%d", order)});
}
