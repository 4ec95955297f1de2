/*
 * Binds the record repositories, the document, the current test and the current video into one
 * experiment model. Emptying is split between Reset, for records and settings, and ClearState, for
 * flags and display options; the constructor, the destructor and ClearModel run both. Loading
 * reads the records before the grouping and sort order that refer to them. Lookups go straight to
 * the repositories, while the current test and video are copies of their own that have to be kept
 * in step with the lists.
 */
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/Helpers.h"
#include "experiment/SettingsRows.h"
#include "experiment/UnitSettings.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <sqlite3.h>

#include <wx/datetime.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

CExperiment::CExperiment()
{
    SetAnimalSizeRange(m_DefaultAnimalSize, 10, 70);
    m_DefaultAnimalSize.m_Flag = 1;
    Reset();
    ClearState();
}

CExperiment::~CExperiment()
{
    // Detached first: the registered host and units pointers lead into this object and would
    // dangle once it is gone.
    AttachToFile(false);
    Reset();
    ClearState();
}

void CExperiment::Reset()
{
    m_Smoothing = {2, 3, 1};
    m_Units = tUnitSettings{};
    m_nResultsOutOfDate = 1;
    m_Fields.Clear();
    m_Animals.Clear();
    m_Protocols.Clear();
    DeleteFavorites(m_Favorites);
    m_Tests.Clear();
    m_Videos.Clear();
    m_strGroupBy.clear();
    FreeProtocolIntLists(m_GroupByLists);
    m_nOrderField = -1;
    m_CurrentTest.Reset();
    m_Document.ForgetFiles();
}

void CExperiment::ClearState()
{
    m_Document.ClearFlags();
    m_bRefreshResultAuto = true;
    m_ReportsFont = {true, true, true};
    ResetDisplayOptions();
    m_nVideoPanelExpanded = 1;
}

void CExperiment::ClearModel(bool closing)
{
    Reset();
    ClearState();
    // Reset empties the current test but not the current video, which goes only on closing.
    if (closing)
        m_CurrentVideo.Reset(0);
}

void CExperiment::AttachToFile(bool attach)
{
    if (attach)
    {
        if (GetExperimentFileHost() != this)
            SetExperimentFileHost(this);
        AppCore().m_Settings.m_pExperimentUnits = &m_Units;
        return;
    }
    // Each registration is withdrawn only if it is still this object's, so one that has since
    // replaced it stays in place.
    if (GetExperimentFileHost() == this)
        SetExperimentFileHost(nullptr);
    if (AppCore().m_Settings.m_pExperimentUnits == &m_Units)
        AppCore().m_Settings.m_pExperimentUnits = nullptr;
}

void CExperiment::SaveDisplayOptions()
{
    const std::array<wxString, 3> names = {"DisplayOptions", "DisplayOptions-2", "DisplayOptions-3"};
    const std::array<wxString, 3> records = {FormatDisplayOptions(m_DisplayOptions, m_Protocols),
                                             FormatDisplayOptions2(m_DisplayOptions, m_Protocols),
                                             FormatDisplayOptions3(m_DisplayOptions)};
    // Writing into an unmodified working copy would mark it modified for a mere view change.
    if (IsOpen() && m_Document.TakesViewState())
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, true, false))
        {
            for (size_t i = 0; i < names.size(); ++i)
                SetInfoValue(db, names[i], records[i]);
        }
    }
    // Independent of the file: the history gets the three records even when the experiment is
    // closed or its working copy may not be written.
    if (m_Shell.m_WriteHistoryString)
    {
        for (size_t i = 0; i < names.size(); ++i)
            m_Shell.m_WriteHistoryString(names[i], records[i]);
    }
}

void CExperiment::SaveViewStates()
{
    // Tested twice: the hook may be unset, and when set it may answer that the views are not there
    // yet.
    if (!m_Shell.m_ViewsExist || !m_Shell.m_ViewsExist())
        return;
    SaveDisplayOptions();
    for (int view = 0; view < tExperimentShell::VIEW_COUNT; ++view)
    {
        // What the results page shows is kept only where it can be written back.
        if (view == tExperimentShell::VIEW_RESULTS && !m_Document.TakesViewState())
            continue;
        Call(m_Shell.m_SaveViewState[view]);
    }
}

void CExperiment::LoadModel(SQLite::Database& db)
{
    ParseUnitSettings(m_Units, GetInfoString(db, "Units"));
    // Has to precede the rest: the sort field is looked up among the loaded fields, and the
    // grouping lists are parsed against the loaded fields and protocols.
    LoadExperiment(db);

    wxString groupBy = "-1;1";
    GetInfoValue(db, "GroupByGeneral", groupBy);
    m_strGroupBy = groupBy;
    wxString order;
    GetInfoValue(db, "OrderGeneral", order);
    long value = -1;
    // An empty or non-numeric order falls back to -1, whatever ToLong left in value.
    if (order.empty() || !order.ToLong(&value))
        value = -1;
    if (value >= 0 && !FindField(static_cast<int>(value)))
        value = -1;
    // Only -2 survives among the negatives: "-2" stays, "-5" becomes -1, and "7" stays only if
    // field 7 was found above.
    if (value < 0 && value != -2)
        value = -1;
    m_nOrderField = static_cast<int>(value);
    ParseProtocolIntLists(m_GroupByLists, m_strGroupBy, m_Fields, m_Protocols);
}

