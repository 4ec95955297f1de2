/*
 * Turns the workspace tree's state into one line of fields separated by semicolons and back, and
 * moves that line to and from the experiment's database and the history callbacks. Writer and
 * reader depend on the same field order, and the leading version number tells the reader which
 * fields an older text lacks. A change to the order or number of fields therefore has to be made
 * on both sides, with a new version.
 */
#include "experiment/TestTreeState.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "experiment/Experiment.h"
#include "experiment/SettingsRows.h"

wxString FormatTreeState(const tWorkspaceTreeState& state)
{
    // Expansion flags are stored inverted, 1 meaning collapsed; the show flags are stored as they
    // are.
    const auto flag = [](bool value) { return value ? 1 : 0; };
    wxString text = wxString::Format(
        "%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;0;%d;%d;%d;0;%s", kTreeStateVersion, flag(state.m_Show[0]),
        flag(state.m_Show[1]), flag(state.m_Show[2]), flag(state.m_Show[3]), flag(!state.m_bRootExpanded),
        flag(!state.m_bProtocolsExpanded), flag(!state.m_bAnimalsExpanded), flag(!state.m_bTestsExpanded),
        state.m_FirstVisible.m_Kind, state.m_FirstVisible.m_Id, state.m_FirstVisible.m_SubId,
        state.m_Selected.m_Kind, state.m_Selected.m_Id, state.m_Selected.m_SubId, state.m_strCollapsed);
    // Each ancestor list follows as its length and then its ids: {3, 0, 0} becomes ";3;3;0;0", and
    // an empty list ";0".
    for (const tTreePosition* position : {&state.m_FirstVisible, &state.m_Selected})
    {
        text += wxString::Format(";%zu", position->m_Ancestors.size());
        for (int id : position->m_Ancestors)
            text += wxString::Format(";%d", id);
    }
    return text;
}

namespace
{

// False when the list ran short or its count was negative.
bool ReadAncestors(CStringTokenizer& fields, bool& end, std::vector<int>& ancestors)
{
    const int count = fields.NextInt(end);
    if (end || count < 0)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int id = fields.NextInt(end);
        if (end)
            return false;
        ancestors.push_back(id);
    }
    return true;
}

} // namespace

tWorkspaceTreeState ParseTreeState(const wxString& text)
{
    tWorkspaceTreeState state;
    if (text.empty())
        return state;
    CStringTokenizer fields(text, ";");
    bool end = false;
    const int version = fields.NextInt(end);
    if (version >= 1)
    {
        for (bool& show : state.m_Show)
        {
            if (end)
                break;
            show = fields.NextBool(end);
        }
    }
    // From here on a copy is filled, and it replaces the state only when all parts were read. A
    // text that breaks off later thus still returns the show flags.
    tWorkspaceTreeState read = state;
    bool valid = !end;
    if (valid)
    {
        read.m_bRootExpanded = !fields.NextBool(end);
        read.m_bProtocolsExpanded = !fields.NextBool(end);
        read.m_bAnimalsExpanded = version >= 4 ? !fields.NextBool(end) : false;
        read.m_bTestsExpanded = !fields.NextBool(end);
        read.m_FirstVisible.m_Kind = fields.NextInt(end);
        read.m_FirstVisible.m_Id = fields.NextInt(end);
        read.m_FirstVisible.m_SubId = fields.NextInt(end);
        // This and the next four reads step over a constant, the three numbers of the selection
        // and another constant, to reach the collapsed list.
        fields.NextInt(end);
        // Read past, never restored.
        fields.NextInt(end);
        fields.NextInt(end);
        fields.NextInt(end);
        fields.NextInt(end);
        valid = !end;
    }
    if (valid)
        read.m_strCollapsed = fields.NextString();
    if (valid && version >= 3)
    {
        // The selection's list is dropped, yet it must be complete for the text to count as valid.
        tTreePosition unused;
        valid = ReadAncestors(fields, end, read.m_FirstVisible.m_Ancestors) &&
                ReadAncestors(fields, end, unused.m_Ancestors);
    }
    if (valid)
        state = read;
    state.m_Selected = tTreePosition();
    return state;
}

wxString ReadTreeStateText(CExperiment& experiment)
{
    wxString text;
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, true, false))
            GetInfoValue(db, kTreeStateName, text);
    }
    // The history is asked second so that it can replace the database's text. "_" is its answer
    // for no value.
    if (!experiment.IsNew() && experiment.m_Shell.m_ReadHistoryString)
    {
        const wxString history = experiment.m_Shell.m_ReadHistoryString(kTreeStateName);
        if (history != "_")
            text = history;
    }
    return text;
}

void WriteTreeStateText(CExperiment& experiment, const wxString& text)
{
    // With UseTempFile set, an open but unmodified experiment leaves the database alone, and the
    // text goes to the history alone.
    const bool useTempFile = AppCore().m_Settings.UseTempFile;
    if (experiment.IsOpen() && ((!experiment.IsReadOnly() && experiment.IsModified()) || !useTempFile))
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, true, false))
            SetInfoValue(db, kTreeStateName, text);
    }
    if (experiment.m_Shell.m_WriteHistoryString)
        experiment.m_Shell.m_WriteHistoryString(kTreeStateName, text);
}
