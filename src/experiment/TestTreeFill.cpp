/*
 * Builds the tests part of a tree by recursion over grouping levels: a node per protocol, below it
 * the levels of that protocol's group-by list, and the matching tests in the innermost nodes.
 * FillLevel decides what a level becomes, and FillBelow either steps to the next level or ends in
 * InsertGroupTests. Two stacks of field choices carry the choices of the enclosing nodes down to
 * the test filter. The running test count shows whether a branch received a test, so a node goes
 * in first and is removed again if it stayed empty. The comparison functions also serve lists
 * outside the tree.
 */
#include "experiment/TestTreeFill.h"

#include "experiment/Experiment.h"
#include "experiment/TestNameTemplate.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace
{

// Reduces a comparison result to -1, 0 or 1: 5 gives 1 - 0 = 1, and -7 gives 0 - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Compares by wxString::Cmp, which regards case: "B" comes before "a" here, while CompareTreeTexts
// puts it after.
int CompareTitles(const CExperiment& experiment, const CInfosTest& a, const CInfosTest& b)
{
    return Sign(a.GetTitle(experiment, false).Cmp(b.GetTitle(experiment, false)));
}

// The date that stands for "undated". If GetFarDate rejects its argument, the largest 64-bit value
// takes its place, so undated tests still sort last and no exception leaves a running sort.
std::int64_t FarDate()
{
    try
    {
        return CInfosTest::GetFarDate();
    }
    catch (const std::invalid_argument&)
    {
        return INT64_MAX;
    }
}

// The acquisition date of its video, else the planned one, else after every real date.
std::int64_t SortDate(const CExperiment& experiment, const CInfosTest& test)
{
    // A date of 0 counts as no date, so a test whose video has none falls back to the planned
    // date.
    if (const CVideoFile* video = test.GetVideo(experiment); video && video->m_DateAcq != 0)
        return video->m_DateAcq;
    return test.m_ForecastDateAcq != 0 ? test.m_ForecastDateAcq : FarDate();
}

// The animal of the node of the tests that have none; -1 already means any animal.
constexpr int kWithoutAnimal = -3;

bool IsChoiceField(const CField& field)
{
    return field.m_Type == kFieldChoice || field.m_Type == kFieldZoneChoice;
}

// Serves a single fill. It keeps references to the caller's collapsed list and show flags, so it
// must not outlive the call that made it.
class CTestTreeFiller
{
public:
    CTestTreeFiller(CExperiment& experiment, ITestTree& tree, const wxString& collapsed,
                    const std::array<bool, 4>& show)
        : m_experiment(experiment), m_tree(tree), m_collapsed(collapsed), m_show(show),
          m_zoneNames(MakeZoneNameLookup(experiment))
    {
    }

    void FillLevel(ITestTree::Item parent, int level, int idProtocol, int idAnimal, const wxString& prefix);
    int Count() const { return m_count; }

private:
    int LevelCount(int idProtocol)
    {
        return GetProtocolIntListCount(m_experiment.m_GroupByLists, idProtocol, m_experiment.Fields());
    }
    // The last level gets the tests themselves. With a count of 2, level 0 goes on to level 1, and
    // level 1 inserts the tests.
    void FillBelow(ITestTree::Item node, int level, int count, int idProtocol, int idAnimal,
                   const wxString& path)
    {
        if (level + 1 >= count)
            InsertGroupTests(node, idProtocol, idAnimal);
        else
            FillLevel(node, level + 1, idProtocol, idAnimal, path);
    }
    // The bars on both sides make the match exact: with "|p33|" in the list, the path p3 is looked
    // up as "|p3|" and is not found. It must run after the node's children are in, because Expand
    // leaves a childless item as it is.
    void ExpandUnlessCollapsed(ITestTree::Item node, const wxString& path)
    {
        if (!m_collapsed.Contains("|" + path + "|"))
            m_tree.Expand(node, true);
    }
    bool AnimalMatches(int idAnimal) const;
    bool SubtreeHasAnimal(ITestTree::Item node) const;
    void FillProtocols(ITestTree::Item parent, int level, const wxString& prefix);
    void FillAnimals(ITestTree::Item parent, int level, int count, int idProtocol, const wxString& prefix);
    void FillChoices(ITestTree::Item parent, int level, int count, const CField& field, int idProtocol,
                     int idAnimal, const wxString& prefix);
    void InsertGroupTests(ITestTree::Item parent, int idProtocol, int idAnimal);

    CExperiment& m_experiment;
    ITestTree& m_tree;
    const wxString& m_collapsed;
    const std::array<bool, 4>& m_show;
    ZoneNameLookup m_zoneNames;
    // The choices of the nodes enclosing the current one, used as stacks: FillChoices pushes
    // before it fills a node and pops afterwards.
    std::vector<tFieldChoice> m_animalChoices;
    std::vector<tFieldChoice> m_testChoices;
    // Tests inserted so far in the whole fill. Callers compare it before and after a branch to
    // learn whether the branch got one.
    int m_count = 0;
};

// Chooses by the level's entry in the group-by list: -1 stands for the animals, any other value
// for a field. A protocol of -1 marks the start of the fill, before there is a protocol whose list
// could be read.
void CTestTreeFiller::FillLevel(ITestTree::Item parent, int level, int idProtocol, int idAnimal,
                                const wxString& prefix)
{
    if (idProtocol == -1)
    {
        FillProtocols(parent, level, prefix);
        return;
    }
    const int count = LevelCount(idProtocol);
    const int idField = GetProtocolIntListItem(m_experiment.m_GroupByLists, idProtocol, level);
    if (idField == -1)
    {
        FillAnimals(parent, level, count, idProtocol, prefix);
        return;
    }
    const CField* field = idField == INT_MAX ? nullptr : m_experiment.FindField(idField);
    // The recursion continues with the same parent and the same prefix, so a skipped level leaves
    // no key in the paths of the nodes below it.
    if (!field || !IsChoiceField(*field))
    {
        // A level that cannot group is skipped without a node.
        FillBelow(parent, level, count, idProtocol, idAnimal, prefix);
        return;
    }
    FillChoices(parent, level, count, *field, idProtocol, idAnimal, prefix);
}

// Protocol nodes stay even without tests, unlike choice nodes. Each protocol has its own number of
// levels, so LevelCount is asked again for each one.
void CTestTreeFiller::FillProtocols(ITestTree::Item parent, int level, const wxString& prefix)
{
    for (const auto& protocol : m_experiment.Protocols())
    {
        const ITestTree::Item node =
            m_tree.InsertSorted(parent, protocol->m_Name, kTreeImgProtocol, {protocol->m_Id, -1});
        const wxString path = prefix + wxString::Format("p%d", protocol->m_Id);
        // A protocol without grouping levels takes its tests directly. Calling FillLevel here
        // would ask for a list entry past the end.
        if (level >= LevelCount(protocol->m_Id))
            InsertGroupTests(node, protocol->m_Id, -1);
        else
            FillLevel(node, level, protocol->m_Id, -1, path);
        ExpandUnlessCollapsed(node, path);
    }
}

// The animal must agree with every animal-field choice on the stack. A stored value has to equal
// the choice, and a missing value agrees with -1 alone: an animal without a value passes {field,
// -1} and fails {field, 4}.
bool CTestTreeFiller::AnimalMatches(int idAnimal) const
{
    for (const tFieldChoice& pair : m_animalChoices)
    {
        const tFieldContent* value = m_experiment.FindAnimalFieldContent(idAnimal, pair.m_IdField);
        if (value ? value->m_IdChoice != pair.m_IdChoice : pair.m_IdChoice != -1)
            return false;
    }
    return true;
}

void CTestTreeFiller::FillAnimals(ITestTree::Item parent, int level, int count, int idProtocol,
                                  const wxString& prefix)
{
    for (const auto& animal : m_experiment.Animals())
    {
        // Below a choice of an animal field, an animal with another value gets no node, so it does
        // not turn up under each sibling choice.
        if (level >= 1 && !m_animalChoices.empty() && !AnimalMatches(animal->m_Id))
            continue;
        const ITestTree::Item node =
            m_tree.InsertSorted(parent, animal->m_Name, kTreeImgAnimal, {animal->m_Id, -1});
        const wxString path = prefix + wxString::Format("a%d", animal->m_Id);
        FillBelow(node, level, count, idProtocol, animal->m_Id, path);
        ExpandUnlessCollapsed(node, path);
        // An animal without tests shows only under the protocol of its default arena.
        if (!m_tree.HasChildren(node) && animal->m_IdDefaultProtocol != idProtocol)
            m_tree.Delete(node);
    }
    // The tests without an animal have no animal field value: their node comes first, under
    // no-value choices only, and only when it holds a test.
    if (std::any_of(m_animalChoices.begin(), m_animalChoices.end(),
                    [](const tFieldChoice& pair) { return pair.m_IdChoice != -1; }))
        return;
    // Goes in after the loop, so InsertSorted above compared animal names with each other and not
    // with the placeholder text. Index 0 then puts the node ahead of them.
    const ITestTree::Item node =
        m_tree.InsertItem(parent, 0, GetUndefinedPlaceholder(), kTreeImgAnimal, {-1, -1});
    const wxString path = prefix + "a-1";
    const int before = m_count;
    FillBelow(node, level, count, idProtocol, kWithoutAnimal, path);
    if (m_count == before)
        m_tree.Delete(node);
    else
        ExpandUnlessCollapsed(node, path);
}

// Looks at the image, which tells animals from choice nodes and tests without asking the
// experiment.
bool CTestTreeFiller::SubtreeHasAnimal(ITestTree::Item node) const
{
    for (ITestTree::Item child = m_tree.GetFirstChild(node); child; child = m_tree.GetNextSibling(child))
    {
        if (m_tree.GetItemImage(child) == kTreeImgAnimal || SubtreeHasAnimal(child))
            return true;
    }
    return false;
}

// Starts at -1 so that the node of the values without a choice comes first; the others follow in
// the field's own order, not sorted by text. For -1 the key is 65535, so below protocol 3 the path
// is "p3u65535", while the item data keeps the plain -1.
void CTestTreeFiller::FillChoices(ITestTree::Item parent, int level, int count, const CField& field,
                                  int idProtocol, int idAnimal, const wxString& prefix)
{
    const bool animalField = field.m_Category == kFieldOfAnimals;
    const bool testField = field.m_Category == kFieldOfTests;
    for (int i = -1; i < static_cast<int>(field.m_Choices.size()); ++i)
    {
        const int idChoice = i < 0 ? -1 : field.m_Choices[static_cast<size_t>(i)]->m_Id;
        // Has to be on the stack before FillBelow, since AnimalMatches and InsertGroupTests read
        // it there.
        if (animalField)
            m_animalChoices.push_back({field.m_Id, idChoice});
        else if (testField)
            m_testChoices.push_back({field.m_Id, idChoice});
        const ITestTree::Item node =
            m_tree.AppendItem(parent, field.GetChoiceText(idChoice, true, m_zoneNames), kTreeImgTestsGroup,
                              {field.m_Id, idChoice});
        const wxString path = prefix + wxString::Format("u%d", ChoiceKey(idChoice));
        const int before = m_count;
        FillBelow(node, level, count, idProtocol, idAnimal, path);
        // Animals without tests still show under the choice of their animal field.
        if (m_count == before && !(animalField && SubtreeHasAnimal(node)))
            m_tree.Delete(node);
        else
            ExpandUnlessCollapsed(node, path);
        // Undoes the push with the same conditions. A choice left behind would also filter the
        // following siblings, and their tests would be missing.
        if (animalField)
            m_animalChoices.pop_back();
        else if (testField)
            m_testChoices.pop_back();
    }
}

// Collects the tests that pass all filters, sorts them and appends them in that order. The sorts
// are stable, so tests that compare equal keep the order of the experiment's list.
void CTestTreeFiller::InsertGroupTests(ITestTree::Item parent, int idProtocol, int idAnimal)
{
    struct tEntry
    {
        const CInfosTest* test;
        wxString title;
    };
    std::vector<tEntry> entries;
    for (const auto& [id, test] : m_experiment.Tests())
    {
        if (idProtocol != -1 && test->m_IdProtocol != idProtocol)
            continue;
        // Three cases: kWithoutAnimal takes the tests for which no animal is found, -1 takes tests
        // of any animal, and another id takes that animal's tests.
        if (idAnimal == kWithoutAnimal ? test->GetAnimal(m_experiment) != nullptr
                                       : idAnimal != -1 && test->m_IdAnimal != idAnimal)
            continue;
        if (!test->MatchesChoices(m_experiment, idAnimal == kWithoutAnimal ? -1 : idAnimal, m_animalChoices,
                                  m_testChoices))
            continue;
        // A test hidden by its state does not raise m_count, so a choice node whose tests are all
        // hidden counts as empty.
        if (!m_show[StatusIndex(test->GetStatus(m_experiment, true))])
            continue;
        // The title is kept with the entry, so the title sort does not build it again for each
        // comparison.
        entries.push_back({test.get(), test->GetTitle(m_experiment, false)});
    }
    // Sorted before they go in: the same order as a sort of the children, without the tree's
    // costly sort.
    if (m_experiment.m_nOrderField != -1)
        std::stable_sort(entries.begin(), entries.end(),
                         [this](const tEntry& a, const tEntry& b)
                         { return CompareTestsById(m_experiment, a.test->m_Id, b.test->m_Id) < 0; });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [](const tEntry& a, const tEntry& b)
                         { return CompareTreeTexts(a.title, b.title) < 0; });
    for (const tEntry& entry : entries)
    {
        m_tree.AppendItem(parent, entry.title, entry.test->GetStatusIcon(m_experiment, true),
                          {entry.test->m_Id, -1});
        ++m_count;
    }
}

} // namespace

