/*
 * Copies chosen protocols, fields, animals and videos from another experiment's database into the
 * open one, where they get new ids. CImportSource first makes a private copy and upgrades it,
 * ListImportItems reads what a source offers, ImportExperimentItems writes the rows in one
 * transaction, and ApplyImport then puts the resulting records into memory. Lists of old and new
 * ids tie the stages of the transaction together, which is why protocols are written before fields
 * and fields before animals. Video files are copied under temporary names while the transaction is
 * open and renamed after the commit, so a rollback leaves neither new rows nor copied files.
 */
#include "experiment/ExperimentImport.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "db/DatabaseCopy.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentRows.h"
#include "experiment/ExperimentUpgrade.h"
#include "experiment/ProtocolRows.h"
#include "experiment/RecordRows.h"
#include "experiment/TableColumns.h"
#include "experiment/TestRows.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "platform/OwnFile.h"
#include "protocol/Action.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The name of a listed protocol, field or animal; its id keys the row.
const std::array<SQLite::Column<tImportItem>, 1> kImportItemColumns{{
    SQLite::TextColumn<&tImportItem::strText>("Name"),
}};

constexpr std::uint32_t kFourccDIVX = 0x58564944;
// The first letter sits in the low byte: 0x49 is 'I', then come 0x59 'Y', 0x55 'U' and 0x56 'V'.
constexpr std::uint32_t kFourccIYUV = 0x56555949;

