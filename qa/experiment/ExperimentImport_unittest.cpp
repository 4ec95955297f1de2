// Import from another experiment file: what comes along with a ticked item, the ids it takes,
// the other file only read, refused files, and an import that is all or nothing.
#include "animals/Animal.h"
#include "experiment/ExperimentImport.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"
#include "testlib/OldExperiment.h"

#include "LangIds.h"
#include "ModelFixture.h"

#include <wx/filename.h>

#include <filesystem>
#include <fstream>

namespace
{

// A missing file reads as an empty string, so a comparison with expected content fails instead of
// throwing.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are made on the way, since other_files does not exist until the first write. An
// existing file is replaced.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The open experiment holds protocol 1 "Open field" with zones 1 and 2, field 1 and animal 1; the
// other file holds a protocol of the same name and zone ids, with two filters and the DIVX codec,
// a protocol in IYUV, an animal field with two choices, test fields of protocol 1, of every
// protocol and of protocol 2, an animal whose values use the field, and a recorded video kept in
// its side folder.
class ExperimentImport : public ModelFixture
{
protected:
    void SetUp() override
    {
        // The rows go straight into the file while it is closed; Open() at the end of the set-up
        // then loads them.
        RunSql(m_file.Path(),
               {"insert into Protocols(Id, Name, Width, Height) values (1, 'Open field', 320, 240)",
                "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                "(1, 1, 'arena', 1, 2, '10;10;310;230'), (2, 1, 'centre', 0, 2, '100;80;220;160')",
                "insert into Fields(Id, Name, Category, Type, IdProtocol) values (1, 'Sex', 0, 0, -1)",
                "insert into Animals(Id, Name) values (1, 'M1')"});
        // An animal's values read field;type;value, with a bar after each: A1 has choice 101 in
        // field 10 (type 2) and 23.5 in field 14 (type 1). The middle number of DefaultArena is a
        // protocol id. Zone ids repeat between protocols, so a zone is known by its id and
        // protocol together.
        RunSql(
            m_other.Path(),
            {"insert into Protocols(Id, Name, Width, Height, FormatRecordNoA) values "
             "(1, 'Open field', 640, 480, 1482049860), (2, 'Y maze', 640, 480, 1448433993)",
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '0;0;640;480'), (2, 1, 'corner', 0, 2, '0;0;100;100'), "
             "(1, 2, 'arm', 1, 2, '0;0;640;480')",
             "insert into Filters(Id, Name, IdProtocol) values (8, 'Males', 1), (9, 'Females', 1)",
             "insert into Fields(Id, Name, Category, Type, IdProtocol) values "
             "(10, 'Strain', 0, 2, -1), (11, 'Trial', 1, 0, 1), (12, 'Room', 1, 0, -1), "
             "(13, 'Arm', 1, 0, 2), (14, 'Weight', 0, 1, -1)",
             "insert into Choices(Id, IdField, Name, Ordre) values (100, 10, 'C57', 0), (101, 10, 'BALB', 1)",
             "insert into Animals(Id, Name, Fields, DefaultArena) values "
             "(5, 'A1', '10;2;101|14;1;23.500000|', '0,1,-1'), (6, 'A2', '', '0,2,-1')",
             "insert into Videos(Id, Name, File, Status, DateAcq, NbFrames, Duration) values "
             "(7, 'day 1', '', 3, 1700000000, 30, 1000), (8, 'outside', '/nowhere/x.avi', 0, 0, 30, 1000)"});
        {
            // A result whose default filter is one of the filters left behind.
            CResultProperties distances;
            // The distance walked in a zone.
            distances.m_Type = 3;
            distances.m_DefaultFilter = 8;
            SQLite::Database db;
            ASSERT_EQ(SQLITE_OK, db.Open(m_other.Path()));
            ASSERT_EQ(
                SQLITE_OK,
                db.Execute("insert into Results (Id, Name, Config, IdProtocol) values (4, 'Distances', ?, 1)",
                           {distances.ToText()}));
        }
        // Row 7 has an empty File: a recorded video is found by its id, as Video_7.mvf in the
        // folder named after the experiment file.
        m_otherVideo = m_other.Dir().Path() / "other_files" / "Video_7.mvf";
        WriteBytes(m_otherVideo, std::string(5000, 'v'));
        Open();
        // Taken last, once the other file is complete, so a later difference can come from the
        // import alone.
        m_before = ReadBytes(m_other.Path().utf8_string());
    }

