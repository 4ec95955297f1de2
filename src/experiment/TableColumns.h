#pragma once

// The stored tables described once for their readers and writers (see db/RowColumns.h). The id
// and the owner's id stay outside the lists: readers and writers key rows by them differently.

#include "db/RowColumns.h"

#include <span>

class CFilter;
class CInfosTest;
class CVideoFile;

// Name, Type (0 to 2, another number reads as 1), List, Formule and Logic of Filters.
std::span<const SQLite::Column<CFilter>> FilterColumns();

// Name, Notes, IdProtocol, Status, DateAcq, NbFrames, Duration, Width and Height of Videos. File
// (stored relative or not, by the reader's choice), Infos (not rewritten by an update) and
// ListePoints (a blob) stay with their readers and writers.
std::span<const SQLite::Column<CVideoFile>> VideoColumns();

// The summary measures of a test's last analysis in Tests: Duration, Distance, AverageSpeed,
// MaxSpeed, MaxRawSpeed, AverageAccel, MaxAccel and Inactive.
std::span<const SQLite::Column<CInfosTest>> TestMeasureColumns();