// A regular file, not reached through a link: a fifo or a device named by the other file would
// hang or leak the copy.
bool IsPlainFile(const wxString& path)
{
    struct stat info = {};
    return !path.empty() && ::lstat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The other experiment's side folder: its path up to the extension, then "_files/".
wxString SideFolderOf(const wxString& experimentPath)
{
    // "/data/run.db" gives "/data/run_files/"; the trailing slash lets callers append a file name
    // directly.
    const wxFileName name(experimentPath);
    return name.GetPathWithSep() + name.GetName() + "_files/";
}

// A path under folder that stays under it: no component may climb out.
bool StaysInside(const wxString& relative)
{
    if (relative.empty() || relative.StartsWith("/"))
        return false;
    wxString part;
    // The added slash closes the last component, so "a/.." is caught just like "../a". Whole
    // components are compared: "a..b/c" passes, while "a/../b" is refused even though it would end
    // up inside the folder.
    for (const wxUniChar c : relative + "/")
    {
        // A backslash ends a component too, so "..\x" is refused like "../x".
        if (c == '/' || c == '\\')
        {
            if (part == "..")
                return false;
            part.clear();
        }
        else
            part += c;
    }
    return true;
}

// Copies from to a new temporary beside to; the temporary's name, or empty with the reason.
wxString CopyToTemporary(const wxString& from, const wxString& to, wxString& reason)
{
    // The temporary lies in the target's own folder, which keeps the later rename on one file
    // system, where it is a single step and not a second copy. The process id keeps two running
    // programs from choosing the same name.
    const wxString temporary = wxString::Format("%s.import-%d", to, static_cast<int>(::getpid()));
    wxString folder = wxFileName(to).GetPath();
    // With the full flag the missing parent folders are made as well, and a folder that already
    // exists counts as success.
    if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
    {
        reason = folder;
        return wxString();
    }
    const int in = ::open(from.utf8_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The output is not created when the input could not be opened. O_EXCL makes the call fail if
    // the temporary name is already taken, instead of writing into that file.
    const int out = in < 0
                        ? -1
                        : ::open(temporary.utf8_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 platform::NewFileMode());
    bool ok = in >= 0 && out >= 0;
    char buffer[1 << 16];
    while (ok)
    {
        // Zero bytes read is the normal end and leaves ok true; a read broken off by a signal is
        // repeated; any other negative result ends the copy as failed.
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        // A write may take fewer bytes than it was given. If 65536 bytes were read and 40000 went
        // out, done is 40000 and the next turn writes the remaining 25536 from that offset.
        for (ssize_t done = 0; ok && done < n;)
        {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            ok = w > 0 || (w < 0 && errno == EINTR);
            if (w > 0)
                done += w;
        }
    }
    // Kept now because fsync, close and unlink below may overwrite errno before the message is
    // built.
    const int saved = errno;
    // A full disk may only show up at fsync or close, so their results count too. In both lines ok
    // stands last, so that an earlier failure does not short-circuit the call itself and leave the
    // descriptor open.
    ok = out >= 0 && ::fsync(out) == 0 && ok;
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    if (in >= 0)
        ::close(in);
    if (!ok)
    {
        reason = wxString::Format("%s: %s", from, wxString::FromUTF8(std::strerror(saved ? saved : EIO)));
        ::unlink(temporary.utf8_str());
        return wxString();
    }
    return temporary;
}

// One copy waiting for the commit: the data already lies on disk under temporary, while nothing
// has been written under target yet.
struct tPendingFile
{
    wxString temporary;
    wxString target;
};

// The copies made for rows not yet committed go when the rows do.
class CPendingFiles
{
public:
    // Covers every way out of the import, early returns included. After PutInPlace the list is
    // empty and nothing is removed here.
    ~CPendingFiles()
    {
        for (const tPendingFile& file : m_files)
            ::unlink(file.temporary.utf8_str());
    }
    // A target is refused both when it exists on disk and when an earlier Add of this import
    // claimed it; the second case cannot be seen on disk, since that copy still has its temporary
    // name. On false, reason holds the path or the system's message and the list is unchanged.
    bool Add(const wxString& from, const wxString& to, wxString& reason)
    {
        // Never over a file that is there.
        if (wxFileName::Exists(to) || IsTarget(to))
        {
            reason = to;
            return false;
        }
        const wxString temporary = CopyToTemporary(from, to, reason);
        if (temporary.empty())
            return false;
        m_files.push_back({temporary, to});
        return true;
    }
    // After the commit: every copy under its name.
    std::vector<wxString> PutInPlace()
    {
        // The returned names are those whose rename succeeded, so the caller does not register a
        // file that never arrived.
        std::vector<wxString> placed;
        for (const tPendingFile& file : m_files)
            if (::rename(file.temporary.utf8_str(), file.target.utf8_str()) == 0)
                placed.push_back(file.target);
            else
                ::unlink(file.temporary.utf8_str());
        // Emptied so that the destructor does not try to unlink names that have been dealt with.
        m_files.clear();
        return placed;
    }

private:
    bool IsTarget(const wxString& to) const
    {
        for (const tPendingFile& file : m_files)
            if (file.target == to)
                return true;
        return false;
    }
    std::vector<tPendingFile> m_files;
};

// Gives -1 both for an id that is not in the list and for one whose new row has not been written
// yet, so a reference to something not imported becomes "none" rather than an id of the other
// file.
int NewId(const std::vector<tIdLink>& map, int oldId)
{
    for (const tIdLink& link : map)
        if (link.m_OldId == oldId)
            return link.m_NewId;
    return -1;
}

// Starts a map with every new id at -1; the import fills in m_NewId as soon as the row is saved.
std::vector<tIdLink> Links(const std::vector<int>& ids)
{
    std::vector<tIdLink> links;
    for (int id : ids)
        links.push_back({id, -1});
    return links;
}

} // namespace

// Defaulted here and not in the header, because destroying or moving the unique_ptr members needs
// the full CProtocol, CField, CAnimal and CVideoFile types, some of which the header only
// declares.
tImportResult::tImportResult() = default;
tImportResult::~tImportResult() = default;
tImportResult::tImportResult(tImportResult&&) noexcept = default;
tImportResult& tImportResult::operator=(tImportResult&&) noexcept = default;

tImportListing ListImportItems(SQLite::Database& source, const wxString& chosenPath, const CExperiment& open)
{
    tImportListing listing;
    // The item is appended with its row id and an empty text, and ReadColumns then fills the name
    // in place through the reference that emplace_back returns.
    const auto list = [&source](const char* sql, std::vector<tImportItem>& items)
    {
        const std::span<const SQLite::Column<tImportItem>> columns = kImportItemColumns;
        SQLite::TablePtr t = source.Query(sql);
        for (bool row = t.MoveFirst(); row; row = t->MoveNext())
            SQLite::ReadColumns(*t, columns, items.emplace_back(tImportItem{t->GetId(), {}}), source);
    };
    list("select Id,Name from Protocols order by Name ASC", listing.protocols);
    list("select Id,Name,Type from Fields WHERE Category=0 order by Name ASC", listing.animalFields);
    list("select Id,Name from Animals order by Name ASC", listing.animals);

    // Built from the chosen path and not from the database's own location: source may be a private
    // copy elsewhere, while the videos lie beside the file the user chose.
    const wxString sideFolder = SideFolderOf(chosenPath);
    const auto columns = VideoColumns();
    const auto file = VideoFileColumns();
    SQLite::TablePtr t = source.Query("select Id, " + SQLite::ColumnNames(columns) + ", " +
                                      SQLite::ColumnNames(file) + " from Videos order by Name ASC");
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        CVideoFile video;
        video.m_Id = t->GetId();
        // A row that cannot be read ends the loop; the videos listed before it stay in the
        // listing.
        if (!SQLite::ReadColumns(*t, columns, video, source) || !SQLite::ReadColumns(*t, file, video, source))
            break;
        if (!(video.m_Status & CVideoFile::kRecorded))
            continue;
        video.ParseFileColumn(open.GetAbsolutePath(video.m_File));
        if (!IsPlainFile(video.GetFilePath(false, false, sideFolder)))
            continue;
        const std::int64_t date = video.m_DateAcq;
        wxString when;
        // A date of zero or below leaves the text empty, and the video is still listed.
        if (date > 0)
        {
            const wxDateTime stamp(static_cast<time_t>(date));
            if (stamp.IsValid())
                when = stamp.Format("%c");
        }
        listing.videos.push_back({video.m_Id, wxString::Format("%s ( %s )", video.GetDisplayName(),
                                                               FormatLang(IDS_RECORDED_ON, when))});
    }
    return listing;
}