    // Prepares the other file, checks what it lists, and imports what is asked.
    bool Import(const tImportRequest& request, tImportResult& result,
                const std::function<bool(int, const wxString&)>& progress = {})
    {
        wxString reason;
        // The ASSERT macros return without a value and cannot be used in a function returning
        // bool. After a failed Prepare the import is therefore still tried, and the test reports
        // both.
        EXPECT_TRUE(m_source.Prepare(m_other.Path(), m_copy.FileW("copy.mvdb"), m_experiment, reason))
            << reason;
        return ImportExperimentItems(m_source, m_experiment, request, progress, result);
    }
    // Reads the database rather than the objects in memory, so rows left by a half-finished import
    // show up even if the model never learned of them.
    std::vector<wxString> Everything() const
    {
        std::vector<wxString> rows;
        for (const char* sql :
             {"select Id, Name from Protocols order by Id", "select Id, Name from Fields order by Id",
              "select Id, Name, Fields from Animals order by Id", "select Id, Name from Videos order by Id",
              "select Id, IdProtocol from Zones"})
            for (const wxString& row : Query(sql))
                rows.push_back(row);
        return rows;
    }
    std::filesystem::path SideFolder() const { return m_file.Dir().Path() / "mice_files"; }

    testlib::TempExperiment m_other{"other.mvdb"};
    testlib::TempDir m_copy;
    // Declared after m_copy, so the source is destroyed before the folder that its copy lies in.
    CImportSource m_source;
    std::filesystem::path m_otherVideo;
    std::string m_before;
};

TEST_F(ExperimentImport, TheListingShowsWhatCanComeByName)
{
    wxString reason;
    ASSERT_TRUE(m_source.Prepare(m_other.Path(), m_copy.FileW("copy.mvdb"), m_experiment, reason)) << reason;
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(m_source.GetCopyPath()));
    // Rows come from the copy, but the original path is passed as well: the recorded videos lie
    // beside the original, not beside the copy.
    const tImportListing listing = ListImportItems(db, m_other.Path(), m_experiment);
    const auto texts = [](const std::vector<tImportItem>& items)
    {
        std::vector<wxString> out;
        for (const tImportItem& item : items)
            out.push_back(wxString::Format("%d %s", item.nId, item.strText));
        return out;
    };
    EXPECT_EQ((std::vector<wxString>{"1 Open field", "2 Y maze"}), texts(listing.protocols));
    // Fields of category 0 are offered here. Trial, Room and Arm have category 1 and are left out,
    // as they come along with a protocol.
    EXPECT_EQ((std::vector<wxString>{"10 Strain", "14 Weight"}), texts(listing.animalFields));
    EXPECT_EQ((std::vector<wxString>{"5 A1", "6 A2"}), texts(listing.animals));
    // The video not recorded by the program is left out; the other's date is in its text.
    ASSERT_EQ(1u, listing.videos.size());
    EXPECT_EQ(7, listing.videos[0].nId);
    // Just the start is compared, which keeps the test free of the date's exact format.
    EXPECT_TRUE(listing.videos[0].strText.StartsWith("day 1 ( ")) << listing.videos[0].strText;

    // A recorded video whose file is gone is not offered.
    std::filesystem::remove(m_otherVideo);
    // The same database gives a different list, because the presence of the file is checked anew
    // at each listing.
    EXPECT_TRUE(ListImportItems(db, m_other.Path(), m_experiment).videos.empty());
}

