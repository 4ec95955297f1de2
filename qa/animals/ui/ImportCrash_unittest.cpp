// An import killed at any moment leaves either none of the file's animals or all of them, in the
// experiment file and in the working copy that the next opening recovers. The importing process
// is this test program itself, started again through exec.

#include "animals/ui/AnimalImport.h"

#include "experiment/Experiment.h"
#include "testlib/ChildProcess.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace
{

constexpr const char* kPathVar = "MORVENA_IMPORT_CRASH_PATH";
constexpr const char* kListVar = "MORVENA_IMPORT_CRASH_LIST";
constexpr const char* kFdVar = "MORVENA_IMPORT_CRASH_FD";
constexpr char kImporting = 'I';
constexpr int kRows = 5000;

int CountAnimals(const wxString& path)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from Animals", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

} // namespace

// Run only as the child of ImportCrash: opens, tells the parent, imports.
TEST(ImportCrashChild, DISABLED_OpenImport)
{
    const char* path = std::getenv(kPathVar);
    const char* list = std::getenv(kListVar);
    const char* fdText = std::getenv(kFdVar);
    ASSERT_TRUE(path && list && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));
    testlib::UiRecorder ui;
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(wxString::FromUTF8(path), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    CAnimalImport import(experiment, [](const wxString&, int) {});
    ASSERT_EQ(1, ::write(fd, &kImporting, 1));
    import.Run(wxString::FromUTF8(list), false);
    ::_exit(import.m_nCreated == kRows ? 0 : 1);
}

TEST(ImportCrash, AKilledImportLeavesNoneOrAllOfTheFile)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file("import.mvdb");
    ASSERT_TRUE(testlib::ExecuteSql(file.Path(), {"insert into Protocols(Id, Name) values (1, 'Maze')",
                                                  "insert into Animals(Id, Name) values (1, 'A1')"}));
    const auto list = file.Dir().File("animals.txt");
    {
        std::ofstream out(list);
        out << "Name;Notes\n";
        for (int i = 0; i < kRows; ++i)
            out << "Mouse " << i << ";row " << i << "\n";
    }
    const wxString workingCopy = LocalWorkingCopyPath(file.Path());

    auto run = [&](long killAfterUs)
    {
        return testlib::RunChild("ImportCrashChild.DISABLED_OpenImport",
                                 {{kPathVar, file.Path().utf8_string()}, {kListVar, list.string()}}, kFdVar,
                                 kImporting, killAfterUs);
    };

    // A whole import, not saved: the working copy holds it, the file does not.
    const testlib::tChildRun whole = run(-1);
    ASSERT_TRUE(whole.started && whole.succeeded);
    const long importUs = whole.elapsedUs;
    ASSERT_EQ(1, CountAnimals(file.Path()));
    ASSERT_EQ(1 + kRows, CountAnimals(workingCopy));
    ASSERT_TRUE(wxRemoveFile(workingCopy));

    std::mt19937 random(20261228);
    std::uniform_int_distribution<long> delay(0, importUs + importUs / 4);
    int none = 0, all = 0;
    for (int round = 0; round < 30; ++round)
    {
        const long after = delay(random);
        SCOPED_TRACE(testing::Message() << "round " << round << ", killed after " << after << " us");
        const testlib::tChildRun killed = run(after);
        ASSERT_TRUE(killed.started && (killed.killed || killed.succeeded));
        EXPECT_EQ(1, CountAnimals(file.Path())) << "nothing was saved";
        // The next opening offers the left copy; taking it shows none or all of the file.
        CExperiment experiment;
        ui.Clear();
        if (wxFileName::FileExists(workingCopy))
            ui.QueueAnswer(IDYES);
        ASSERT_TRUE(experiment.Open(file.Path(), false));
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        const std::size_t animals = experiment.Animals().size();
        EXPECT_TRUE(animals == 1 || animals == 1 + kRows) << animals;
        (animals == 1 ? none : all)++;
        experiment.Document().SetModifiedFlag(false);
        ASSERT_TRUE(experiment.Close(true));
        wxRemoveFile(workingCopy);
    }
    std::printf("import of %d rows in %.1f ms; kills: %d left none, %d all\n", kRows, importUs / 1000.0, none,
                all);
}
