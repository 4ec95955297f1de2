#pragma once

// The reference image a test's detection needs before it runs, made anew from its source every
// time: the image library's row, or the recipe replayed on the test's video. Any thread (the batch
// workers call it): it opens its own database and engine and shows nothing.

class CInfosTestContext;
class CParamsDetection;
class CTestRecord;
namespace SQLite
{
class Database;
}

// True when params hold what their mode needs (modes 1 to 3 need nothing; mode 0's automatic set-up
// makes its image from the test's video). False, with the images empty, when the row is missing,
// the video is missing or unreadable, the recipe fails or the set-up finds no floor; a null test
// changes nothing.
// db, when given, is read instead of a connection of its own; its last error then tells a busy file.
bool PrepareReferenceImage(CParamsDetection& params, const CTestRecord* test,
                           const CInfosTestContext& experiment, SQLite::Database* db = nullptr);
