/*
 * Keeps the tree of rows behind the report grid. BuildGroupTree parses the grouping text into
 * levels for each protocol, hangs group and test rows below a root, sorts them and flattens the
 * expanded part into m_DisplayedRows. That list holds plain pointers into the tree, so a change to
 * the tree or to a collapsed flag has to be followed by RefillRows. With a results model attached,
 * rows also carry the index of their result row, and checking or collapsing them changes the
 * chart's series. Selection, checks and collapsed groups survive a rebuild through a memo of ids
 * and keys, not of pointers.
 */
#include "reports/ReportGridModel.h"

#include "reports/ChartView.h"
#include "reports/RowColors.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "core/AppCore.h"
#include "core/ShownNumbers.h"
#include "experiment/Experiment.h"
#include "experiment/ListColumns.h"
#include "experiment/TestNameTemplate.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include "LangIds.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <set>

namespace
{

// The animal of a group row for the tests that have none; -1 already means any animal.
constexpr int kWithoutAnimal = -3;

// A grouping level other than the animal must be such a field: both ways of building the tree give
// up on a level whose field is missing or of another type.
bool IsListField(const CField* field)
{
    return field && (field->m_Type == kFieldChoice || field->m_Type == kFieldZoneChoice);
}

// The commas around the id keep 12 from being found inside 112 or 120. The list therefore has to
// begin and end with a comma, as AppendId writes it.
bool IdInList(const wxString& list, int id)
{
    return list.Contains(wxString::Format(",%d,", id));
}

// The first id brings both commas and a later one only its closing comma: 5 and then 12 give ",5,"
// and then ",5,12,".
void AppendId(wxString& list, int id)
{
    list += list.empty() ? wxString::Format(",%d,", id) : wxString::Format("%d,", id);
}

// Needs only operator<. Two values of which neither is less, a NaN among them, count as equal.
template <class T> int Compare3(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

CReportGridModel::CReportGridModel(CExperiment& experiment) : m_Experiment(experiment) {}

// An empty list sets no limit. An id in both lists is refused: with include ",3,5," and exclude
// ",5," only test 3 passes.
bool CReportGridModel::tListFilter::Passes(int idTest) const
{
    if (!m_Include.empty() && !IdInList(m_Include, idTest))
        return false;
    return m_Exclude.empty() || !IdInList(m_Exclude, idTest);
}

// Only stores the choice; the tree follows at the next BuildGroupTree.
void CReportGridModel::SetGroupBy(const wxString& groupBy, int order)
{
    m_strGroupBy = groupBy;
    m_nOrder = order;
}

// The displayed rows go first because they point into the trees that the roots own.
void CReportGridModel::DeleteAllRows()
{
    m_DisplayedRows.clear();
    m_Roots.clear();
}

// Gives the number of test rows made. There are three ways to fill the tree. A protocol without
// grouping levels gets its tests directly below the root. Results mode works from the top:
// AddGroupLevel makes a row for each possible choice and drops those that stay empty. Otherwise
// AddTestsByPath works from the tests and makes only the group rows they need, with a protocol
// level when idProtocol is negative.
int CReportGridModel::BuildGroupTree(int idProtocol, const wxString& include, const wxString& exclude)
{
    wxString text = m_strGroupBy;
    m_nEffectiveOrder = m_nOrder;
    // "Wks" stands for the grouping and order kept in the experiment. They go into the local text
    // and the effective order only, so m_strGroupBy and m_nOrder stay as set and the next build
    // reads the experiment's values afresh.
    if (m_strGroupBy == "Wks")
    {
        m_nEffectiveOrder = m_Experiment.m_nOrderField;
        text = m_Experiment.m_strGroupBy;
    }
    ParseProtocolIntLists(m_GroupLists, text, m_Experiment.Fields(), m_Experiment.Protocols());

    m_strRootText = LangString(IDS_ANIMALS_TESTS);
    auto root = std::make_unique<CReportRow>();
    root->m_Value.m_Kind = RowKind::Text;
    root->m_Value.m_strText = m_strRootText;
    root->m_nLevel = 1;
    // The root is appended, not put in place of an earlier one. A rebuild needs DeleteAllRows
    // first, or AddTestsByPath, which takes the front root, would fill the old tree.
    m_Roots.push_back(std::move(root));
    CReportRow* top = m_Roots.back().get();

    const tListFilter lists{include, exclude};
    int count = 0;
    if (idProtocol >= 0 && GetProtocolIntListCount(m_GroupLists, idProtocol, m_Experiment.Fields()) == 0)
    {
        AddTestItems(top, -1, count, tPaths{}, idProtocol, lists);
    }
    else if (m_bResultsMode)
    {
        // A negative protocol has no list of its own: the results tree stays empty below the root.
        if (idProtocol >= 0)
        {
            const int levels = GetProtocolIntListCount(m_GroupLists, idProtocol, m_Experiment.Fields());
            int level = 0;
            // AddGroupLevel would look up -2 as a field, so leading items of that value are passed
            // over. With the items -2, -1, 7 the groups start at level 1; when all are -2 only the
            // root remains.
            while (level < levels && GetProtocolIntListItem(m_GroupLists, idProtocol, level) == -2)
                ++level;
            if (level < levels)
            {
                tPaths paths;
                AddGroupLevel(top, level, -1, count, paths, idProtocol, lists);
            }
        }
    }
    else
    {
        AddTestsByPath(idProtocol, count, lists);
    }

    // Sorting comes before RefillRows, which numbers the rows in the order the tree then has.
    if (m_bSortingEnabled)
        SortTree(top);
    RefillRows();
    return count;
}

// Results mode narrows the choice to analysed tests, and the status switch still applies to them.
bool CReportGridModel::IsStatusShown(const CInfosTest& test) const
{
    const TestStatus status = test.GetStatus(m_Experiment, true);
    if (m_bResultsMode && status != TestStatus::Analysed)
        return false;
    return m_ShowStatus[StatusIndex(status)];
}

// Goes through the experiment's tests and hangs each one below the group path found or made for
// it. Tests are appended as they come, so their order is left to SortTree. Tests whose protocol
// can't be found, and those for which no path can be made, are neither added nor counted.
void CReportGridModel::AddTestsByPath(int idProtocol, int& count, const tListFilter& lists)
{
    CReportRow* root = m_Roots.front().get();
    for (const auto& [id, test] : m_Experiment.Tests())
    {
        if (idProtocol != kAllProtocols && test->m_IdProtocol != idProtocol)
            continue;
        if (test->m_IdProtocol < 0 || !m_Experiment.FindProtocol(test->m_IdProtocol))
            continue;
        if (!lists.Passes(test->m_Id) || !IsStatusShown(*test))
            continue;
        // Starting at level -1 puts a protocol row above the groups. One given protocol needs
        // none, and its path starts at level 0.
        CReportRow* parent = FindOrCreateGroupPath(*test, root, idProtocol < 0 ? -1 : 0);
        if (!parent)
            continue;
        auto row = std::make_unique<CReportRow>();
        row->m_Value.m_Kind = RowKind::Test;
        row->m_Value.m_nId = test->m_Id;
        parent->AppendChild(std::move(row));
        ++count;
    }
}

// The child of that kind and id, else a new one before the first child of that kind whose name
// sorts after this name; children of other kinds are passed over.
CReportRow* CReportGridModel::EnterNamedChild(CReportRow* row, RowKind kind, int id, const wxString& name,
                                              int image)
{
    // The row of the tests without an animal comes first, as a list field's no-value row does.
    const bool withoutAnimal = kind == RowKind::Animal && id < 0;
    // The size also means that no place has been found yet, so only the first larger name sets it.
    // With Ada and Cleo present, Bob goes to index 1. The loop runs on after that, since a later
    // child may still match by id.
    std::size_t insertAt = row->m_Children.size();
    for (std::size_t i = 0; i < row->m_Children.size(); ++i)
    {
        const tRowValue& v = row->m_Children[i]->m_Value;
        if (v.m_Kind != kind)
            continue;
        if (v.m_nId == id)
            return row->m_Children[i].get();
        // The row without an animal isn't compared by name; otherwise an animal could be put in
        // front of it.
        if (kind == RowKind::Animal && v.m_nId < 0)
            continue;
        if (insertAt == row->m_Children.size() &&
            (withoutAnimal || CompareUtf16(v.GetText(m_Experiment), name) > 0))
            insertAt = i;
    }
    auto child = std::make_unique<CReportRow>();
    child->m_Value.m_Kind = kind;
    child->m_Value.m_nId = id;
    child->m_Value.m_nImage = image;
    return row->InsertChild(insertAt, std::move(child));
}

// Walks down from row, one child for each level of the test's protocol, making those that are
// missing, and returns the row the test belongs under. With the levels -1 and 7, a test of Ada
// with choice 2 in field 7 ends below Ada, then choice 2. A null result keeps the test out of the
// tree.
CReportRow* CReportGridModel::FindOrCreateGroupPath(const CInfosTest& test, CReportRow* row, int level)
{
    const CExperiment& exp = m_Experiment;
    if (level == -1)
    {
        const CProtocol* protocol = exp.FindProtocol(test.m_IdProtocol);
        if (!protocol)
            return nullptr;
        row = EnterNamedChild(row, RowKind::Protocol, test.m_IdProtocol, protocol->m_Name, kGridIconProtocol);
        level = 0;
    }

    const int levels = GetProtocolIntListCount(m_GroupLists, test.m_IdProtocol, exp.Fields());
    for (;; ++level)
    {
        const int item = GetProtocolIntListItem(m_GroupLists, test.m_IdProtocol, level);
        // Both the end of the list and an INT_MAX item finish the path, and the row reached so far
        // takes the test.
        if (level >= levels || item == INT_MAX)
            return row;
        if (item != -1)
        {
            const CField* field = exp.FindField(item);
            if (!IsListField(field))
                return nullptr;
            const tFieldContent* value = test.FindFieldContent(exp, item);
            CReportRow* found = nullptr;
            if (value)
            {
                // Choice rows are placed by ascending choice id, which SortTree may change later
                // to the field's own order. The test for m_nChoice >= 0 leaves the no-value row in
                // front: with rows for -1, 2 and 5, choice 3 goes to index 2.
                std::size_t insertAt = row->m_Children.size();
                for (std::size_t i = 0; i < row->m_Children.size(); ++i)
                {
                    const tRowValue& v = row->m_Children[i]->m_Value;
                    if (v.m_Kind == RowKind::Choice && v.m_nChoice == value->m_IdChoice)
                    {
                        found = row->m_Children[i].get();
                        break;
                    }
                    if (insertAt == row->m_Children.size() && v.m_nChoice >= 0 &&
                        v.m_nChoice > value->m_IdChoice)
                        insertAt = i;
                }
                if (!found)
                {
                    auto child = std::make_unique<CReportRow>();
                    child->m_Value.SetChoice(field, value->m_IdChoice);
                    found = row->InsertChild(insertAt, std::move(child));
                }
            }
            else
            {
                // The no-value row is always put in at index 0, so looking at the first child is
                // enough to find it. If that child isn't a choice row of this field, the path is
                // given up.
                if (row->HasChildren())
                {
                    const tRowValue& first = row->m_Children.front()->m_Value;
                    if (first.m_Kind != RowKind::Choice || first.m_nId != field->m_Id)
                        return nullptr;
                    if (first.m_nChoice == -1)
                        found = row->m_Children.front().get();
                }
                if (!found)
                {
                    auto child = std::make_unique<CReportRow>();
                    child->m_Value.SetChoice(field, -1);
                    found = row->InsertChild(0, std::move(child));
                }
            }
            row = found;
            continue;
        }

        // A test without an animal goes to the undefined animal's row rather than out of the tree.
        if (const CAnimal* animal = exp.FindAnimal(test.m_IdAnimal))
            row = EnterNamedChild(row, RowKind::Animal, test.m_IdAnimal, animal->m_Name, kGridIconAnimal);
        else
            row = EnterNamedChild(row, RowKind::Animal, -1, GetUndefinedPlaceholder(), kGridIconAnimal);
    }
}

// Called when the row's whole subtree has been tried; empty means that no test was counted below
// it. With result rows 0 to 4 and an empty group at 4, entry 4 is erased and the next group made
// gets index 4 again.
void CReportGridModel::CloseGroupRow(CReportRow* parent, CReportRow* row, bool empty)
{
    const int resultRow = row->m_Value.m_nResultRow;
    if (!empty)
    {
        if (m_pResults)
            FinishGroupResultRow(*m_pResults, resultRow);
        return;
    }
    // Group rows are made depth first and an empty row's own rows went before it: its result row
    // is the model's last one, and no other row's index moves.
    if (m_pResults && resultRow >= 0 && resultRow < static_cast<int>(m_pResults->m_GroupRows.size()))
        m_pResults->m_GroupRows.erase(m_pResults->m_GroupRows.begin() + resultRow);
    parent->RemoveChild(row);
}

// Makes a row for each choice or animal of this level, then fills it from the next level or, on
// the last one, with tests. It can't know beforehand which rows will hold tests, so it compares
// count before and after and lets CloseGroupRow drop the empty ones. An idAnimal of -1 means that
// no animal has been fixed by a level above.
void CReportGridModel::AddGroupLevel(CReportRow* parent, int level, int idAnimal, int& count, tPaths& paths,
                                     int idProtocol, const tListFilter& lists)
{
    const CExperiment& exp = m_Experiment;
    const int item = GetProtocolIntListItem(m_GroupLists, idProtocol, level);
    const bool last = level + 1 >= GetProtocolIntListCount(m_GroupLists, idProtocol, exp.Fields());
    if (item == INT_MAX)
        return;
    if (item != -1)
    {
        const CField* field = exp.FindField(item);
        if (!IsListField(field))
            return;
        // The -1 in front gives the tests without a value in this field their own row, ahead of
        // the choices.
        std::vector<int> choices{-1};
        for (const auto& choice : field->m_Choices)
            choices.push_back(choice->m_Id);
        const bool animalField = field->m_Category == kFieldOfAnimals;
        const ZoneNameLookup zoneNames = MakeZoneNameLookup(exp);
        for (const int c : choices)
        {
            // Choices of animal fields and of test fields are kept apart because animals are
            // matched against the first list alone. The pair is pushed before going down and
            // popped afterwards, so paths holds just the choices between the root and the current
            // row.
            std::vector<tFieldChoice>& path = animalField ? paths.m_Animal : paths.m_Test;
            path.push_back({field->m_Id, c});
            auto child = std::make_unique<CReportRow>();
            child->m_Value.SetChoice(field, c);
            if (m_pResults)
            {
                const tChoices* choice = c >= 0 ? field->FindChoice(c) : nullptr;
                const wxString caption =
                    choice ? choice->GetText(false, zoneNames) : GetUndefinedPlaceholder();
                // The result row is added before the subtree is filled, so a group's entry comes
                // ahead of those of the groups inside it. CloseGroupRow depends on that when it
                // erases an entry.
                child->m_Value.m_nResultRow =
                    AddGroupResultRow(*m_pResults, caption, ResultRowKind::ChoiceGroup, field->m_Id);
            }
            CReportRow* row = parent->AppendChild(std::move(child));
            const int before = count;
            if (last)
                AddTestItems(row, idAnimal, count, paths, idProtocol, lists);
            else
                AddGroupLevel(row, level + 1, idAnimal, count, paths, idProtocol, lists);
            path.pop_back();
            CloseGroupRow(parent, row, count == before);
        }
        return;
    }

    // An animal's group row at that place, with the rows of the tests of idBelow under it.
    const auto addAnimalRow = [&](int idRow, const wxString& name, std::size_t insertAt, int idBelow)
    {
        auto child = std::make_unique<CReportRow>();
        child->m_Value.m_Kind = RowKind::Animal;
        child->m_Value.m_nId = idRow;
        child->m_Value.m_nImage = kGridIconAnimal;
        // Result rows are numbered as they are made, while the tree rows are placed by name.
        // m_nResultRow is therefore the only link between the two; a row's position says nothing
        // about its result row.
        if (m_pResults)
            child->m_Value.m_nResultRow =
                AddGroupResultRow(*m_pResults, name, ResultRowKind::AnimalGroup, idRow);
        CReportRow* row = parent->InsertChild(insertAt, std::move(child));
        const int before = count;
        if (last)
            AddTestItems(row, idBelow, count, paths, idProtocol, lists);
        else
            AddGroupLevel(row, level + 1, idBelow, count, paths, idProtocol, lists);
        CloseGroupRow(parent, row, count == before);
    };
    // The tests without an animal have no animal field value: their row stands under no-value rows.
    if (std::all_of(paths.m_Animal.begin(), paths.m_Animal.end(),
                    [](const tFieldChoice& pair) { return pair.m_IdChoice == -1; }))
        addAnimalRow(-1, GetUndefinedPlaceholder(), parent->m_Children.size(), kWithoutAnimal);
    for (const auto& animal : exp.Animals())
    {
        // An animal must agree with each animal field chosen above. Below choice 2 of field 4 only
        // animals with that choice pass; below the no-value row of field 4 only those without an
        // entry for it. With no animal field above, all_of over an empty list is true and every
        // animal is tried.
        const bool matches =
            std::all_of(paths.m_Animal.begin(), paths.m_Animal.end(),
                        [&](const tFieldChoice& pair)
                        {
                            const tFieldContent* value =
                                exp.FindAnimalFieldContent(animal->m_Id, pair.m_IdField);
                            return value ? value->m_IdChoice == pair.m_IdChoice : pair.m_IdChoice == -1;
                        });
        if (!matches)
            continue;
        // The animal goes before the first one with a larger name, or to the end. Rows for which
        // no animal is found are passed over in the comparison.
        std::size_t insertAt = parent->m_Children.size();
        for (std::size_t i = 0; i < parent->m_Children.size(); ++i)
        {
            const CAnimal* other = parent->m_Children[i]->m_Value.GetAnimal(exp);
            if (other && CompareUtf16(other->m_Name, animal->m_Name) > 0)
            {
                insertAt = i;
                break;
            }
        }
        addAnimalRow(animal->m_Id, animal->m_Name, insertAt, animal->m_Id);
    }
}

wxString CReportGridModel::GetSortTitle(const CInfosTest& test) const
{
    return test.GetTitle(m_Experiment, m_pResults == nullptr);
}

// A date of 0 counts as none. The video's acquisition date comes first, then the forecast date; a
// test with neither takes the value of GetFarDate, so the comparison has a date for each test.
std::int64_t CReportGridModel::GetOrderDate(const CInfosTest& test) const
{
    if (const CVideoFile* video = test.GetVideo(m_Experiment); video && video->m_DateAcq != 0)
        return video->m_DateAcq;
    if (test.m_ForecastDateAcq != 0)
        return test.m_ForecastDateAcq;
    return CInfosTest::GetFarDate();
}

// A strict comparison: for equal titles it answers false both ways. The effective order may be a
// field of tests, the date, or anything else, which means by title; a field of animals falls into
// the last case. Tests with a value in the field stand before those without, and two tests without
// one are ordered by title.
bool CReportGridModel::GoesBefore(const CInfosTest& test, const CInfosTest& child) const
{
    const CExperiment& exp = m_Experiment;
    const CField* field = m_nEffectiveOrder >= 0 ? exp.FindField(m_nEffectiveOrder) : nullptr;
    if (field && field->m_Category != kFieldOfAnimals)
    {
        const tFieldContent* a = test.FindFieldContent(exp, field->m_Id);
        const tFieldContent* b = child.FindFieldContent(exp, field->m_Id);
        const bool sameChoice = a && b && a->m_IdChoice == b->m_IdChoice;
        if ((!a && !b) || (m_pResults && sameChoice))
            return CompareUtf16(GetSortTitle(test), GetSortTitle(child)) < 0;
        if (!b)
            return true;
        if (!a)
            return false;
        return field->CompareChoiceOrder(a->m_IdChoice, b->m_IdChoice) < 0;
    }
    if (m_nEffectiveOrder == kOrderByDate)
    {
        const std::int64_t da = GetOrderDate(test);
        const std::int64_t db = GetOrderDate(child);
        if (da != db)
            return da < db;
    }
    return CompareUtf16(GetSortTitle(test), GetSortTitle(child)) < 0;
}

// Adds the tests that fit this group and raises count for each. They come from the results model
// when there is one and from the whole experiment otherwise. Each is inserted at its sorted place
// at once, so the order holds even when SortTree doesn't run.
void CReportGridModel::AddTestItems(CReportRow* parent, int idAnimal, int& count, const tPaths& paths,
                                    int idProtocol, const tListFilter& lists)
{
    const CExperiment& exp = m_Experiment;
    std::vector<const CInfosTest*> candidates;
    // Runs parallel to candidates and is filled only with a results model: entry k is the model
    // row that stands for candidate k.
    std::vector<int> resultRows;
    if (m_pResults)
    {
        std::set<int> seen;
        for (std::size_t i = 0; i < m_pResults->m_Rows.size(); ++i)
        {
            const int id = m_pResults->m_Rows[i]->m_Id;
            const CInfosTest* test = exp.FindTest(id);
            // A test's first row stands for it; a second row of the same test would count it twice.
            if (test && seen.insert(id).second)
            {
                candidates.push_back(test);
                resultRows.push_back(static_cast<int>(i));
            }
        }
    }
    else
    {
        for (const auto& [id, test] : exp.Tests())
            candidates.push_back(test.get());
    }

    for (std::size_t k = 0; k < candidates.size(); ++k)
    {
        const CInfosTest& test = *candidates[k];
        // idAnimal has three meanings here: kWithoutAnimal takes only tests for which no animal is
        // found, -1 takes tests of any animal or none, and another value takes the tests of that
        // animal.
        if (idAnimal == kWithoutAnimal ? test.GetAnimal(exp) != nullptr
                                       : idAnimal != -1 && test.m_IdAnimal != idAnimal)
            continue;
        if (idProtocol != kAllProtocols && test.m_IdProtocol != idProtocol)
            continue;
        // kWithoutAnimal is a marker local to this code, and the line above has already dealt with
        // it. MatchesChoices gets -1 in its place.
        if (!test.MatchesChoices(exp, idAnimal == kWithoutAnimal ? -1 : idAnimal, paths.m_Animal,
                                 paths.m_Test))
            continue;
        // With a results model the candidates are its rows, and neither the id lists nor the
        // status switches are applied to them.
        if (!m_pResults && (!lists.Passes(test.m_Id) || !IsStatusShown(test)))
            continue;

        auto row = std::make_unique<CReportRow>();
        row->m_Value.m_Kind = RowKind::Test;
        row->m_Value.m_nId = test.m_Id;
        if (m_pResults)
            row->m_Value.m_nResultRow = resultRows[k];
        // The test goes before the first one it precedes. Since GoesBefore is false for equals, a
        // test lands behind those equal to it.
        std::size_t insertAt = parent->m_Children.size();
        for (std::size_t i = 0; i < parent->m_Children.size(); ++i)
        {
            const CInfosTest* child = GetRowTest(parent->m_Children[i].get());
            if (child && GoesBefore(test, *child))
            {
                insertAt = i;
                break;
            }
        }
        parent->InsertChild(insertAt, std::move(row));
        ++count;

        if (m_pResults)
        {
            // The test's values go to each group row above it, up to but not including the root,
            // which has no parent. All model rows of the test are added: a test with rows 3 and 7
            // shows row 3 in the tree, and both count for its groups.
            for (CReportRow* group = parent; group && group->m_pParent; group = group->m_pParent)
            {
                const int index = group->m_Value.m_nResultRow;
                if (index < 0 || index >= static_cast<int>(m_pResults->m_GroupRows.size()))
                    continue;
                for (const auto& modelRow : m_pResults->m_Rows)
                    if (modelRow->m_Id == test.m_Id)
                        m_pResults->m_GroupRows[static_cast<size_t>(index)]->AddValues(*modelRow);
            }
        }
    }
}

// Rebuilds the list depth first, each row directly before its children, and leaves out what lies
// below a collapsed row. Only the rows that get into the list are renumbered; a hidden row keeps
// its former m_nDisplayRow, so that number means something only for a displayed row.
void CReportGridModel::RefillRows()
{
    m_DisplayedRows.clear();
    for (const auto& root : m_Roots)
    {
        root->m_nDisplayRow = static_cast<int>(m_DisplayedRows.size());
        m_DisplayedRows.push_back(root.get());
        if (root->HasChildren() && !root->m_bCollapsed)
            InsertExpandedChildren(root.get());
    }
}

void CReportGridModel::InsertExpandedChildren(CReportRow* row)
{
    for (const auto& child : row->m_Children)
    {
        child->m_nDisplayRow = static_cast<int>(m_DisplayedRows.size());
        m_DisplayedRows.push_back(child.get());
        if (child->HasChildren() && !child->m_bCollapsed)
            InsertExpandedChildren(child.get());
    }
}

// Null for an index outside the list. MakeMemoItem and GetItemPathText accept that and give an
// empty item or text.
CReportRow* CReportGridModel::GetRowItem(int displayRow) const
{
    if (displayRow < 0 || displayRow >= static_cast<int>(m_DisplayedRows.size()))
        return nullptr;
    return m_DisplayedRows[static_cast<size_t>(displayRow)];
}

int CReportGridModel::GetRootIndex(const CReportRow* row) const
{
    for (std::size_t i = 0; i < m_Roots.size(); ++i)
        if (m_Roots[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

// Counts through the tree itself, so the answer is right even when m_DisplayedRows hasn't been
// refilled yet. The counter goes up only after the comparison: the root is 0 and its first child
// 1. A row hidden by a collapsed one isn't reached and gives -1.
int CReportGridModel::GetRowOfItem(const CReportRow* row) const
{
    int counted = 0;
    auto walk = [&](auto&& self, const CReportRow* r) -> bool
    {
        if (r == row)
            return true;
        ++counted;
        if (r->m_bCollapsed)
            return false;
        for (const auto& child : r->m_Children)
            if (self(self, child.get()))
                return true;
        return false;
    };
    for (const auto& root : m_Roots)
        if (walk(walk, root.get()))
            return counted;
    return -1;
}

bool CReportGridModel::HasGroupBy() const
{
    return GetMaxProtocolIntListCount(m_GroupLists) > 0;
}

// The new row isn't displayed until the next RefillRows.
CReportRow* CReportGridModel::AddChildItem(CReportRow* parent, const tRowValue& value)
{
    auto row = std::make_unique<CReportRow>();
    row->m_Value = value;
    return parent->AppendChild(std::move(row));
}

// Without a row it starts at the root, provided there is exactly one; otherwise the list is empty.
// Only rows without children are read, so a group's own state plays no part. Checked tests 3 and 8
// give ",3,8,", the form that CheckTestsInList takes back.
wxString CReportGridModel::GetCheckedTestIds(const CReportRow* row) const
{
    if (!row)
    {
        if (m_Roots.size() != 1)
            return wxString();
        row = m_Roots.front().get();
    }
    wxString list;
    auto walk = [&](auto&& self, const CReportRow* r) -> void
    {
        if (!r->HasChildren())
        {
            if (r->m_nCheck == 1 && GetRowTest(r))
                AppendId(list, r->m_Value.m_nId);
            return;
        }
        for (const auto& child : r->m_Children)
            self(self, child.get());
    };
    walk(walk, row);
    return list;
}

// Sets the checks from a list of ids, working upwards from the tests: a group becomes 1 when all
// below it is checked, 0 when nothing is and 2 when mixed. The two flags are only ever set to
// true, so the caller must start them at false. With ",3," and a group of tests 3 and 5, the group
// gets 2 and sets both flags, which makes each group above it 2 as well.
void CReportGridModel::CheckTestsInList(CReportRow* row, const wxString& ids, bool& anyChecked,
                                        bool& anyUnchecked)
{
    if (!row)
    {
        if (m_Roots.size() != 1)
            return;
        row = m_Roots.front().get();
    }
    if (!row->HasChildren())
    {
        // A row without children that isn't a test keeps its state and sets neither flag, so it
        // has no say in its parent's state.
        if (!GetRowTest(row))
            return;
        if (IdInList(ids, row->m_Value.m_nId))
        {
            row->m_nCheck = 1;
            anyChecked = true;
        }
        else
        {
            row->m_nCheck = 0;
            anyUnchecked = true;
        }
        return;
    }
    bool checked = false;
    bool unchecked = false;
    for (const auto& child : row->m_Children)
        CheckTestsInList(child.get(), ids, checked, unchecked);
    if (checked && unchecked)
    {
        row->m_nCheck = 2;
        anyChecked = anyUnchecked = true;
    }
    else if (checked)
    {
        row->m_nCheck = 1;
        anyChecked = true;
    }
    else
    {
        row->m_nCheck = 0;
        anyUnchecked = true;
    }
}

// Null both for a row of another kind and for a test the experiment no longer finds. Much of the
// code relies on this to tell test rows from group rows.
const CInfosTest* CReportGridModel::GetRowTest(const CReportRow* row) const
{
    if (!row || row->m_Value.m_Kind != RowKind::Test)
        return nullptr;
    return m_Experiment.FindTest(row->m_Value.m_nId);
}

// Sorting

bool CReportGridModel::SortByColumn(int idColumn)
{
    // In results mode the request is refused and the order stays as it was built.
    if (m_bResultsMode)
        return false;
    // A column that can't be used falls back to 0. Up to 38 the id is taken as it is, 39 to 99
    // become 0, 100 to 299 need a field with the id less 100, and from 300 on m_pColumns must know
    // the column. So 107 sorts by field 7 if that field exists.
    int column = 0;
    if (idColumn >= 0 && idColumn <= 38)
        column = idColumn;
    else if (idColumn >= 300)
        column = m_pColumns && m_pColumns->HasColumn(idColumn) ? idColumn : 0;
    else if (idColumn >= 100)
        column = m_Experiment.FindField(idColumn - 100) ? idColumn : 0;
    // The same column again turns the direction round, and a new one starts ascending. The groups
    // follow only when the column is the first one displayed; otherwise they keep their own
    // direction.
    m_bAscending = column != m_nSortColumn ? true : !m_bAscending;
    m_nSortColumn = column;
    if (!m_DisplayedColumns.empty() && m_DisplayedColumns.front() == column)
        m_bGroupsAscending = m_bAscending;
    SortTree();
    RefillRows();
    return true;
}

// Sorts each subtree, then the row's own children: first all of them by CompareRows, then by the
// chosen column if there are tests among them. Without a row it starts at the first root. Only the
// tree changes here, so the caller has to call RefillRows.
void CReportGridModel::SortTree(CReportRow* row)
{
    if (!m_bSortingEnabled || m_Roots.empty())
        return;
    if (!row)
        row = m_Roots.front().get();
    bool hasTests = false;
    for (const auto& child : row->m_Children)
    {
        if (!hasTests && GetRowTest(child.get()))
            hasTests = true;
        if (child->HasChildren())
            SortTree(child.get());
    }
    const int last = static_cast<int>(row->m_Children.size()) - 1;
    QuickSortGroups(row, 0, last);
    if (hasTests)
        QuickSortTests(row, 0, last);
}

namespace
{

// One pass of the grid's quick sort over children[lo..hi] against the pivot row, wherever the
// swaps move it; rows that compare equal are not swapped. The ends of the two ranges left.
template <class Compare>
std::pair<int, int> Partition(CReportRowArray& children, int lo, int hi, const CReportRow& pivot, int sign,
                              const Compare& compare)
{
    // With the keys 3, 1, 2 and pivot 1, i stays at 0 and j moves to 1. The swap gives 1, 3, 2,
    // and the result is {1, 0}: nothing is left to sort on the left, and 1 to 2 on the right. The
    // swaps exchange the owning pointers, not the rows, so the pivot reference stays valid.
    int i = lo;
    int j = hi;
    while (i <= j)
    {
        while (i < hi && sign * compare(*children[static_cast<size_t>(i)], pivot) < 0)
            ++i;
        while (j > lo && sign * compare(*children[static_cast<size_t>(j)], pivot) > 0)
            --j;
        if (i > j)
            break;
        if (compare(*children[static_cast<size_t>(i)], *children[static_cast<size_t>(j)]) != 0)
            std::swap(children[static_cast<size_t>(i)], children[static_cast<size_t>(j)]);
        ++i;
        --j;
    }
    return {i, j};
}

// The pass, then each of the two ranges it leaves sorted again by sortRange(from, to).
template <class Compare, class SortRange>
void SortAroundPivot(CReportRowArray& children, int lo, int hi, const CReportRow& pivot, int sign,
                     const Compare& compare, const SortRange& sortRange)
{
    // The pivot lies within the range and equals itself, so the scans stop at it at the latest and
    // the first turn moves both ends. Each range left is therefore shorter than the one given,
    // which is what ends the recursion.
    const auto [i, j] = Partition(children, lo, hi, pivot, sign, compare);
    if (lo < j)
        sortRange(lo, j);
    if (i < hi)
        sortRange(i, hi);
}

} // namespace

void CReportGridModel::QuickSortGroups(CReportRow* row, int lo, int hi)
{
    if (!m_bSortingEnabled || hi <= lo)
        return;
    auto& children = row->m_Children;
    // The pass compares against the pivot row itself, wherever the swaps move it.
    const CReportRow* pivot = children[static_cast<size_t>((lo + hi) / 2)].get();
    // Groups have a direction of their own. They take that of the sort column only when they are
    // rows of that very column: with column 107 the choice rows of field 7 do, and those of field
    // 8 don't. The row at lo speaks for the whole range.
    bool ascending = m_bGroupsAscending;
    const tRowValue& first = children[static_cast<size_t>(lo)]->m_Value;
    if (m_nSortColumn >= 100 && m_nSortColumn < 300 && first.m_Kind == RowKind::Choice)
    {
        const CField* field = m_Experiment.FindField(m_nSortColumn - 100);
        if (field && field->m_Id == first.m_nId)
            ascending = m_bAscending;
    }
    if (first.m_Kind == RowKind::Animal && m_nSortColumn == ColumnId(TestColumn::Animal))
        ascending = m_bAscending;

    SortAroundPivot(
        children, lo, hi, *pivot, ascending ? 1 : -1,
        [this](const CReportRow& a, const CReportRow& b) { return CompareRows(a, b); },
        [this, row](int from, int to) { QuickSortGroups(row, from, to); });
}

bool CReportGridModel::IsSortableColumn(int idColumn) const
{
    if (TestColumnOf(idColumn))
        return true;
    if (idColumn < 100)
        return false;
    if (idColumn < 300)
        return m_Experiment.FindField(idColumn - 100) != nullptr;
    // From 300 on any id passes. If no column answers to it, CompareTestKeys compares empty texts
    // and the rows count as equal.
    return idColumn >= 0;
}

// Takes m_bAscending, not the direction of the groups. A range whose middle row isn't a test is
// left as QuickSortGroups put it.
void CReportGridModel::QuickSortTests(CReportRow* row, int lo, int hi)
{
    if (!m_bSortingEnabled || hi <= lo || !IsSortableColumn(m_nSortColumn))
        return;
    auto& children = row->m_Children;
    const CReportRow* pivot = children[static_cast<size_t>((lo + hi) / 2)].get();
    if (!GetRowTest(pivot))
        return;
    SortAroundPivot(
        children, lo, hi, *pivot, m_bAscending ? 1 : -1,
        [this](const CReportRow& a, const CReportRow& b) { return CompareTestKeys(a, b); },
        [this, row](int from, int to) { QuickSortTests(row, from, to); });
}

// Compares two tests by the sort column. Measured columns use the stored numbers and not the cell
// texts, since as texts 100 would come before 95. Columns that leave the switch without a result,
// and text fields, are compared by what the cell shows. A pair with a row that isn't a test counts
// as equal.
int CReportGridModel::CompareTestKeys(const CReportRow& a, const CReportRow& b) const
{
    const CInfosTest* ta = GetRowTest(&a);
    const CInfosTest* tb = GetRowTest(&b);
    if (!ta || !tb)
        return 0;
    const int column = m_nSortColumn;
    auto dates = [&](auto get)
    {
        // Both dates start at 0, so a getter that writes nothing leaves a defined value to
        // compare.
        std::int64_t da = 0;
        std::int64_t db = 0;
        get(*ta, da);
        get(*tb, db);
        return Compare3(da, db);
    };
    using C = TestColumn;
    if (const std::optional<TestColumn> builtIn = TestColumnOf(column))
    {
        switch (*builtIn)
        {
        case C::Title:
            return CompareRows(a, b);
        case C::Id:
            return Compare3(ta->m_Id, tb->m_Id);
        case C::DateAcq:
            return dates([&](const CInfosTest& t, std::int64_t& d)
                         { t.GetSortDateAcq(m_Experiment, d, true); });
        case C::Duration:
            return Compare3(ta->m_Duration, tb->m_Duration);
        case C::Distance:
            return Compare3(ta->m_Distance, tb->m_Distance);
        case C::AverageSpeed:
            return Compare3(ta->m_AverageSpeed, tb->m_AverageSpeed);
        case C::MaxSpeed:
            return Compare3(ta->m_MaxSpeed, tb->m_MaxSpeed);
        case C::MaxAccel:
            return Compare3(ta->m_MaxAccel, tb->m_MaxAccel);
        case C::MaxRawSpeed:
            return Compare3(ta->m_MaxRawSpeed, tb->m_MaxRawSpeed);
        case C::DateAnalyse:
            return dates([](const CInfosTest& t, std::int64_t& d) { t.GetSortDateAnalyse(d); });
        case C::ForecastDate:
            return dates([](const CInfosTest& t, std::int64_t& d) { t.GetSortForecastDate(d); });
        case C::ActiveTime:
            return Compare3(ta->GetActiveSeconds(), tb->GetActiveSeconds());
        case C::ActivityRatio:
            return Compare3(ta->GetActivityRatio(), tb->GetActivityRatio());
        case C::InactiveTime:
            return Compare3(ta->m_Inactive, tb->m_Inactive);
        case C::InactivityRatio:
            return Compare3(ta->GetInactivityRatio(), tb->GetInactivityRatio());
        case C::TrackedRatio:
            return Compare3(ta->GetTrackedRatio(), tb->GetTrackedRatio());
        case C::LongestGap:
            // Compared as unsigned, in step with the cell text, so a negative gap would rank above
            // any positive one.
            return Compare3(static_cast<unsigned>(ta->m_InfosAnalyse.m_nMaxGapMs),
                            static_cast<unsigned>(tb->m_InfosAnalyse.m_nMaxGapMs));
        // By their texts.
        case C::Status:
        case C::Animal:
        case C::Protocol:
        case C::Comment:
        case C::Arena:
        case C::VideoSource:
            break;
        }
    }
    if (column >= 100 && column < 300)
    {
        // Numeric and list fields are compared by value or by the field's choice order. A text
        // field, or an id with no field behind it, goes on to the comparison of texts.
        const CField* field = m_Experiment.FindField(column - 100);
        if (field && (field->m_Type == kFieldNumeric || IsListField(field)))
            return CompareByField(*field, *ta, *tb);
    }
    // These are the shortened texts, so two long ones that differ only beyond kGridCellMaxChars
    // count as equal.
    return CompareUtf16(GetCellText(&a, column, true), GetCellText(&b, column, true));
}

// The order of group rows, and of tests under the title column. Choices of one field follow that
// field's order; choices of different fields and rows of different kinds are compared by text.
// Tests follow the effective order in the manner of GoesBefore, but with a result of three values,
// as the quick sort needs it.
int CReportGridModel::CompareRows(const CReportRow& a, const CReportRow& b) const
{
    const CExperiment& exp = m_Experiment;
    const tRowValue& va = a.m_Value;
    const tRowValue& vb = b.m_Value;
    if (va.m_Kind == RowKind::None || vb.m_Kind == RowKind::None)
        return 0;
    auto names = [&] { return CompareUtf16(va.GetText(exp), vb.GetText(exp)); };
    if (va.m_Kind == RowKind::Choice && vb.m_Kind == RowKind::Choice)
    {
        const CField* field = exp.FindField(va.m_nId);
        if (field && va.m_nId == vb.m_nId)
            return field->CompareChoiceOrder(va.m_nChoice, vb.m_nChoice);
        return names();
    }
    // The row without an animal comes before the named ones whatever its text. Partition turns the
    // sign for a descending sort, which then puts it last.
    if (va.m_Kind == RowKind::Animal && vb.m_Kind == RowKind::Animal && (va.m_nId < 0) != (vb.m_nId < 0))
        return va.m_nId < 0 ? -1 : 1;
    if (va.m_Kind == RowKind::Test && vb.m_Kind == RowKind::Test)
    {
        const CInfosTest* ta = exp.FindTest(va.m_nId);
        const CInfosTest* tb = exp.FindTest(vb.m_nId);
        if (!ta || !tb)
            return 0;
        const CField* field = m_nEffectiveOrder >= 0 ? exp.FindField(m_nEffectiveOrder) : nullptr;
        if (field && field->m_Category != kFieldOfAnimals)
        {
            const tFieldContent* ca = ta->FindFieldContent(exp, field->m_Id);
            const tFieldContent* cb = tb->FindFieldContent(exp, field->m_Id);
            if (!ca && !cb)
                return names();
            // A test with a value comes before one without, in ascending order.
            if (!cb)
                return -1;
            if (!ca)
                return 1;
            if (ca->m_IdChoice != cb->m_IdChoice)
                return field->CompareChoiceOrder(ca->m_IdChoice, cb->m_IdChoice);
            return names();
        }
        // Equal dates, the two far dates of undated tests among them, leave the decision to the
        // names.
        if (m_nEffectiveOrder == kOrderByDate)
        {
            const int byDate = Compare3(GetOrderDate(*ta), GetOrderDate(*tb));
            if (byDate != 0)
                return byDate;
        }
        return names();
    }
    return names();
}

// Where the values are equal, and for field types the switch doesn't treat, the titles decide.
// Tests without a value come last in ascending order and, since the caller turns the sign of the
// whole result, first in descending order.
int CReportGridModel::CompareByField(const CField& field, const CInfosTest& a, const CInfosTest& b) const
{
    const CExperiment& exp = m_Experiment;
    auto titles = [&] { return CompareUtf16(a.GetTitle(exp, false), b.GetTitle(exp, false)); };
    const tFieldContent* ca = a.FindFieldContent(exp, field.m_Id);
    const tFieldContent* cb = b.FindFieldContent(exp, field.m_Id);
    if (!ca && !cb)
        return titles();
    if (!cb)
        return -1;
    if (!ca)
        return 1;
    int result = 0;
    switch (field.m_Type)
    {
    case kFieldNumeric:
        result = Compare3(ca->m_dValue, cb->m_dValue);
        break;
    case kFieldChoice:
    case kFieldZoneChoice:
        result =
            ca->m_IdChoice != cb->m_IdChoice ? field.CompareChoiceOrder(ca->m_IdChoice, cb->m_IdChoice) : 0;
        break;
    case kFieldText:
        result = CompareUtf16(ca->m_Text, cb->m_Text);
        break;
    default:
        break;
    }
    return result != 0 ? result : titles();
}

// Icons and cell texts

int CReportGridModel::GetItemImage(const CReportRow* row) const
{
    // A result of -1 means no icon: for no row at all, and for a test row whose test isn't found.
    if (!row)
        return -1;
    const bool collapsed = row->m_bCollapsed;
    if (IsRootItem(row))
        return collapsed ? kGridIconCollapsed : kGridIconExpanded;
    const tRowValue& value = row->m_Value;
    switch (value.m_Kind)
    {
    case RowKind::Text:
        // Here the collapsed icon marks a text row that shows its state; another image is kept
        // whether the row is open or not.
        if (value.m_nImage == kGridIconCollapsed)
            return collapsed ? kGridIconCollapsed : kGridIconExpanded;
        return value.m_nImage;
    case RowKind::Test:
    {
        const CInfosTest* test = GetRowTest(row);
        if (!test)
            return -1;
        // A test on the marked list shows as pending, whatever its real status.
        if (IdInList(m_strMarkedTests, test->m_Id))
            return kGridIconPending;
        switch (test->GetStatus(m_Experiment, true))
        {
        case TestStatus::Acquired:
            return test->VideoFileExists(m_Experiment) ? kGridIconAcquired : kGridIconVideoMissing;
        case TestStatus::Analysed:
            return kGridIconAnalysed;
        case TestStatus::Excluded:
            return kGridIconExcluded;
        case TestStatus::Pending:
            return kGridIconPending;
        }
        return kGridIconPending;
    }
    case RowKind::Choice:
        return collapsed ? kGridIconCollapsed : kGridIconExpanded;
    default:
        return value.m_nImage;
    }
}

wxString FormatGridMeasure(double millimetres, int unit, int precision)
{
    // Written as a negation so that NaN gives an empty text too, along with zero and negative
    // values.
    if (!(millimetres > 0))
        return wxString();
    double value = millimetres;
    // Unit 1 is centimetres and 2 metres; any other value leaves millimetres. So 1234 with unit 2
    // and precision 2 is shown as 1.23.
    if (unit == 1)
        value /= 10;
    else if (unit == 2)
        value /= 1000;
    // Adding a half before the cut rounds to the nearest whole number: 12.5 becomes 13. A
    // precision other than 0 or 1 gives two decimals.
    if (precision == 0)
        return wxString::Format("%d", static_cast<int>(value + 0.5));
    return ShownDecimal(wxString::Format(precision == 1 ? "%.1f" : "%.2f", value));
}

// Picks the source by the kind of row. The root has text in the title column only; a group row has
// its name there and, from column 1000 on, the group's results; a test row has all its columns.
wxString CReportGridModel::GetCellText(const CReportRow* row, int idColumn, bool shorten) const
{
    if (!row)
        return wxString();
    wxString text;
    if (IsRootItem(row))
    {
        if (idColumn == ColumnId(TestColumn::Title))
            text = m_strRootText;
    }
    else if (const CInfosTest* test = GetRowTest(row))
    {
        text = GetTestCellText(row, *test, idColumn);
    }
    else if (idColumn == ColumnId(TestColumn::Title))
    {
        text = row->m_Value.GetText(m_Experiment);
    }
    else if (idColumn >= 1000)
    {
        text = GetGroupResultText(row, idColumn);
    }
    // Both line break characters go, so the cell stays on one line. The dots are added after the
    // cut, so a shortened text is three characters longer than the limit.
    text.Replace("\r", wxString());
    text.Replace("\n", wxString());
    if (shorten && text.length() > kGridCellMaxChars)
        text = text.Left(kGridCellMaxChars) + "...";
    return text;
}

// The text is empty when there is no results model, when group averages are switched off, when the
// row has no result row, or when the value is missing or negative.
wxString CReportGridModel::GetGroupResultText(const CReportRow* row, int idColumn) const
{
    if (!m_pResults || !m_pResults->m_Definition.m_ShowGroupAverages)
        return wxString();
    const int index = row->m_Value.m_nResultRow;
    // Column 1003 is value 3. Nothing here stops a negative index; the caller passes only columns
    // from 1000 on.
    const int i = idColumn - 1000;
    if (index < 0 || index >= static_cast<int>(m_pResults->m_GroupRows.size()))
        return wxString();
    const CResultTest& group = *m_pResults->m_GroupRows[static_cast<size_t>(index)];
    if (i >= group.GetCount() || group.m_Values[static_cast<size_t>(i)] < 0)
        return wxString();
    return FormatResultValue(m_pResults->m_Definition, group.m_Values[static_cast<size_t>(i)], true);
}

// The column id decides where the text comes from: the built-in columns first, then 100 to 299 for
// fields, 300 to 999 for the columns of m_pColumns and 1000 upwards for the results model. An id
// that fits none of them gives an empty text.
wxString CReportGridModel::GetTestCellText(const CReportRow* row, const CInfosTest& test, int idColumn) const
{
    const CExperiment& exp = m_Experiment;
    const CAppSettings& settings = AppCore().m_Settings;
    using C = TestColumn;
    if (const std::optional<TestColumn> builtIn = TestColumnOf(idColumn))
    {
        switch (*builtIn)
        {
        case C::Title:
            return row->m_Value.GetText(exp);
        case C::Id:
            return wxString::Format("%d", test.m_Id);
        case C::DateAcq:
            if (const CVideoFile* video = test.GetVideo(exp))
                return FormatDateTime(video->m_DateAcq, true);
            return wxString();
        case C::Status:
            return GetTestStatusText(test.GetStatus(exp, true));
        case C::Animal:
            if (const CAnimal* animal = test.GetAnimal(exp))
                return animal->m_Name;
            return wxString();
        case C::Protocol:
            if (const CProtocol* protocol = test.GetProtocol(exp))
                return protocol->m_Name;
            return wxString();
        case C::Duration:
            return settings.FormatDuration(test.m_Duration, false);
        case C::Distance:
            return FormatGridMeasure(test.m_Distance, settings.GetDistUnit(true),
                                     settings.GetDistPrecision(true));
        case C::AverageSpeed:
            return settings.FormatSpeed(test.m_AverageSpeed, false, false, false);
        case C::MaxSpeed:
            return settings.FormatSpeed(test.m_MaxSpeed, false, false, false);
        case C::MaxAccel:
            return FormatGridMeasure(test.m_MaxAccel, settings.GetAccelUnit(), settings.GetAccelPrecision());
        case C::MaxRawSpeed:
            return settings.FormatSpeed(test.m_MaxRawSpeed, false, false, false);
        case C::DateAnalyse:
            return FormatDateTime(test.m_DateAnalyse, true);
        case C::ForecastDate:
            return FormatDateTime(test.m_ForecastDateAcq, false);
        case C::Comment:
            return test.m_Comment;
        case C::ActiveTime:
            return settings.FormatDuration(test.GetActiveSeconds(), false);
        case C::ActivityRatio:
        {
            // The ratio is a fraction: 0.256 is shown as 25.60, and zero or a negative one as an
            // empty cell.
            const double ratio = test.GetActivityRatio();
            return ratio > 0 ? ShownDecimal(wxString::Format("%.2f", ratio * 100)) : wxString();
        }
        case C::InactiveTime:
            return settings.FormatDuration(test.m_Inactive, false);
        case C::InactivityRatio:
        {
            const double ratio = test.GetInactivityRatio();
            return ratio > 0 ? ShownDecimal(wxString::Format("%.2f", ratio * 100)) : wxString();
        }
        case C::Arena:
            return test.GetArenaName(exp);
        case C::VideoSource:
        {
            if (test.GetStatus(exp, false) == TestStatus::Pending)
                return wxString();
            wxString text;
            if (test.IsRecordedVideo(exp))
            {
                const CVideoFile* video = test.GetVideo(exp);
                // A recording whose video entry isn't found passes 0 as its date, since video may
                // be null here.
                text = FormatLang(IDS_RECORDED_ON, FormatDateTime(video ? video->m_DateAcq : 0, true));
            }
            else if (test.HasStoredVideoCopy(exp))
            {
                text = FormatLang(IDS_IMPORTED_FROM_FILE, test.GetVideoFilePath(exp, false, false));
            }
            else
            {
                text = test.GetVideoFilePath(exp, false, true);
            }
            // The note is added only to a text that isn't empty, so a test without any path
            // doesn't show it alone.
            if (!text.empty() && !test.VideoFileExists(exp))
                text = wxString::Format("%s ( %s )", text, LangString(IDS_FILE_NOT_FOUND));
            return text;
        }
        case C::TrackedRatio:
        {
            // A test that isn't analysed gets -1, so that it leaves through the same check as a
            // missing or zero ratio.
            const double ratio = test.IsAnalysed() ? test.GetTrackedRatio() : -1.0;
            if (!(ratio > 0))
                return wxString();
            // printf rounds; adding a twentieth first, as was once done, showed 12.30 as 12.4.
            return ShownDecimal(wxString::Format("%.1f", std::min(100.0, ratio * 100)));
        }
        case C::LongestGap:
            if (!test.IsAnalysed() || test.GetTrackedRatio() < 0)
                return wxString();
            // Milliseconds shown as seconds: 1250 gives 1.250.
            return ShownDecimal(
                wxString::Format("%.3f", static_cast<unsigned>(test.m_InfosAnalyse.m_nMaxGapMs) / 1000.0));
        }
    }
    if (idColumn >= 100 && idColumn < 300)
    {
        const CField* field = exp.FindField(idColumn - 100);
        const tFieldContent* value = field ? test.FindFieldContent(exp, field->m_Id) : nullptr;
        if (!value)
            return wxString();
        switch (field->m_Type)
        {
        case kFieldText:
            return value->m_Text;
        case kFieldNumeric:
            return wxString::Format("%g", value->m_dValue);
        default:
            return field->GetChoiceText(value->m_IdChoice, false, MakeZoneNameLookup(exp));
        }
    }
    if (idColumn >= 300 && idColumn < 1000)
        return m_pColumns && m_pColumns->HasColumn(idColumn) ? m_pColumns->GetColumnText(idColumn, test)
                                                             : wxString();
    if (idColumn >= 1000 && m_pResults)
        return GetResultCellText(*m_pResults, row->m_Value.m_nResultRow, idColumn - 1000,
                                 exp.FindProtocol(m_pResults->m_IdProtocol));
    return wxString();
}

// The view across rebuilds

wxString CReportGridModel::GetItemKey(const CReportRow* row) const
{
    // A test is known by its own key, wherever it stands in the tree. A group needs the keys of
    // the groups above it as well, outermost first, since the same choice may occur below several
    // parents. The root has no parent and adds nothing.
    if (!row)
        return wxString();
    wxString key = row->m_Value.GetKey();
    if (row->IsTest())
        return key;
    for (const CReportRow* parent = row->m_pParent; parent && parent->m_pParent; parent = parent->m_pParent)
        key = parent->m_Value.GetKey() + key;
    return key;
}

// Describes a row by kind, id and choice so that it can be found again in a rebuilt tree: 1 is a
// choice, 2 an animal, 3 a test, 4 the root or a text row and 5 a protocol. If the field, animal
// or test behind the row isn't found, the default item is returned.
tForecastItem CReportGridModel::MakeMemoItem(const CReportRow* row) const
{
    tForecastItem item;
    if (!row)
        return item;
    const tRowValue& v = row->m_Value;
    if (IsRootItem(row) || v.m_Kind == RowKind::Text)
    {
        item.m_nKind = 4;
        return item;
    }
    switch (v.m_Kind)
    {
    case RowKind::Choice:
        if (m_Experiment.FindField(v.m_nId))
            item = {1, v.m_nId, v.m_nChoice, 0};
        break;
    case RowKind::Animal:
        if (v.GetAnimal(m_Experiment))
            item = {2, v.m_nId, -1, 0};
        break;
    case RowKind::Test:
        if (GetRowTest(row))
            item = {3, v.m_nId, -1, 0};
        break;
    case RowKind::Protocol:
        item = {5, v.GetProtocol(m_Experiment) ? v.m_nId : -1, -1, 0};
        break;
    default:
        break;
    }
    return item;
}

// Reads what FormatSortState writes. Three semicolons mean that the groups' direction comes first:
// "1;108;0;" is groups ascending, column 108, descending. A shorter text holds only column and
// direction, and then the groups take the direction if the column is the title. An empty text or
// an empty column sets everything back to column 0, ascending.
void CReportGridModel::LoadSortState(const wxString& text)
{
    if (text.empty())
    {
        m_nSortColumn = 0;
        m_bAscending = true;
        m_bGroupsAscending = true;
        return;
    }
    const wxArrayString fields = wxSplit(text, ';', '\0');
    const bool withGroups = text.Freq(';') == 3;
    std::size_t next = 0;
    if (withGroups)
        m_bGroupsAscending = fields[next++] != "0";
    const wxString column = next < fields.size() ? fields[next] : wxString();
    // A lone semicolon sets only the column back and leaves both directions as they are, so it has
    // to be caught before the check for an empty column.
    if (text == ";")
    {
        m_nSortColumn = 0;
        return;
    }
    if (column.empty())
    {
        m_nSortColumn = 0;
        m_bAscending = true;
        m_bGroupsAscending = true;
        return;
    }
    long id = 0;
    column.ToLong(&id);
    m_nSortColumn = static_cast<int>(id);
    // A missing direction counts as ascending, and so does any text other than "0".
    m_bAscending = next + 1 >= fields.size() || fields[next + 1] != "0";
    if (!withGroups && m_nSortColumn == ColumnId(TestColumn::Title))
        m_bGroupsAscending = m_bAscending;
}

// The closing semicolon is needed: LoadSortState recognises this form by its three semicolons.
wxString CReportGridModel::FormatSortState() const
{
    return wxString::Format("%d;%d;%d;", m_bGroupsAscending ? 1 : 0, m_nSortColumn, m_bAscending ? 1 : 0);
}

void CReportGridModel::StoreSelection(int topRow, const std::vector<int>& selectedRows, int pageRows)
{
    // With nothing displayed the earlier memo stays, so storing an empty grid doesn't wipe it.
    if (m_DisplayedRows.empty())
        return;
    const int rows = static_cast<int>(m_DisplayedRows.size());
    m_Memo.m_Anchors = {};
    // Anchor 0 is the top row and the others are neighbours to fall back on if it is gone after
    // the rebuild. A top row of 5 keeps rows 5, 4 and 6; a top row of 0 or 1 keeps only itself and
    // the row below.
    if (topRow >= 0 && topRow < rows)
    {
        m_Memo.m_Anchors[0] = MakeMemoItem(GetRowItem(topRow));
        if (topRow >= 2)
        {
            m_Memo.m_Anchors[1] = MakeMemoItem(GetRowItem(topRow - 1));
            if (topRow + 1 < rows)
                m_Memo.m_Anchors[2] = MakeMemoItem(GetRowItem(topRow + 1));
        }
        else if (topRow + 1 < rows)
        {
            m_Memo.m_Anchors[1] = MakeMemoItem(GetRowItem(topRow + 1));
        }
    }
    m_Memo.m_Selected.clear();
    for (const int index : selectedRows)
    {
        tForecastItem item = MakeMemoItem(GetRowItem(index));
        const int offset = index - topRow;
        // The distance from the top row, or -1 for a row off the page. With top row 10 and 20 rows
        // a page, row 12 gives 2 and row 40 gives -1.
        item.m_nOffset = offset < 0 || offset > pageRows ? -1 : offset;
        if (item.m_nKind != 0)
            m_Memo.m_Selected.push_back(item);
    }
    m_Memo.m_strCollapsed.clear();
    m_Memo.m_strChecked.clear();
    for (std::size_t i = 0; i < m_Roots.size(); ++i)
    {
        const CReportRow* root = m_Roots[i].get();
        if (root->m_bCollapsed)
        {
            if (m_Memo.m_strCollapsed.empty())
                m_Memo.m_strCollapsed = "|";
            // A root is stored by its index, since its key is left out of the paths that
            // StoreGroupStates builds.
            m_Memo.m_strCollapsed += wxString::Format("r;%d|", static_cast<int>(i));
        }
        if (root->HasChildren())
            StoreGroupStates(root, wxString());
    }
}

void CReportGridModel::StoreGroupStates(const CReportRow* row, const wxString& path)
{
    // The path is made of the keys from below the root down to this row. RestoreGroupStates has to
    // build it in just the same way, or nothing will match.
    const wxString rowPath = path + (row->m_pParent ? row->m_Value.GetKey() : wxString());
    if (row->m_bCollapsed)
    {
        if (m_Memo.m_strCollapsed.empty())
            m_Memo.m_strCollapsed = "|";
        m_Memo.m_strCollapsed += rowPath + "|";
    }
    for (const auto& child : row->m_Children)
    {
        // Only fully checked rows are noted, not those in state 2. A test is stored under its own
        // key, so its check follows it into another group; a group is stored under its full path.
        // An opening bar and one after each entry let a search for "|key|" match whole entries
        // only.
        if (child->m_nCheck == 1)
        {
            if (m_Memo.m_strChecked.empty())
                m_Memo.m_strChecked = "|";
            if (!child->IsTest())
                m_Memo.m_strChecked += rowPath;
            m_Memo.m_strChecked += child->m_Value.GetKey() + "|";
        }
        if (child->HasChildren())
            StoreGroupStates(child.get(), rowPath);
    }
}

// Only sets checks and collapsed flags and doesn't clear any, so it expects newly built rows.
void CReportGridModel::RestoreGroupStates(CReportRow* row, const wxString& path)
{
    const wxString& collapsed = m_Memo.m_strCollapsed;
    for (const auto& child : row->m_Children)
    {
        const wxString childPath = path + child->m_Value.GetKey();
        const wxString checkKey = "|" + (child->IsTest() ? child->m_Value.GetKey() : childPath) + "|";
        if (m_Memo.m_strChecked.Contains(checkKey))
            child->m_nCheck = 1;
        if (!child->HasChildren())
            continue;
        RestoreGroupStates(child.get(), childPath);
        // Besides a list of paths the memo may hold "*", which collapses each group that has
        // children, or "t", which collapses only the groups whose first child is a test. The root
        // obeys neither: RestoreSelection looks for its index entry.
        if (collapsed == "*" || (collapsed == "t" && GetRowTest(child->m_Children.front().get())) ||
            collapsed.Contains(checkKey))
            child->m_bCollapsed = true;
    }
}

// Puts the stored view back onto a rebuilt tree and returns the selected rows, the marked row and
// the top row as display indexes. The collapsed groups come first and RefillRows second, because
// the searches go through the displayed rows. A selected row that is now inside a collapsed group
// isn't found.
CReportGridModel::tRestoredView CReportGridModel::RestoreSelection()
{
    tRestoredView view;
    for (std::size_t i = 0; i < m_Roots.size(); ++i)
    {
        CReportRow* root = m_Roots[i].get();
        if (m_Memo.m_strCollapsed.Contains(wxString::Format("|r;%d|", static_cast<int>(i))))
            root->m_bCollapsed = true;
        if (root->HasChildren())
            RestoreGroupStates(root, wxString());
    }
    RefillRows();

    const std::size_t wanted = m_Memo.m_Selected.size();
    for (std::size_t i = 0; i < m_DisplayedRows.size() && view.m_Selected.size() < wanted; ++i)
    {
        const tForecastItem item = MakeMemoItem(m_DisplayedRows[i]);
        for (std::size_t k = 0; k < wanted; ++k)
        {
            if (!item.SameRow(m_Memo.m_Selected[k]))
                continue;
            view.m_Selected.push_back(static_cast<int>(i));
            // The mark goes to the row that matches the first stored selection, wherever it now
            // stands.
            if (k == 0)
                view.m_nMark = static_cast<int>(i);
            break;
        }
    }

    const auto& anchors = m_Memo.m_Anchors;
    if (anchors[0].m_nId == -1)
        return view;
    // Anchors without an id can't be found, so the search may end once the others have been.
    const auto withId =
        std::count_if(anchors.begin(), anchors.end(), [](const tForecastItem& a) { return a.m_nId != -1; });
    std::array<int, 3> found{-1, -1, -1};
    int count = 0;
    for (std::size_t i = 0; i < m_DisplayedRows.size() && count < withId; ++i)
    {
        const tForecastItem item = MakeMemoItem(m_DisplayedRows[i]);
        for (std::size_t a = 0; a < anchors.size(); ++a)
        {
            // An anchor keeps the first row that matches it, and the break lets a row serve one
            // anchor only.
            if (found[a] < 0 && anchors[a].m_nId != -1 && item.SameRow(anchors[a]))
            {
                found[a] = static_cast<int>(i);
                ++count;
                break;
            }
        }
    }
    // The old top row is preferred, then its neighbours in the order stored. The first anchor's
    // offset is taken off whichever was found: position 10 with offset 3 gives 7, and the result
    // doesn't go below 0. If none was found, m_nTop keeps its initial value.
    const int position = found[0] >= 0 ? found[0] : (found[1] >= 0 ? found[1] : found[2]);
    if (position >= 0)
        view.m_nTop = std::max(0, position - anchors[0].m_nOffset);
    return view;
}

// The first items of positions fill the anchors and all that follow are selected rows; pos carries
// the reading place from one to the next. An anchor that can't be read gets the id -1, which
// RestoreSelection passes over. The stored checks are left alone.
void CReportGridModel::LoadSelectionMemo(const wxString& collapsed, const wxString& positions)
{
    std::size_t pos = 0;
    for (tForecastItem& anchor : m_Memo.m_Anchors)
    {
        if (!CMemoPosition::ParseItem(positions, pos, anchor))
            anchor = tForecastItem{0, -1, -1, -1};
    }
    m_Memo.m_Selected.clear();
    tForecastItem item;
    while (CMemoPosition::ParseItem(positions, pos, item))
    {
        if (item.m_nKind != 0)
            m_Memo.m_Selected.push_back(item);
    }
    m_Memo.m_strCollapsed = collapsed;
}

// Interaction

void CReportGridModel::ChartChanged()
{
    // Once set, every later change of the series rescales the chart at once.
    if (m_pResults && m_pResults->m_pChart)
        m_pResults->m_pChart->m_bLiveUpdate = true;
}

// m_nResultRow counts in m_Rows for a test and in m_GroupRows for a group, so the kind of row has
// to be settled before the index is used. A group also passes its key, which names it by its path.
void CReportGridModel::ShowRowSerie(CReportRow* row, int chartOrder, bool show)
{
    if (!m_pResults)
        return;
    if (GetRowTest(row))
        ShowTestSerie(*m_pResults, m_Experiment, row->m_Value.m_nResultRow, chartOrder, show, m_pStorePath);
    else
        ShowGroupSerie(*m_pResults, row->m_Value.m_nResultRow, chartOrder, GetItemKey(row), show,
                       m_pStorePath);
}

// A row in state 2 becomes checked, just as an unchecked one does. The result tells whether the
// chart and the experiment were changed, so it is false without a results model even though the
// check did change.
bool CReportGridModel::ToggleCheck(CReportRow* row)
{
    if (!row)
        return false;
    const int state = row->m_nCheck == 1 ? 0 : 1;
    row->m_nCheck = state;
    // The children come first and then the rows above, which are worked out afresh from their
    // children's states.
    if (m_bPropagateChecks)
    {
        if (row->HasChildren())
            SetCheckRecursive(row, state);
        if (row->m_pParent)
            UpdateParentChecks(row->m_pParent);
    }
    if (!m_pResults)
        return false;
    m_Experiment.SetModified();
    ShowRowSerie(row, row->m_nDisplayRow, state == 1);
    ChartChanged();
    return true;
}

void CReportGridModel::SetCheckRecursive(CReportRow* row, int state)
{
    for (const auto& child : row->m_Children)
    {
        child->m_nCheck = state;
        SetCheckRecursive(child.get(), state);
    }
}

// Climbs to the root, and each level reads the state just set below it. Children 1 and 1 give 1,
// while 1, 1 and 0 give 2. The start value -1 means that no child has been seen; it would be
// stored for a row without children, so the caller passes a parent.
void CReportGridModel::UpdateParentChecks(CReportRow* row)
{
    for (; row; row = row->m_pParent)
    {
        int state = -1;
        for (const auto& child : row->m_Children)
        {
            if (child->m_nCheck == 2 || (state >= 0 && child->m_nCheck != state))
            {
                state = 2;
                break;
            }
            state = child->m_nCheck;
        }
        row->m_nCheck = state;
    }
}

// All rows are handed the same chartOrder, so only the order of the calls tells them apart:
// siblings go from last to first, each one ahead of its own children. A collapsed child gets its
// own series, but what lies below it stays hidden.
void CReportGridModel::ShowChildSeries(CReportRow* row, int chartOrder)
{
    for (auto it = row->m_Children.rbegin(); it != row->m_Children.rend(); ++it)
    {
        CReportRow* child = it->get();
        ShowRowSerie(child, chartOrder, child->m_nCheck == 1);
        if (child->HasChildren() && !child->m_bCollapsed)
            ShowChildSeries(child, chartOrder);
    }
}

// Takes the series of the rows displayed below this one out of the chart. It stops at a collapsed
// row, whose inner series CollapseRow has already removed.
void CReportGridModel::HideChildSeries(CReportRow* row)
{
    if (row->m_bCollapsed)
        return;
    for (const auto& child : row->m_Children)
    {
        if (m_pResults && m_pResults->m_pChart)
        {
            const bool test = GetRowTest(child.get()) != nullptr;
            // A series is identified by the address of its result row, which comes from one list
            // for tests and from the other for groups.
            const CResultTestArray& rows = test ? m_pResults->m_Rows : m_pResults->m_GroupRows;
            const int index = child->m_Value.m_nResultRow;
            if (index >= 0 && index < static_cast<int>(rows.size()))
                m_pResults->m_pChart->RemoveSerie(rows[static_cast<std::size_t>(index)].get());
        }
        HideChildSeries(child.get());
    }
}

// The result is true only when a results model is attached and so the chart and the experiment
// changed. Without one the row still opens, but the result is false.
bool CReportGridModel::ExpandRow(CReportRow* row)
{
    if (!row || !row->m_bCollapsed || !row->HasChildren())
        return false;
    row->m_bCollapsed = false;
    // Opening a row doesn't move the row itself, so its display number can be used before
    // RefillRows.
    if (m_pResults)
        ShowChildSeries(row, row->m_nDisplayRow);
    RefillRows();
    if (!m_pResults)
        return false;
    m_Experiment.SetModified();
    ChartChanged();
    return true;
}

bool CReportGridModel::CollapseRow(CReportRow* row)
{
    if (!row || row->m_bCollapsed || !row->HasChildren())
        return false;
    // Must come before the flag is set: HideChildSeries returns at once for a collapsed row and
    // would leave the series in the chart.
    HideChildSeries(row);
    row->m_bCollapsed = true;
    RefillRows();
    if (!m_pResults)
        return false;
    m_Experiment.SetModified();
    ChartChanged();
    return true;
}

// Gives one line a level, outermost first and without the root, each indented by two more spaces
// than the last. For T below B below A, the first step gives B with T indented by two. The next
// step widens the existing indents before it puts A on top, so B ends at two and T at four.
wxString CReportGridModel::GetItemPathText(int displayRow) const
{
    const CReportRow* row = GetRowItem(displayRow);
    if (!row)
        return wxString();
    wxString text = row->m_Value.GetText(m_Experiment);
    for (const CReportRow* parent = row->m_pParent; parent && parent->m_pParent; parent = parent->m_pParent)
    {
        text.Replace("\r\n  ", "\r\n    ");
        text = parent->m_Value.GetText(m_Experiment) + "\r\n  " + text;
    }
    return text;
}

// Searches the whole subtree and returns right after the removal, because the loop's iterators no
// longer hold then. The subtree's own top row isn't compared. The displayed list still has the old
// pointers afterwards, so RefillRows has to follow.
bool CReportGridModel::RemoveItem(CReportRow* subtree, const CReportRow* row)
{
    for (const auto& child : subtree->m_Children)
    {
        if (child.get() == row)
        {
            subtree->RemoveChild(row);
            return true;
        }
        if (RemoveItem(child.get(), row))
            return true;
    }
    return false;
}