// Works below parent alone and leaves parent's own expansion to the caller. Existing children are
// not removed, so a refill needs an emptied parent.
int FillTestTree(CExperiment& experiment, ITestTree& tree, ITestTree::Item parent, const wxString& collapsed,
                 const std::array<bool, 4>& show)
{
    CTestTreeFiller filler(experiment, tree, collapsed, show);
    filler.FillLevel(parent, 0, -1, -1, wxString());
    return filler.Count();
}

// Ties in the sort field are settled by title. An id without a test sorts ahead of one that has a
// test.
int CompareTestsById(const CExperiment& experiment, int idTest1, int idTest2)
{
    const CInfosTest* a = experiment.FindTest(idTest1);
    const CInfosTest* b = experiment.FindTest(idTest2);
    if (!a)
        return -1;
    if (!b)
        return 1;
    const int order = experiment.m_nOrderField;
    if (order >= 0)
    {
        const CField* field = experiment.FindField(order);
        if (field && field->m_Category == kFieldOfTests)
        {
            const tFieldContent* va = a->FindFieldContent(experiment, order);
            const tFieldContent* vb = b->FindFieldContent(experiment, order);
            // Tests without a value come after those with one, and by title among themselves.
            if (!va && !vb)
                return CompareTitles(experiment, *a, *b);
            if (!vb)
                return -1;
            if (!va)
                return 1;
            if (va->m_IdChoice != vb->m_IdChoice)
                return field->CompareChoiceOrder(va->m_IdChoice, vb->m_IdChoice);
        }
        return CompareTitles(experiment, *a, *b);
    }
    if (order == -2)
    {
        const std::int64_t da = SortDate(experiment, *a);
        const std::int64_t db = SortDate(experiment, *b);
        if (da != db)
            return da < db ? -1 : 1;
    }
    return CompareTitles(experiment, *a, *b);
}

// The pointers stay owned by the experiment and hold only as long as it keeps those animals.
std::vector<CAnimal*> GetAnimalsInNameOrder(const CExperiment& experiment, int idProtocol)
{
    std::vector<CAnimal*> animals;
    for (const auto& animal : experiment.Animals())
    {
        if (idProtocol != -1 && animal->m_IdDefaultProtocol != idProtocol)
            continue;
        animals.push_back(animal.get());
    }
    std::stable_sort(animals.begin(), animals.end(),
                     [](const CAnimal* a, const CAnimal* b) { return a->m_Name.Cmp(b->m_Name) < 0; });
    return animals;
}
