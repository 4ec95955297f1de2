#pragma once

// Single rows of Videos and MovableZones: storing a video record with the tests it links kept in
// step, reading the saved positions of a movable zone, and copying a video row from one
// experiment file to another. Each takes a database the caller opened; caller's thread (the
// user-interface thread for SaveVideo, which changes the experiment's model after its commit).

#include "db/SQLite.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class CExperiment;
class CFrameTimeTable;
class CInfosTest;
class CVideoFile;

// One saved position of a movable zone (a row of MovableZones).
struct tMemoPosObjMovable
{
    int m_Id = -1;
    wxString m_Name;
    int m_X = 0;
    int m_Y = 0;
    int m_AdjustedX = 0;
    int m_AdjustedY = 0;
    int m_AdjustedAngle = 0;
};

// Inserts or updates the video's row and gives the tests it links this video in the Source column.
// A test whose video changes (linked while the file gives it another video, or given this video
// while the record no longer links it) loses its analysis, track, behaviours and behaviour
// results. times: the full frame-time form for a new row; none writes the short form (or nothing
// for 0 frames). After the commit a new video takes its row id and the model follows the rows;
// a failed write leaves record and model as they were. beforeCommit, when given, runs with the
// row's id once every statement succeeded; false from it rolls the whole write back.
bool SaveVideo(SQLite::Database& db, CExperiment& experiment, CVideoFile& video, const CFrameTimeTable* times,
               const std::function<bool(int id)>& beforeCommit = {});

// The protocol zone's saved positions in name order; positions is emptied first in every case.
// True when the read left no error.
bool LoadMovableZones(SQLite::Database& db, int idProtocol, int idZone,
                      std::vector<tMemoPosObjMovable>& positions);
// A new saved position of the protocol zone (its id is not read), and the deletion of one, inside
// the caller's write transaction; the SQLite code.
int InsertMovableZone(SQLite::Database& db, int idProtocol, int idZone, const tMemoPosObjMovable& position);
int DeleteMovableZone(SQLite::Database& db, int idPosition);

// The row of video.m_Id with its File text as stored, and its ListePoints bytes (empty when NULL).
// True when the row was found without a database error.
bool LoadVideo(SQLite::Database& db, CVideoFile& video, std::vector<std::uint8_t>& blob);
// A new row from a record read by LoadVideo: the File text as held and the blob as it is. The
// record takes the new id after the commit.
bool InsertVideo(SQLite::Database& db, CVideoFile& video, const std::vector<std::uint8_t>& blob);
// The same rows inside the caller's write transaction: the new id, -1 when a statement failed.
int InsertVideoRows(SQLite::Database& db, const CVideoFile& video, const std::vector<std::uint8_t>& blob);

// For the debugging dialog that adds a video with a chosen id; false at once unless the debug
// picture menu is on. The row takes the record's own id.
bool InsertVideoRow(SQLite::Database& db, CExperiment& experiment, CVideoFile& video,
                    const CFrameTimeTable* times, bool debugPictMenu);
// The first test of the video into test (the fields the dialog shows); true when one was read.
bool LoadTestsBySource(SQLite::Database& db, int idVideo, CInfosTest& test, bool debugPictMenu);

// The stored frame times of a video; an empty table for a missing, short-form or damaged blob.
// True when the read left no error.
bool LoadVideoFrameTimes(SQLite::Database& db, int idVideo, CFrameTimeTable& times);

// The ListePoints blob written for a new row: the full form of a non-empty table, the short form
// without a table when there are frames, else nothing.
std::vector<std::uint8_t> BuildFrameTimesBlob(const CVideoFile& video, const CFrameTimeTable* times);