TEST_F(ExperimentImport, ATickedItemBringsWhatItRefersToUnderNewIds)
{
    tImportResult result;
    // The four lists are protocols, animal fields, animals and videos, in that order.
    ASSERT_TRUE(Import({{1}, {10}, {5}, {7}}, result)) << result.strError;
    // Protocol 1 brings its test field and the field of every protocol, not protocol 2's.
    EXPECT_EQ(6, result.nSelected);
    EXPECT_EQ(6, result.nImported);
    EXPECT_EQ(4, result.nShown);
    EXPECT_TRUE(result.bFiltersDropped);
    // The import has already written the rows; this call brings the result into the open
    // experiment, whose protocols and videos are checked below.
    ApplyImport(m_experiment, result);

    // A name in use is taken again beside the other; the zones keep their ids under the new row.
    EXPECT_EQ((std::vector<wxString>{"1|Open field", "2|Open field"}),
              Query("select Id, Name from Protocols order by Id"));
    // Zones 1 and 2 now exist under both protocols. Renumbering them would break what refers to a
    // zone by its id.
    EXPECT_EQ((std::vector<wxString>{"1|1", "2|1", "1|2", "2|2"}),
              Query("select Id, IdProtocol from Zones order by IdProtocol, Id"));
    EXPECT_EQ((std::vector<wxString>{"877677894"}), Query("select FormatRecordNoA from Protocols where Id=2"))
        << "DIVX arrives as FMP4";
    EXPECT_TRUE(Query("select Id from Filters").empty());
    ASSERT_EQ(2u, m_experiment.Protocols().size());
    const CProtocol& imported = *m_experiment.Protocols()[1];
    ASSERT_EQ(1u, imported.m_Results.size());
    // The result pointed at filter 8, which was not brought along, so the reference is reset
    // rather than left pointing at nothing.
    EXPECT_EQ(-1, imported.m_Results[0]->m_DefaultFilter);

    // New ids follow on from the existing field 1: the protocol's fields take 2 and 3, the ticked
    // animal field 4. Trial moves from protocol 1 to its new id 2, while -1, meaning every
    // protocol, stays.
    EXPECT_EQ((std::vector<wxString>{"1|Sex|-1", "2|Trial|2", "3|Room|-1", "4|Strain|-1"}),
              Query("select Id, Name, IdProtocol from Fields order by Id"));
    const std::vector<wxString> choices = Query("select Id, IdField, Name from Choices order by Id");
    ASSERT_EQ(2u, choices.size());
    // The second choice was 101 in the other file. Its new id is read back instead of assumed, so
    // the value 10;2;101 has to arrive as 4;2 and this id.
    const wxString balb = choices[1].BeforeFirst('|');
    // The animal's value of a field not imported is dropped; its choice takes the new id.
    EXPECT_EQ((std::vector<wxString>{"1|M1|", "2|A1|4;2;" + balb + "|"}),
              Query("select Id, Name, Fields from Animals order by Id"));
    // The protocol number went from 1 to 2. Left at 1 it would point at the open experiment's own
    // "Open field".
    EXPECT_EQ((std::vector<wxString>{"0,2,-1"}), Query("select DefaultArena from Animals where Id=2"));

    const std::vector<wxString> videos = Query("select Id, Name, IdProtocol from Videos");
    ASSERT_EQ(1u, videos.size());
    const int video = wxAtoi(videos[0].BeforeFirst('|'));
    EXPECT_EQ(wxString::Format("%d|day 1|-1", video), videos[0]);
    // The file is renamed after the new id, as that is how a recorded video with no stored path is
    // found.
    const std::filesystem::path copied = SideFolder() / wxString::Format("Video_%d.mvf", video).utf8_string();
    EXPECT_EQ(std::string(5000, 'v'), ReadBytes(copied));
    EXPECT_EQ(1u, m_experiment.Videos().count(video));
    EXPECT_EQ(m_before, ReadBytes(m_other.Path().utf8_string())) << "the other file is only read";
}

TEST_F(ExperimentImport, ACancelOrAFailureLeavesTheOpenExperimentAsItWas)
{
    const std::vector<wxString> before = Everything();
    struct Case
    {
        const char* name;
        // The number of the progress call that answers false. Calls count from 1, so -1 never
        // matches and the import runs until it fails by itself.
        int cancelAt;
        bool removeVideo;
    };
    // The order matters: the second case removes the other file's video for good. It also runs
    // against the same experiment, so it depends on the cancelled import having left nothing.
    for (const Case& c : {Case{"cancel part-way", 5, false}, Case{"the video's file is gone", -1, true}})
    {
        SCOPED_TRACE(c.name);
        // The listing would no longer offer this video, but id 7 is requested all the same, so the
        // import has to notice the missing file itself.
        if (c.removeVideo)
            std::filesystem::remove(m_otherVideo);
        int calls = 0;
        tImportResult result;
        EXPECT_FALSE(Import({{1, 2}, {10}, {5, 6}, {7}}, result,
                            [&](int, const wxString&) { return ++calls != c.cancelAt; }));
        EXPECT_EQ(c.cancelAt > 0, result.bCancelled);
        EXPECT_EQ(0, result.nImported);
        // A cancel is not an error: it sets bCancelled and leaves the error text empty, while the
        // missing file does the opposite.
        EXPECT_EQ(c.removeVideo, !result.strError.empty());
        EXPECT_EQ(before, Everything());
        // The side folder may be absent or present but empty; both mean that no copied video
        // remains.
        EXPECT_FALSE(std::filesystem::exists(SideFolder()) && !std::filesystem::is_empty(SideFolder()))
            << "no copied file is left";
        EXPECT_EQ(1u, m_experiment.Protocols().size());
    }
}

