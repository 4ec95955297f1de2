#pragma once

// Import from another experiment file: its protocols (with their zones and result definitions,
// without filters), animal fields, the test fields of the imported protocols, animals and
// recorded videos with their files. The other file is outside input: it is only ever read, and
// what is read comes from a private copy that passed the checks of an opening.

#include "animals/Field.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CAnimal;
class CExperiment;
class CProtocol;
class CVideoFile;

namespace SQLite
{
class Database;
}

// One importable row of the other file: its id there and the text the list shows.
struct tImportItem
{
    int nId = -1;
    wxString strText;
};

struct tImportListing
{
    std::vector<tImportItem> protocols;
    std::vector<tImportItem> animalFields;
    std::vector<tImportItem> animals;
    // Recorded by the program, with a file that is there.
    std::vector<tImportItem> videos;
};

// What the other file offers, by name. chosenPath: the file the user chose, whose side folder
// holds its videos; open: the open experiment, against whose folder a "..\" path is resolved.
tImportListing ListImportItems(SQLite::Database& source, const wxString& chosenPath, const CExperiment& open);

// Appends (id, -1) for each test field whose protocol is in protocolList ("(3,5,-1)"). Nothing
// on a failed query.
void AddTestFieldsOfProtocols(SQLite::Database& db, const wxString& protocolList,
                              std::vector<tIdLink>& fields);

// The chosen file, checked as an opening checks a file and brought to the current schema on a
// private copy; the chosen file itself is never opened for writing. The copy goes with the
// object.
class CImportSource
{
public:
    CImportSource() = default;
    ~CImportSource();
    CImportSource(const CImportSource&) = delete;
    CImportSource& operator=(const CImportSource&) = delete;

    // False with the reason for the user, nothing kept. copyPath: where the private copy goes.
    bool Prepare(const wxString& chosen, const wxString& copyPath, const CExperiment& open, wxString& reason,
                 const std::atomic<bool>* cancel = nullptr);
    void Discard();
    bool IsReady() const { return !m_strCopy.empty(); }
    const wxString& GetChosenPath() const { return m_strChosen; }
    const wxString& GetCopyPath() const { return m_strCopy; }

private:
    wxString m_strChosen;
    wxString m_strCopy;
};

// The ids ticked in the listing.
struct tImportRequest
{
    std::vector<int> protocols;
    std::vector<int> animalFields;
    std::vector<int> animals;
    std::vector<int> videos;
};

// What one import made, to be put into the open experiment once the file holds it.
struct tImportResult
{
    // Rows asked for, test fields taken along included.
    int nSelected = 0;
    int nImported = 0;
    // What the user ticked, without the test fields taken along.
    int nShown = 0;
    bool bFiltersDropped = false;
    bool bCancelled = false;
    // Why nothing was imported, for the user.
    wxString strError;
    std::vector<std::unique_ptr<CProtocol>> protocols;
    std::vector<std::unique_ptr<CField>> fields;
    std::vector<std::unique_ptr<CAnimal>> animals;
    std::vector<std::unique_ptr<CVideoFile>> videos;
    // Files put in place for the new rows; they go when the changes are discarded.
    std::vector<wxString> files;

    tImportResult();
    ~tImportResult();
    tImportResult(tImportResult&&) noexcept;
    tImportResult& operator=(tImportResult&&) noexcept;
};

// Writes every requested item and what it refers to as new rows of the open experiment's working
// file, in one transaction: all of them, or none (a failure, a cancel or a kill leaves the file as
// it was). progress(percent, stage text) false cancels. Any thread; the experiment's records
// are not touched (ApplyImport does that).
bool ImportExperimentItems(const CImportSource& source, CExperiment& destination,
                           const tImportRequest& request,
                           const std::function<bool(int percent, const wxString& stage)>& progress,
                           tImportResult& result);

// Puts the imported records into the open experiment (user-interface thread), after a successful
// ImportExperimentItems.
void ApplyImport(CExperiment& destination, tImportResult& result);
