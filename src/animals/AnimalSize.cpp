/*
 * Converts size bounds to and from scaled bounds, matches ranges to the fixed classes, and reads,
 * writes and words the result. A tAnimalSize holds one range in three forms: bounds, scaled bounds
 * and class. The setters fill all three from the form they are given, while LookupAnimalSizeClass
 * refreshes the class alone. Parsing goes through the same setters, so a stored text takes its
 * range from its bounds and has the rest worked out again. Two tables drive this: kClasses for the
 * classes and their texts, kPoints for the conversion.
 */
#include "animals/AnimalSize.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"

#include "LangIds.h"

#include <climits>
#include <cmath>
#include <iterator>

namespace
{
struct tSizeClass
{
    int m_SingularText;
    int m_PluralText;
    int m_Min;
    int m_Max;
};

// The index in this table is the class number, which is also written to the stored text, so rows
// must keep their places. No two rows have the same range, so FindClass can match one at most.
const tSizeClass kClasses[kAnimalSizeClassCount] = {
    {402, 840, 10, 30},  {403, 841, 20, 40},   {404, 842, 30, 70},   {831, 843, 30, 100},
    {832, 844, 80, 240}, {833, 845, 170, 360}, {1162, 1165, 10, 70}, {1163, 1166, 30, 360},
};

struct tPoint
{
    int m_Bound;
    double m_Scaled;
};

// Both columns rise strictly, which the searches in either direction rely on. A class bound need
// not be a point: 100 lies between 80 and 170 and converts to 100 - 45 / 90 * 70 = 65.
const tPoint kPoints[] = {{10, 5},  {20, 10},   {30, 20},   {40, 30},  {70, 50},
                          {80, 55}, {170, 100}, {240, 125}, {360, 185}};
constexpr size_t kPointCount = std::size(kPoints);

// Truncates like a cast, but a bound far outside the table must not overflow.
int TruncateToInt(double v)
{
    // NaN would pass both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

void SetDefault(tAnimalSize& size)
{
    size = tAnimalSize();
    SetAnimalSizeRange(size, 10, 70);
}

int FindClass(int min, int max)
{
    for (int i = 0; i < kAnimalSizeClassCount; ++i)
        if (kClasses[i].m_Min == min && kClasses[i].m_Max == max)
            return i;
    return -1;
}
} // namespace

double ConvertAnimalSize(int bound)
{
    if (bound < 1)
        return -1.0;
    const double v = bound;
    // Below the first point the slope is fixed at 0.5: a bound of 9 gives 5 - 1 * 0.5 = 4.5.
    if (bound < kPoints[0].m_Bound)
        return kPoints[0].m_Scaled - (kPoints[0].m_Bound - v) * 0.5;
    for (size_t i = 0; i < kPointCount; ++i)
    {
        if (bound == kPoints[i].m_Bound)
            return kPoints[i].m_Scaled;
        if (i > 0 && bound < kPoints[i].m_Bound)
        {
            // Straight line between two points: 50 lies between 40 and 70 and gives 50 - 20 / 30 *
            // 20, about 36.67.
            const tPoint& a = kPoints[i - 1];
            const tPoint& b = kPoints[i];
            return b.m_Scaled - (b.m_Scaled - a.m_Scaled) / (b.m_Bound - a.m_Bound) * (b.m_Bound - v);
        }
    }
    // Past the table the last segment simply goes on: 480 gives 185 + 60 / 120 * 120 = 245.
    const tPoint& a = kPoints[kPointCount - 2];
    const tPoint& b = kPoints[kPointCount - 1];
    return b.m_Scaled + (b.m_Scaled - a.m_Scaled) / (b.m_Bound - a.m_Bound) * (v - b.m_Bound);
}

// Walks the same points the other way and rounds to a whole bound. A bound survives the round trip
// only while the scaled value keeps its decimals: 50 becomes 36.67 and returns as 50, but a
// truncated 36 gives 70 - 30 / 20 * 14 = 49.
int ConvertAnimalSizeBack(double s)
{
    double v;
    if (s < kPoints[0].m_Scaled)
        v = kPoints[0].m_Bound - 2 * (kPoints[0].m_Scaled - s);
    else if (s > kPoints[kPointCount - 1].m_Scaled)
    {
        const tPoint& a = kPoints[kPointCount - 2];
        const tPoint& b = kPoints[kPointCount - 1];
        v = (b.m_Bound - a.m_Bound) / (b.m_Scaled - a.m_Scaled) * (s - b.m_Scaled) + b.m_Bound;
    }
    else
    {
        v = kPoints[kPointCount - 1].m_Bound;
        for (size_t i = 0; i < kPointCount; ++i)
        {
            if (s == kPoints[i].m_Scaled)
            {
                v = kPoints[i].m_Bound;
                break;
            }
            if (i > 0 && s < kPoints[i].m_Scaled)
            {
                const tPoint& a = kPoints[i - 1];
                const tPoint& b = kPoints[i];
                v = b.m_Bound - (b.m_Bound - a.m_Bound) / (b.m_Scaled - a.m_Scaled) * (b.m_Scaled - s);
                break;
            }
        }
    }
    return TruncateToInt(v + 0.5);
}

void SetAnimalSizeRange(tAnimalSize& size, int min, int max)
{
    size.m_Min = min;
    size.m_Max = max;
    size.m_Class = FindClass(min, max);
    size.m_ScaledMin = ConvertAnimalSize(min);
    size.m_ScaledMax = ConvertAnimalSize(max);
}

// A class outside the table is kept in m_Class as given, while the bounds and scaled bounds all
// become -1.
void SetAnimalSizeClass(tAnimalSize& size, int sizeClass)
{
    size.m_Class = sizeClass;
    const bool known = sizeClass >= 0 && sizeClass < kAnimalSizeClassCount;
    size.m_Min = known ? kClasses[sizeClass].m_Min : -1;
    size.m_Max = known ? kClasses[sizeClass].m_Max : -1;
    size.m_ScaledMin = ConvertAnimalSize(size.m_Min);
    size.m_ScaledMax = ConvertAnimalSize(size.m_Max);
}

// Scaled bounds 10 and 30 convert back to 20 and 40, which is class 1; a pair that meets no table
// row gets class -1.
void ClassifyAnimalSize(tAnimalSize& size, int scaledMin, int scaledMax)
{
    size.m_ScaledMin = scaledMin;
    size.m_ScaledMax = scaledMax;
    size.m_Min = ConvertAnimalSizeBack(scaledMin);
    size.m_Max = ConvertAnimalSizeBack(scaledMax);
    size.m_Class = FindClass(size.m_Min, size.m_Max);
}

void LookupAnimalSizeClass(tAnimalSize& size)
{
    size.m_Class = FindClass(size.m_Min, size.m_Max);
}

void ParseAnimalSize(tAnimalSize& size, const wxString& text, int legacyMin, int legacyMax)
{
    // Set first, so that each early return below leaves a complete size.
    SetDefault(size);
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    if (trimmed.empty())
    {
        // Old files keep only the scaled bounds.
        if (legacyMin >= 0 && legacyMin < legacyMax)
            ClassifyAnimalSize(size, legacyMin, legacyMax);
        return;
    }
    // The fields are read in the order FormatAnimalSize writes them. Those whose result is dropped
    // are read just to move on: the flag keeps its default, and the scaled bounds are recomputed
    // from the bounds.
    CStringTokenizer tok(trimmed, "|");
    bool end = false;
    tok.NextInt(end);
    tok.NextInt(end);
    const int storedClass = tok.NextInt(end);
    tok.NextInt(end);
    tok.NextInt(end);
    const int min = tok.NextInt(end);
    const int max = tok.NextInt(end);
    if (end || storedClass < -1 || storedClass >= kAnimalSizeClassCount)
        return;
    // The stored class is not trusted: the bounds decide.
    if (min >= 0 && min < max)
        SetAnimalSizeRange(size, min, max);
    else if (storedClass >= 0)
        SetDefault(size);
    else
        SetAnimalSizeRange(size, 10, 70);
}

// The default size gives "0|1|6|5|50|10|70". Scaled bounds lose their decimals here, which does no
// harm on reading because they are computed afresh.
wxString FormatAnimalSize(const tAnimalSize& size)
{
    return wxString::Format("%d|%d|%d|%d|%d|%d|%d", 0, size.m_Flag, size.m_Class,
                            TruncateToInt(size.m_ScaledMin), TruncateToInt(size.m_ScaledMax), size.m_Min,
                            size.m_Max);
}

wxString FormatAnimalSizeRange(int min, int max)
{
    return FormatLang(IDS_ANIMAL_SIZE_RANGE_FMT, min, max);
}

wxString FormatAnimalSizeClass(int sizeClass)
{
    if (sizeClass < 0 || sizeClass >= kAnimalSizeClassCount)
        return wxString();
    return FormatAnimalSizeRange(kClasses[sizeClass].m_Min, kClasses[sizeClass].m_Max);
}

wxString FormatAnimalSizeText(const tAnimalSize& size, bool withName, bool plural)
{
    const bool known = size.m_Class >= 0 && size.m_Class < kAnimalSizeClassCount;
    // Class -1 words the size's own bounds, a table class words the row's; another number leaves
    // the range empty.
    const wxString range = size.m_Class == -1 ? FormatAnimalSizeRange(size.m_Min, size.m_Max)
                                              : FormatAnimalSizeClass(size.m_Class);
    if (!withName)
        return range;
    wxString name;
    if (known)
        name =
            LangString(plural ? kClasses[size.m_Class].m_PluralText : kClasses[size.m_Class].m_SingularText);
    else
        name = LangString(plural ? 834 : 839);
    return wxString::Format("%s ( %s )", name, range);
}

std::vector<tAnimalSizeComboItem> GetAnimalSizeComboItems(const tAnimalSize& size, bool plural,
                                                          int& selection)
{
    // Classes in display order. A position in the list is therefore not a class number, and each
    // item carries its class.
    static const int kOrder[kAnimalSizeClassCount] = {6, 7, 0, 1, 2, 3, 4, 5};
    std::vector<tAnimalSizeComboItem> items;
    selection = -1;
    for (int c : kOrder)
    {
        const tSizeClass& row = kClasses[c];
        const wxString name = LangString(plural ? row.m_PluralText : row.m_SingularText);
        items.push_back({name + FormatLang(IDS_ANIMAL_SIZE_BOUNDS_FMT, row.m_Min, row.m_Max), c});
        // The bounds decide, not m_Class: a range of 10 to 70 selects index 0, which is class 6.
        if (row.m_Min == size.m_Min && row.m_Max == size.m_Max)
            selection = static_cast<int>(items.size()) - 1;
    }
    items.push_back({LangString(IDS_CUSTOMIZED), -1});
    // A proper range that matches no class selects the last entry, index 8. An empty or reversed
    // range falls through to the first entry.
    if (selection < 0 && size.m_Min < size.m_Max)
        selection = static_cast<int>(items.size()) - 1;
    if (selection < 0)
        selection = 0;
    return items;
}