TEST_F(ExperimentImport, AFileThatAnOpeningRefusesIsRefusedAndNothingIsKept)
{
    testlib::TempDir dir;
    const std::filesystem::path damaged = dir.Path() / "damaged.mvdb";
    {
        std::string bytes = ReadBytes(m_other.Path().utf8_string());
        // The first 4096 bytes, with SQLite's header, stay intact, so the file still looks like a
        // database from its start. An XOR with a non-zero value changes each byte it touches.
        for (std::size_t i = 4096; i < bytes.size(); i += 7)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        WriteBytes(damaged, bytes);
    }
    const std::filesystem::path foreign = dir.Path() / "foreign.mvdb";
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(wxString::FromUTF8(foreign.string())));
        // A valid SQLite file without the experiment's tables, so opening it as a database
        // succeeds and the refusal has to come from its content.
        db.Execute("create table Notes(Text text)");
    }
    const std::filesystem::path text = dir.Path() / "text.mvdb";
    WriteBytes(text, "not a database at all");
    testlib::TempExperiment newer("newer.mvdb");
    // One above 24, the version that an upgrade ends at in the next test.
    RunSql(newer.Path(), {"update Infos set Value='25' where Name='VersionDB'"});
    struct Case
    {
        const char* name;
        wxString path;
    };
    const Case cases[] = {{"damaged", wxString::FromUTF8(damaged.string())},
                          {"another program's database", wxString::FromUTF8(foreign.string())},
                          {"not a database", wxString::FromUTF8(text.string())},
                          {"newer", newer.Path()},
                          {"the open experiment", m_file.Path()},
                          {"missing", wxString::FromUTF8((dir.Path() / "none.mvdb").string())}};
    for (const Case& c : cases)
    {
        wxString reason;
        // All cases share this path and the same source, so a copy or a ready state left by one
        // case would make the next one fail.
        const wxString copy = m_copy.FileW("copy.mvdb");
        EXPECT_FALSE(m_source.Prepare(c.path, copy, m_experiment, reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_FALSE(m_source.IsReady()) << c.name;
        EXPECT_FALSE(wxFileName::FileExists(copy)) << c.name;
    }
}

TEST_F(ExperimentImport, AnOlderFileIsUpgradedOnTheCopyOnly)
{
    testlib::TempDir dir;
    const wxString old = wxString::FromUTF8((dir.Path() / "old.mvdb").string());
    {
        // The scope ends the connection before the bytes are read for comparison.
        SQLite::Database db;
        testlib::MakeOldExperimentFile(db, old, 20);
        db.Execute("insert into Protocols(Id, Name, Width, Height) values (3, 'Old maze', 320, 240)");
    }
    const std::string bytes = ReadBytes(old.utf8_string());
    wxString reason;
    ASSERT_TRUE(m_source.Prepare(old, m_copy.FileW("copy.mvdb"), m_experiment, reason)) << reason;
    EXPECT_EQ(bytes, ReadBytes(old.utf8_string()));
    // The copy has gone from version 20 to 24, while the original kept its bytes.
    EXPECT_EQ((std::vector<wxString>{"24"}),
              Rows(m_source.GetCopyPath(), "select Value from Infos where Name='VersionDB'"));
    tImportResult result;
    // Empty lists and an empty progress function are accepted. Without ApplyImport the new
    // protocol is already in the database, which is all that the query below needs.
    ASSERT_TRUE(ImportExperimentItems(m_source, m_experiment, {{3}, {}, {}, {}}, {}, result))
        << result.strError;
    EXPECT_EQ((std::vector<wxString>{"Open field", "Old maze"}),
              Query("select Name from Protocols order by Id"));
}

} // namespace