CVideoFile* CExperiment::FindVideo(int idVideo) const
{
    return m_Videos.Find(idVideo);
}

CAnimal* CExperiment::FindAnimal(int idAnimal) const
{
    return m_Animals.Find(idAnimal);
}

CProtocol* CExperiment::FindProtocol(int idProtocol) const
{
    return m_Protocols.Find(idProtocol);
}

const CLstZones* CExperiment::FindProtocolZones(int idProtocol) const
{
    return m_Protocols.FindZones(idProtocol);
}

bool CExperiment::ProtocolHasBehaviors(int idProtocol) const
{
    return m_Protocols.HasBehaviors(idProtocol);
}

bool CExperiment::IsProtocolCameraConnected(int idProtocol) const
{
    return m_Protocols.IsCameraConnected(idProtocol);
}

const tFieldContent* CExperiment::FindAnimalFieldContent(int idAnimal, int idField) const
{
    return m_Animals.FindFieldContent(idAnimal, idField);
}

const CInfosTest* CExperiment::FindTest(int idTest) const
{
    return m_Tests.Find(idTest);
}

bool CExperiment::IsCurrentTest(const CInfosTest& test) const
{
    return m_CurrentTestState.Is(test);
}

const CVideoFile* CExperiment::GetRecordingVideo(const CInfosTest&) const
{
    return nullptr;
}

void CExperiment::OnTestSourceChanged(const CInfosTest& test)
{
    // The current test changes its source on its own copy: the summary the lists show follows.
    if (CInfosTest* summary = FindTestRecord(test.m_Id); summary && summary != &test)
        summary->m_Source = test.m_Source;
    // For any other test the summary is all there is to update.
    if (!IsCurrentTest(test))
        return;
    m_CurrentTest.m_Source = test.m_Source;
    // A source that matches no video leaves the current video's record as it was.
    if (const CVideoFile* video = FindVideo(test.m_Source))
        m_CurrentVideo = *video;
}

wxString CExperiment::GetTestIdsOfVideo(int idProtocol, int idArena, const std::vector<tFieldChoice>& filters,
                                        bool pendingOnly) const
{
    // The leading comma puts every id between two commas, so a search for ",4," cannot hit 14.
    wxString ids = ",";
    bool any = false;
    for (const auto& [id, test] : m_Tests)
    {
        if (test->IsExcluded() || test->IsAnalysed())
            continue;
        const CVideoFile* video = test->GetVideo(*this);
        // A test without a video passes even with pendingOnly; only one whose video is already
        // acquired is dropped.
        if (pendingOnly && video && !video->IsNotAcquired())
            continue;
        if (idProtocol != -1 && test->m_IdProtocol != idProtocol)
            continue;
        // Here -2 means any arena, because -1 is itself an arena value, the main one.
        if (idArena != -2 && test->m_IdArena != idArena)
            continue;
        bool match = true;
        for (const tFieldChoice& filter : filters)
        {
            // All filters have to match. A choice value must equal the wanted choice, and a value
            // of another type matches whatever is asked. A test with no value for the field fails
            // a filter on choice 0 or above but passes one on -1.
            const tFieldContent* value = test->FindFieldContent(*this, filter.m_IdField);
            if (value)
            {
                if ((value->m_Type == kFieldChoice || value->m_Type == kFieldZoneChoice) &&
                    value->m_IdChoice != filter.m_IdChoice)
                    match = false;
            }
            else if (filter.m_IdChoice > -1)
                match = false;
            if (!match)
                break;
        }
        if (!match)
            continue;
        ids += wxString::Format("%d,", test->m_Id);
        any = true;
    }
    return any ? ids : wxString("()");
}

bool CExperiment::IsFieldUsedByOtherProtocols(int idField, int idProtocol) const
{
    if (m_Protocols.empty() || m_Tests.empty())
        return false;
    // A lone protocol that is the one asked about leaves no other to search.
    if (m_Protocols.size() == 1 && m_Protocols.front()->m_Id == idProtocol)
        return false;
    const CField* field = FindField(idField);
    if (!field)
        return false;
    for (const auto& [id, test] : m_Tests)
    {
        // With idProtocol -1 no test is skipped, so use by any protocol counts.
        if (idProtocol != -1 && test->m_IdProtocol == idProtocol)
            continue;
        const tFieldContent* value = test->FindFieldContent(*this, idField);
        // A stored value counts only while it names one of the field's existing choices; a value
        // left on a removed choice does not make the field used.
        if (value && field->FindChoice(value->m_IdChoice))
            return true;
    }
    return false;
}

void CExperiment::DeleteTempVideoFile()
{
    // Only the recordings of this run's engines: a recording another engine or run left is
    // offered at the next opening, never deleted by name.
    DeleteRecordingFiles(m_CurrentVideoState.PendingRecording());
    // The current test's view and the current video's view each have an engine pointer, and either
    // may be null.
    for (CVideoEngine* engine : {m_CurrentTestState.View().m_pEngine, m_CurrentVideoState.View().m_pEngine})
    {
        if (!engine)
            continue;
        tRecording left;
        if (engine->Recorder().Take(left))
            DeleteRecordingFiles(left);
        // Cleared whether or not a recording was taken, so the engine's source no longer names a
        // temporary file.
        engine->Source().SetTempVideoPath(wxString());
    }
}
