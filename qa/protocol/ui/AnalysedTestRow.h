#pragma once
// A test of the protocol marked analysed in the open experiment's file, which locks some of the
// protocol's settings.
#include "experiment/ExperimentDb.h"

#include <gtest/gtest.h>

inline void MarkAnalysedTest(int idProtocol)
{
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    SQLite::Transaction write(db);
    ASSERT_EQ(0, db.Execute("insert into Tests(Id, Title, IdProtocol, DateAnalyse) values (7, 't', ?, 5)",
                            {idProtocol}));
    ASSERT_TRUE(CommitExperimentWrite(write));
}