void AddTestFieldsOfProtocols(SQLite::Database& db, const wxString& protocolList,
                              std::vector<tIdLink>& fields)
{
    // The list is ours, made of numbers; nothing of the other file goes into the statement.
    SQLite::TablePtr t =
        db.Query("select Id,Name,Type from Fields WHERE Category=1 AND IdProtocol IN " + protocolList);
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        fields.push_back({t->GetId(), -1});
}

CImportSource::~CImportSource()
{
    Discard();
}

// Can be called repeatedly: with the paths cleared, IsReady is false and a second call removes
// nothing. The "-journal" file is the rollback journal SQLite may leave beside a database.
void CImportSource::Discard()
{
    if (!m_strCopy.empty())
    {
        ::unlink(m_strCopy.utf8_str());
        ::unlink((m_strCopy + "-journal").utf8_str());
    }
    m_strCopy.clear();
    m_strChosen.clear();
}

bool CImportSource::Prepare(const wxString& chosen, const wxString& copyPath, const CExperiment& open,
                            wxString& reason, const std::atomic<bool>* cancel)
{
    // Drops the copy of an earlier call first, so a failure further down leaves the object empty
    // instead of holding the previous file.
    Discard();
    if (chosen == open.GetExperimentPath())
    {
        reason = LangString(IDS_PLEASE_SELECT_AN_OTHER_FILE);
        return false;
    }
    // The copy is read from the chosen file and checked before anything opens it.
    tDatabaseCopyError error;
    wxString damage;
    // The copy can succeed and still report damage in the text, so both are tested. The paths are
    // not stored yet, which means Discard would not find the file and it is unlinked by hand.
    if (!CopyDatabaseFile(chosen, copyPath, error, cancel, &damage) || !damage.empty())
    {
        reason = FormatLang(IDS_MSG_FILE_CORRUPTED, chosen);
        if (!damage.empty())
            reason += "\n\n" + damage;
        else if (error.m_Kind != tDatabaseCopyError::Kind::None)
            reason += "\n\n" + DescribeCopyError(error);
        ::unlink(copyPath.utf8_str());
        return false;
    }
    // From here on the object owns the copy, and the failure paths below remove it through
    // Discard.
    m_strCopy = copyPath;
    m_strChosen = chosen;
    SQLite::Database db;
    if (!OpenExperimentDb(db, &m_strCopy, false, true, false))
    {
        reason = FormatLang(IDS_MSG_FILE_CORRUPTED, chosen);
        Discard();
        return false;
    }
    int version = 0;
    {
        // Without a VersionDB row the version stays 0, which sends the file through the upgrade.
        SQLite::TablePtr t = db.Query("select Value from Infos where name='VersionDB'");
        if (t.MoveFirst())
            version = t->GetFirstInt();
    }
    if (version > kExperimentSchemaVersion)
    {
        // Closed before Discard unlinks the file, so that the connection does not outlive the file
        // it has open.
        db.Close();
        reason = FormatLang(IDS_MSG_IMPORT_NEWER_FILE_FMT, chosen);
        Discard();
        return false;
    }
    if (version < kExperimentSchemaVersion)
    {
        // The upgrade reads the chosen experiment's side folder and stored paths; it writes only
        // the copy.
        CExperiment other;
        other.Document().NameOtherFile(chosen);
        if (!UpgradeExperimentDb(db, other, nullptr))
        {
            db.Close();
            reason = FormatLang(IDS_MSG_FILE_CORRUPTED, chosen);
            Discard();
            return false;
        }
    }
    return true;
}

