/*
 * Builds the entries and the selection of the unit and precision lists: the public functions
 * supply three texts, and Choices numbers them and finds the current one.
 */
#include "results/UnitChoices.h"

#include "core/AppCore.h"

namespace
{
constexpr int kDefaultText = 552;

tChoiceList Choices(const wxString (&texts)[3], int current, bool withDefault)
{
    tChoiceList list;
    if (withDefault)
        list.m_Entries.push_back({LangString(kDefaultText), -1});
    for (int i = 0; i < 3; ++i)
        list.m_Entries.push_back({texts[i], i});
    // Compares the data, not the position: with the default entry in front, current 1 selects
    // index 2. Without a match, m_Selection keeps its initial value.
    for (std::size_t i = 0; i < list.m_Entries.size(); ++i)
        if (list.m_Entries[i].m_Data == current)
            list.m_Selection = int(i);
    return list;
}

tChoiceList TextChoices(const int (&ids)[3], int current, bool withDefault)
{
    const wxString texts[3] = {LangString(ids[0]), LangString(ids[1]), LangString(ids[2])};
    return Choices(texts, current, withDefault);
}
} // namespace

tChoiceList GetSpeedUnitChoices(int current, bool withDefault)
{
    // The order of the ids fixes the data: the first text gets 0, the last 2. Reordering them
    // would give values already in use another unit.
    return TextChoices({479, 480, 550}, current, withDefault);
}

tChoiceList GetDistanceUnitChoices(int current, bool withDefault)
{
    return TextChoices({154, 153, 547}, current, withDefault);
}

tChoiceList GetAccelUnitChoices(int current, bool withDefault)
{
    return TextChoices({519, 520, 551}, current, withDefault);
}

tChoiceList GetAreaUnitChoices(int current, bool withDefault)
{
    return TextChoices({624, 625, 626}, current, withDefault);
}

tChoiceList GetPrecisionChoices(int current, bool withDefault)
{
    const wxString texts[3] = {"0", "1", "2"};
    return Choices(texts, current, withDefault);
}

tChoiceList GetDurationUnitChoices(int current)
{
    tChoiceList list = TextChoices({865, 297, 296}, current, false);
    // This list has no default entry, so a current of 7 falls back to index 0.
    if (list.m_Selection < 0)
        list.m_Selection = 0;
    return list;
}
