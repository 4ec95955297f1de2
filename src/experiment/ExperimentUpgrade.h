#pragma once

// Brings an experiment file of an older schema to the current one, in one transaction on the
// file the experiment object opened (its working copy when there is one).

#include <wx/string.h>

class CExperiment;

namespace SQLite
{
class Database;
}

// What the upgrade shows while it converts tests one by one. The dialog is opened at the first
// call and closed by Close; every call comes from the thread that runs the upgrade.
class CUpgradeProgress
{
public:
    virtual ~CUpgradeProgress() = default;
    virtual void SetRange(int count) = 0;
    virtual void Step() = 0;
    // Switches the bar to marquee mode when asked and shows the text.
    virtual void SetText(const wxString& text, bool marquee) = 0;
    // Lets the window system breathe between tests.
    virtual void Pump() = 0;
    virtual void Close() = 0;
};

// True when the file may be loaded: it was current, or every step was committed. False when it
// is newer (text 678 shown), when no transaction could begin, or when a step failed (text 239
// shown with SQLite's message, nothing committed). experiment gives the side folder, the stored
// paths and the smoothing; it receives the version the file had. progress may be null.
bool UpgradeExperimentDb(SQLite::Database& db, CExperiment& experiment, CUpgradeProgress* progress);

// The conversion steps, each inside the caller's transaction; errors stay in db's last error.
void UpgradePointTablesToBlobs(SQLite::Database& db, int idTest);
void UpgradeDiagramIds(SQLite::Database& db);
// The diagram text with its actions renumbered after the largest event id; other items kept.
wxString RenumberDiagramActions(const wxString& diagram);
void RebuildTestsTable(SQLite::Database& db, const CExperiment& experiment, CUpgradeProgress* progress);
void UpgradeVideosFromTests(SQLite::Database& db, const CExperiment& experiment);