bool ImportExperimentItems(const CImportSource& source, CExperiment& destination,
                           const tImportRequest& request,
                           const std::function<bool(int percent, const wxString& stage)>& progress,
                           tImportResult& result)
{
    result = tImportResult();
    if (!source.IsReady())
    {
        result.strError = LangString(IDS_PLEASE_SELECT_A_VALID_FILE);
        return false;
    }
    SQLite::Database from;
    if (!OpenExperimentDb(from, &source.GetCopyPath(), true, false, false))
    {
        result.strError = FormatLang(IDS_MSG_FILE_CORRUPTED, source.GetChosenPath());
        return false;
    }
    std::vector<tIdLink> protocols = Links(request.protocols);
    std::vector<tIdLink> fields;
    std::vector<tIdLink> choices;
    if (!protocols.empty())
    {
        // Every id leaves a trailing comma that the closing "-1)" completes: protocols 3 and 5
        // give "(3,5,-1)".
        wxString list = "(";
        for (const tIdLink& link : protocols)
            list += wxString::Format("%d,", link.m_OldId);
        AddTestFieldsOfProtocols(from, list + "-1)", fields);
    }
    // Marks where the test fields end in the list. With 2 test fields and 3 ticked animal fields,
    // indexes 0 and 1 were taken along and 2 to 4 were ticked, which decides what counts in
    // nShown.
    const size_t testFields = fields.size();
    for (const tIdLink& link : Links(request.animalFields))
        fields.push_back(link);
    std::vector<tIdLink> animals = Links(request.animals);
    std::vector<tIdLink> videos = Links(request.videos);
    // Must be above zero from here on, as the progress divides by it. An empty request returns
    // false with no error text.
    result.nSelected = static_cast<int>(protocols.size() + fields.size() + animals.size() + videos.size());
    if (result.nSelected == 0)
        return false;

    SQLite::Database to;
    if (!OpenExperimentDb(to, nullptr, false, false, false))
    {
        result.strError = FormatLang(IDS_MSG_FILE_CORRUPTED, destination.GetExperimentPath());
        return false;
    }
    SQLite::Transaction write(to);
    if (!write)
    {
        CommitExperimentWrite(write);
        return false;
    }
    // Declared after the transaction and therefore destroyed before it: on an early exit the
    // temporary copies go first, then the open write.
    CPendingFiles files;
    int handled = 0;
    wxString failure;
    const auto next = [&](const wxString& stage)
    {
        // The percentage counts items already finished: with 4 items the callback sees 0, 25, 50
        // and 75. The cancel flag is set here, and the loops stop before the item is touched.
        if (progress && !progress(100 * handled / result.nSelected, stage))
            result.bCancelled = true;
        ++handled;
        return !result.bCancelled;
    };
    // Taken from the chosen file, since the private copy may lie in another folder than the videos
    // a protocol refers to.
    const wxString sourceFolder = wxFileName(source.GetChosenPath()).GetPathWithSep();
    const wxString destinationFolder = destination.GetFolder();
    // Every statement of an item checked before the next: the first failure ends the import.
    const auto failed = [&](const wxString& what)
    {
        if (to.GetLastError() != SQLITE_OK || from.GetLastError() != SQLITE_OK || !failure.empty())
        {
            if (failure.empty())
                failure = what;
            return true;
        }
        return false;
    };

    for (tIdLink& link : protocols)
    {
        if (!next(LangString(IDS_IMPORTING_PROTOCOLS)))
            break;
        auto protocol = std::make_unique<CProtocol>();
        if (!LoadProtocolRow(from, *protocol, link.m_OldId))
        {
            failure = wxString::Format("protocol %d", link.m_OldId);
            break;
        }
        if (failed(protocol->m_Name))
            break;
        // The id of the other file must not reach the save; SaveProtocol leaves the new one in
        // m_Id, from which the link is completed below.
        protocol->m_Id = -1;
        if (!protocol->m_Filters.empty())
        {
            protocol->m_Filters.clear();
            result.bFiltersDropped = true;
        }
        // The filters were just dropped, so a default filter would point at a row that does not
        // come along.
        for (auto& definition : protocol->m_Results)
            definition->m_DefaultFilter = -1;
        if (protocol->m_FormatRecordNoA != kFourccFMP4 && protocol->m_FormatRecordNoA != kFourccIYUV)
            protocol->m_FormatRecordNoA = kFourccFMP4;
        // The protocol's video, when it lies in the other experiment's folder, comes along to the
        // same place under this one's.
        const CLstZones& zones = protocol->m_Zones;
        // The loaded path is compared with the open experiment's folder without regard to case.
        // With "/b/" as that folder and "/a/" as the other one, "/b/clips/x.avi" gives the
        // relative part "clips/x.avi", and the file is looked for at "/a/clips/x.avi".
        if (!zones.m_bWebcam && !zones.m_Source.empty() && !destinationFolder.empty() &&
            zones.m_Source.Lower().StartsWith(destinationFolder.Lower()))
        {
            const wxString relative = zones.m_Source.Mid(destinationFolder.length());
            const wxString original = sourceFolder + relative;
            // A path that climbs out, a missing original or a file already at the destination
            // means no copy, and the protocol is still imported. Only a copy that was tried and
            // failed ends the import.
            if (StaysInside(relative) && IsPlainFile(original) && !wxFileName::Exists(zones.m_Source) &&
                !files.Add(original, zones.m_Source, failure))
                break;
        }
        SaveProtocol(to, *protocol, false);
        if (failed(protocol->m_Name))
            break;
        link.m_NewId = protocol->m_Id;
        result.protocols.push_back(std::move(protocol));
        ++result.nImported;
        ++result.nShown;
    }

    // Test fields come first in the list, followed by the ticked animal fields. The loop
    // conditions repeat the failure and cancel tests because a break in an earlier loop leaves
    // just that loop.
    for (size_t i = 0; failure.empty() && !result.bCancelled && i < fields.size(); ++i)
    {
        tIdLink& link = fields[i];
        if (!next(LangString(IDS_IMPORTING_FIELDS)))
            break;
        CField field;
        field.m_Id = link.m_OldId;
        if (!LoadField(from, field))
        {
            failure = wxString::Format("field %d", link.m_OldId);
            break;
        }
        auto copy = std::make_unique<CField>(field);
        copy->m_Id = -1;
        // A test field follows its protocol to the new id, and the choices of a zone-choice field
        // carry the same protocol id as the field. This works because the protocols were saved
        // first.
        if (copy->m_Category != kFieldOfAnimals && copy->m_IdProtocol >= 0)
        {
            copy->m_IdProtocol = NewId(protocols, copy->m_IdProtocol);
            if (copy->m_Type == kFieldZoneChoice)
                for (auto& choice : copy->m_Choices)
                    choice->m_IdProtocol = copy->m_IdProtocol;
        }
        // The choices list passed here is handed on to ParseFieldContents for the animals, whose
        // stored values refer to fields and choices by their old ids.
        SaveField(to, destination, *copy, true, &choices);
        if (failed(copy->m_Name))
            break;
        link.m_NewId = copy->m_Id;
        ++result.nImported;
        if (i >= testFields)
            ++result.nShown;
        result.fields.push_back(std::move(copy));
    }

    // The imported fields read the animals' values.
    CFieldArray importedFields;
    // Copies, because the records in result.fields stay there for ApplyImport to move into the
    // experiment.
    for (const auto& field : result.fields)
        importedFields.push_back(std::make_unique<CField>(*field));
    for (size_t i = 0; failure.empty() && !result.bCancelled && i < animals.size(); ++i)
    {
        tIdLink& link = animals[i];
        if (!next(LangString(IDS_IMPORTING_ANIMALS)))
            break;
        CAnimal loaded;
        loaded.m_Id = link.m_OldId;
        wxString values;
        if (!LoadAnimal(from, loaded, values))
        {
            failure = wxString::Format("animal %d", link.m_OldId);
            break;
        }
        auto animal = std::make_unique<CAnimal>();
        animal->CopyFrom(loaded, importedFields);
        animal->m_Id = -1;
        // A default protocol that was not imported becomes -1, and the default arena goes with it,
        // as an arena has no meaning without its protocol.
        animal->m_IdDefaultProtocol = NewId(protocols, loaded.m_IdDefaultProtocol);
        if (animal->m_IdDefaultProtocol == -1)
            animal->m_IdDefaultArena = -1;
        animal->m_Fields.clear();
        // The values are parsed from the stored text with the old-to-new lists of fields and
        // choices, so what is written back refers to the new rows.
        if (!values.empty())
            ParseFieldContents(animal->m_Fields, values, importedFields, &fields, &choices);
        int id = -1;
        const bool written =
            WriteAnimalRow(to, *animal, FormatFieldContents(animal->m_Fields, importedFields),
                           destination.m_DefaultAnimalSize, id);
        if (failed(animal->m_Name) || !written || id < 0)
            break;
        animal->m_Id = id;
        link.m_NewId = id;
        result.animals.push_back(std::move(animal));
        ++result.nImported;
        ++result.nShown;
    }

    const wxString sourceSide = SideFolderOf(source.GetChosenPath());
    for (size_t i = 0; failure.empty() && !result.bCancelled && i < videos.size(); ++i)
    {
        tIdLink& link = videos[i];
        if (!next(LangString(IDS_IMPORTING_VIDEOS)))
            break;
        auto video = std::make_unique<CVideoFile>();
        video->m_Id = link.m_OldId;
        std::vector<std::uint8_t> blob;
        if (!LoadVideo(from, *video, blob))
        {
            failure = wxString::Format("video %d", link.m_OldId);
            break;
        }
        // Worked out while the video still has its old id and against the other side folder;
        // target below is worked out after the new id is set.
        const wxString original = video->GetFilePath(false, false, sourceSide);
        // Neither the video's protocol link nor the tests run on it come along, so both references
        // are cleared before the row is written.
        video->m_IdProtocol = -1;
        video->m_Uses.clear();
        const int id = InsertVideoRows(to, *video, blob);
        if (failed(video->m_Name) || id < 0)
            break;
        video->m_Id = id;
        const wxString target = video->GetFilePath(false, false, destination.GetFilesFolder());
        if (target != original && (!IsPlainFile(original) || !files.Add(original, target, failure)))
        {
            if (failure.empty())
                failure = original;
            break;
        }
        link.m_NewId = id;
        result.videos.push_back(std::move(video));
        ++result.nImported;
        ++result.nShown;
    }

    if (result.bCancelled || !failure.empty())
    {
        write.Rollback();
        if (!failure.empty())
            result.strError = failure;
        // The lambda reads the old result before the assignment replaces it. The counts asked for,
        // the cancel flag and the error text survive; the records are dropped, since their rows
        // were rolled back.
        result = [&]
        {
            tImportResult none;
            none.nSelected = result.nSelected;
            none.bCancelled = result.bCancelled;
            none.strError = result.strError;
            return none;
        }();
        return false;
    }
    if (!CommitExperimentWrite(write))
    {
        tImportResult none;
        none.nSelected = result.nSelected;
        result = std::move(none);
        return false;
    }
    // Renamed after the commit only: done earlier, a failed commit would leave files under final
    // names with no row for them.
    result.files = files.PutInPlace();
    return result.nImported == result.nSelected;
}

void ApplyImport(CExperiment& destination, tImportResult& result)
{
    // Videos alone do not make existing results out of date, so they are left out of this test.
    if (!result.protocols.empty() || !result.fields.empty() || !result.animals.empty())
        destination.SetResultsOutOfDate();
    for (const auto& protocol : result.protocols)
    {
        destination.Protocols().Put(*protocol);
        destination.CurrentTest().FollowProtocol(*protocol);
    }
    for (auto& field : result.fields)
        destination.Fields().Add(std::move(field));
    for (auto& animal : result.animals)
        destination.Animals().Add(std::move(animal));
    for (auto& video : result.videos)
    {
        // Read in its own statement, because the order in which a call's arguments are evaluated
        // is not fixed and the pointer is moved in the same call.
        const int id = video->m_Id;
        destination.Videos().Put(id, std::move(video));
    }
    for (const wxString& file : result.files)
        destination.Document().AddSessionFile(file);
    // Leaves the result empty, so a second call adds nothing. A caller that wants the counts or
    // bFiltersDropped has to read them before this function runs.
    result = tImportResult();
}
