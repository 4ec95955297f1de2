/*
 * Checks how an animal's size is converted, classified, stored as text and shown, and how its
 * default arena and field values are parsed, set and copied. A size holds bounds in cm², their
 * scaled counterparts from a piecewise table, and a class that follows from the bounds, or -1 when
 * none fits. The tests drive these through the setters, the parser, the formatter and the combo
 * list, mostly comparing with ExpectSize. Expected texts are English, so the tests that read them
 * run under AnimalTest, whose suite set-up picks the language once; the conversion test needs no
 * texts and stands outside it.
 */
#include "animals/Animal.h"
#include "animals/Field.h"

#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{

class AnimalTest : public testing::Test
{
protected:
    // Runs once, before the suite's first test. The language lives in the shared AppCore, so it
    // stays set for the tests that follow; the texts expected below are those of 1033, English.
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

// Class, bounds and scaled bounds a size should have. The flag has no member here because
// ExpectSize wants 1 in every case.
struct SizeExpect
{
    int sizeClass;
    int min;
    int max;
    double scaledMin;
    double scaledMax;
};

// Checks a size member by member. The trace carries the input text, since many cases fail on these
// same lines and would otherwise look alike.
void ExpectSize(const tAnimalSize& size, const SizeExpect& e, const wxString& context)
{
    SCOPED_TRACE(context.utf8_string());
    EXPECT_EQ(size.m_Flag, 1);
    EXPECT_EQ(size.m_Class, e.sizeClass);
    EXPECT_EQ(size.m_Min, e.min);
    EXPECT_EQ(size.m_Max, e.max);
    EXPECT_DOUBLE_EQ(size.m_ScaledMin, e.scaledMin);
    EXPECT_DOUBLE_EQ(size.m_ScaledMax, e.scaledMax);
}

// Class 6: bounds 10 and 70, which scale to 5 and 50. A new animal holds this size, and ParseSize
// falls back on it when its input is unusable.
const SizeExpect kDefaultSize{6, 10, 70, 5.0, 50.0};

// Between two table points the value is interpolated: from 40 to 70 the scaled value climbs from
// 30 to 50, so 50 gives 30 + 10 * 20 / 30 = 110 / 3. Past 360 the last slope goes on, so 400 gives
// 185 + 40 / 2 = 205. Bounds of 0 and below give -1 instead of following the first slope.
TEST(AnimalSizeConversion, PiecewiseBothWays)
{
    struct Case
    {
        int bound;
        double scaled;
    };
    // The table's own points, between them, below the first and beyond the last.
    const Case forward[] = {{0, -1.0},    {-5, -1.0},   {1, 0.5},        {6, 3.0},    {10, 5.0},  {20, 10.0},
                            {30, 20.0},   {40, 30.0},   {50, 110.0 / 3}, {70, 50.0},  {80, 55.0}, {90, 60.0},
                            {170, 100.0}, {240, 125.0}, {360, 185.0},    {400, 205.0}};
    for (const Case& c : forward)
        EXPECT_DOUBLE_EQ(ConvertAnimalSize(c.bound), c.scaled) << c.bound;

    // The inverse returns an int, so 110 / 3, which a double cannot hold exactly, still has to
    // come back as 50. The bounds 0 and -5 are left out: both scale to -1, so there is no single
    // bound to return to.
    const Case back[] = {{4, 2.0},     {50, 110.0 / 3}, {400, 205.0}, {10, 5.0},  {20, 10.0},
                         {30, 20.0},   {40, 30.0},      {70, 50.0},   {80, 55.0}, {170, 100.0},
                         {240, 125.0}, {360, 185.0},    {90, 60.0}};
    for (const Case& c : back)
        EXPECT_EQ(ConvertAnimalSizeBack(c.scaled), c.bound) << c.scaled;

    // Legacy rows may hold any int: the result saturates instead of overflowing.
    EXPECT_EQ(ConvertAnimalSizeBack(static_cast<double>(INT_MAX)), INT_MAX);
    // One scaled unit is worth two bound units at both ends of the table, so without saturation
    // the result would be about twice INT_MIN.
    EXPECT_EQ(ConvertAnimalSizeBack(static_cast<double>(INT_MIN)), INT_MIN);
}

// The stored text has seven fields split by '|': the third is the class, the next two the scaled
// bounds, the last two the bounds. The bounds decide. "0|1|3|20|65|30|90" names class 3, but 30 to
// 90 is no class, so it reads as -1 with 90 scaled to 60. A class such as 9 or -2, a missing
// field, a negative bound or a minimum above the maximum gives the default size.
TEST_F(AnimalTest, ParseSizeTexts)
{
    struct Case
    {
        const char* text;
        int legacyMin;
        int legacyMax;
        bool useExp;
        SizeExpect size;
    };
    // The two numbers beside an empty text go through the inverse conversion: 20 and 60 become the
    // bounds 30 and 90. Zeros, negatives and a reversed pair give the default size.
    const Case cases[] = {
        {"Exp", 0, 0, true, kDefaultSize},
        {"  Exp \t", 0, 0, true, kDefaultSize},
        // Case-sensitive: read as a size text, which runs out of fields.
        {"exp", 0, 0, false, kDefaultSize},
        {"0|1||20|50|10|70", 0, 0, false, kDefaultSize},
        {"0|1|2|20|50|30|70", 0, 0, false, {2, 30, 70, 20.0, 50.0}},
        {" 0|1|2|20|50|30|70 ", 0, 0, false, {2, 30, 70, 20.0, 50.0}},
        // The stored class and scaled bounds are not trusted.
        {"0|1|3|20|65|30|100", 0, 0, false, {3, 30, 100, 20.0, 65.0}},
        {"0|1|3|20|65|30|90", 0, 0, false, {-1, 30, 90, 20.0, 60.0}},
        {"0|1|5|0|0|30|100", 0, 0, false, {3, 30, 100, 20.0, 65.0}},
        {"0|1|9|20|50|30|70", 0, 0, false, kDefaultSize},
        {"0|1|-2|20|50|30|70", 0, 0, false, kDefaultSize},
        {"0|1|-1|0|0|50|40", 0, 0, false, kDefaultSize},
        {"0|1|2|0|0|50|40", 0, 0, false, kDefaultSize},
        {"0|1|-1|0|0|-5|40", 0, 0, false, kDefaultSize},
        {"0|1|2|20|50|30", 0, 0, false, kDefaultSize},
        // An empty text falls back on MinSize and MaxSize, which hold scaled bounds.
        {"", 20, 50, false, {2, 30, 70, 20.0, 50.0}},
        {"  ", 20, 60, false, {-1, 30, 90, 20.0, 60.0}},
        {"", 0, 0, false, kDefaultSize},
        {"", 50, 20, false, kDefaultSize},
        {"", -1, -1, false, kDefaultSize},
    };
    for (const Case& c : cases)
    {
        CAnimal animal;
        // Starts from the opposite answer, and from a class other than the default 6, so a
        // ParseSize that leaves either one untouched fails.
        animal.m_bUseExpSize = !c.useExp;
        animal.m_Size.m_Class = 0;
        animal.ParseSize(c.text, c.legacyMin, c.legacyMax);
        EXPECT_EQ(animal.m_bUseExpSize, c.useExp) << c.text;
        ExpectSize(animal.m_Size, c.size, c.text);
    }
}

TEST_F(AnimalTest, SizeTextRoundTrips)
{
    // One animal for each class, then one with custom bounds, then one that takes the experiment's
    // size.
    std::vector<CAnimal> animals(kAnimalSizeClassCount + 2);
    for (int c = 0; c < kAnimalSizeClassCount; ++c)
    {
        animals[c].m_bUseExpSize = false;
        SetAnimalSizeClass(animals[c].m_Size, c);
    }
    animals[kAnimalSizeClassCount].m_bUseExpSize = false;
    SetAnimalSizeRange(animals[kAnimalSizeClassCount].m_Size, 30, 90);
    animals[kAnimalSizeClassCount + 1].m_bUseExpSize = true;

    for (const CAnimal& animal : animals)
    {
        const wxString text = animal.FormatSize();
        CAnimal read;
        read.ParseSize(text, 0, 0);
        EXPECT_EQ(read.m_bUseExpSize, animal.m_bUseExpSize) << text;
        EXPECT_EQ(read.FormatSize(), text);
        // An animal on the experiment's size is written as just "Exp". Its own bounds are not in
        // the text, so there is nothing to compare.
        if (!animal.m_bUseExpSize)
            ExpectSize(read.m_Size,
                       {animal.m_Size.m_Class, animal.m_Size.m_Min, animal.m_Size.m_Max,
                        animal.m_Size.m_ScaledMin, animal.m_Size.m_ScaledMax},
                       text);
    }
    EXPECT_EQ(animals[2].FormatSize(), "0|1|2|20|50|30|70");
    EXPECT_EQ(animals[kAnimalSizeClassCount + 1].FormatSize(), "Exp");
    // Scaled bounds are written truncated.
    EXPECT_EQ(FormatAnimalSize(animals[kAnimalSizeClassCount].m_Size), "0|1|-1|20|60|30|90");
    // 50 scales to 110 / 3, about 36.67, and is written as 36 where rounding would give 37.
    // ParseSize works the scaled bounds out again from the last two fields, so the lost fraction
    // comes back on reading.
    tAnimalSize fraction;
    SetAnimalSizeRange(fraction, 10, 50);
    EXPECT_EQ(FormatAnimalSize(fraction), "0|1|-1|5|36|10|50");
}

TEST_F(AnimalTest, SizeSetters)
{
    tAnimalSize size;
    size.m_Flag = 7;
    SetAnimalSizeRange(size, 80, 240);
    EXPECT_EQ(size.m_Flag, 7) << "setters leave the flag alone";
    EXPECT_EQ(size.m_Class, 4);

    // Class -1 has no bounds to set: the setter writes -1 over the 80 and 240 from before, so the
    // old range does not linger under a class that no longer names it.
    SetAnimalSizeClass(size, -1);
    EXPECT_EQ(size.m_Min, -1);
    EXPECT_EQ(size.m_Max, -1);
    EXPECT_DOUBLE_EQ(size.m_ScaledMin, -1.0);
    SetAnimalSizeClass(size, 5);
    EXPECT_EQ(size.m_Min, 170);
    EXPECT_EQ(size.m_Max, 360);
    EXPECT_DOUBLE_EQ(size.m_ScaledMax, 185.0);

    // Classifying keeps the scaled values it is given, even off the table.
    ClassifyAnimalSize(size, 21, 50);
    // The scaled 21 lies one past the table's 20, so its bound is 30 + 1 = 31. No class runs from
    // 31 to 70, hence -1.
    EXPECT_DOUBLE_EQ(size.m_ScaledMin, 21.0);
    EXPECT_EQ(size.m_Min, 31);
    EXPECT_EQ(size.m_Class, -1);
    // The bounds are written past the setters while the scaled minimum still says 21. Class 0
    // comes out all the same, so the lookup goes by the bounds 10 and 30.
    size.m_Min = 10;
    size.m_Max = 30;
    LookupAnimalSizeClass(size);
    EXPECT_EQ(size.m_Class, 0);
}

TEST_F(AnimalTest, DefaultArenaTexts)
{
    struct Case
    {
        const char* text;
        int protocol;
        int arena;
    };
    // The second number is the protocol and the third the arena, and they stand or fall together:
    // "0,4" gives -1 for the protocol too, although its 4 could be read. An arena of -1 beside a
    // protocol is a proper value.
    const Case cases[] = {
        {"0,4,-1", 4, -1}, {"0,4,2", 4, 2}, {"0,4", -1, -1}, {"0,4,", -1, -1}, {"", -1, -1}, {"junk", -1, -1},
    };
    for (const Case& c : cases)
    {
        CAnimal animal;
        // 9 is in none of the texts, so finding it afterwards means the parser kept an old value
        // instead of resetting it to -1.
        animal.m_IdDefaultProtocol = 9;
        animal.m_IdDefaultArena = 9;
        animal.ParseDefaultArena(c.text);
        EXPECT_EQ(animal.m_IdDefaultProtocol, c.protocol) << c.text;
        EXPECT_EQ(animal.m_IdDefaultArena, c.arena) << c.text;
    }
    CAnimal animal;
    // An animal without a default protocol writes an empty text, which the parser reads back as -1
    // and -1.
    EXPECT_EQ(animal.FormatDefaultArena(), "");
    animal.m_IdDefaultProtocol = 4;
    animal.m_IdDefaultArena = 2;
    EXPECT_EQ(animal.FormatDefaultArena(), "0,4,2");
}

TEST_F(AnimalTest, SizeDescriptions)
{
    // A class outside the table gives an empty text. -1 is an ordinary input here, since custom
    // sizes carry it; 8 is one past the last class.
    EXPECT_EQ(FormatAnimalSizeClass(-1), "");
    EXPECT_EQ(FormatAnimalSizeClass(8), "");
    EXPECT_EQ(FormatAnimalSizeClass(2), FormatAnimalSizeRange(30, 70));
    EXPECT_EQ(FormatAnimalSizeRange(30, 70), wxString::FromUTF8("30 cm² < size < 70 cm²"));

    tAnimalSize custom;
    SetAnimalSizeRange(custom, 30, 90);
    tAnimalSize rats;
    SetAnimalSizeClass(rats, 3);
    // The first switch puts a name before the range, the second makes that name plural. Custom
    // bounds have no class to name them, so they get the general "Rodent".
    EXPECT_EQ(FormatAnimalSizeText(custom, false, false), FormatAnimalSizeRange(30, 90));
    EXPECT_EQ(FormatAnimalSizeText(custom, true, true), "Rodents ( " + FormatAnimalSizeRange(30, 90) + " )");
    EXPECT_EQ(FormatAnimalSizeText(custom, true, false), "Rodent ( " + FormatAnimalSizeRange(30, 90) + " )");
    EXPECT_EQ(FormatAnimalSizeText(rats, true, true),
              "Small rats ( " + FormatAnimalSizeRange(30, 100) + " )");
    EXPECT_EQ(FormatAnimalSizeText(rats, true, false),
              "Small rat ( " + FormatAnimalSizeRange(30, 100) + " )");
}

TEST_F(AnimalTest, SizeComboEntries)
{
    struct Case
    {
        int min;
        int max;
        int selectedClass;
    };
    const Case cases[] = {
        {30, 70, 2}, {10, 70, 6}, {30, 360, 7}, {30, 90, -1}, // no class, a valid range: "Customized"
        {70, 30, 6},                                          // no class and no valid range: the first entry
    };
    for (const Case& c : cases)
    {
        tAnimalSize size;
        // Just the bounds are set, so the selected entry has to be found from them and not from a
        // class stored earlier.
        size.m_Min = c.min;
        size.m_Max = c.max;
        // -2 is neither a position nor a class. If the call leaves it unset, the ASSERT_GE below
        // stops the test before it is used as an index.
        int selection = -2;
        const auto items = GetAnimalSizeComboItems(size, false, selection);
        ASSERT_EQ(items.size(), 9u);
        // Positions in the list are not class numbers: 6 and 7 come first, then 0 to 5, then -1
        // for custom sizes. A selection has to be turned into a class through the entry's m_Class.
        const int order[] = {6, 7, 0, 1, 2, 3, 4, 5, -1};
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].m_Class, order[i]);
        ASSERT_GE(selection, 0);
        EXPECT_EQ(items[selection].m_Class, c.selectedClass) << c.min << ".." << c.max;
    }
    tAnimalSize size;
    int selection = 0;
    const auto plural = GetAnimalSizeComboItems(size, true, selection);
    EXPECT_EQ(plural[2].m_Text, wxString::FromUTF8("Small mice ( 10 to 30 cm² )"));
    EXPECT_EQ(plural[8].m_Text, "Customized");
    const auto singular = GetAnimalSizeComboItems(size, false, selection);
    EXPECT_EQ(singular[2].m_Text, wxString::FromUTF8("Small mouse ( 10 to 30 cm² )"));
}

TEST_F(AnimalTest, NewAnimalAndCopy)
{
    CAnimal animal;
    EXPECT_EQ(animal.m_Id, -1);
    EXPECT_EQ(animal.m_Name, "New animal");
    EXPECT_TRUE(animal.m_bUseExpSize);
    ExpectSize(animal.m_Size, kDefaultSize, "new animal");

    CAnimal source;
    source.m_Id = 12;
    source.m_Name = "R1";
    source.m_Notes = "left ear";
    source.m_Status = 3;
    source.m_bUseExpSize = false;
    SetAnimalSizeRange(source.m_Size, 30, 90);
    source.m_IdDefaultProtocol = 4;
    source.m_IdDefaultArena = 1;
    // An empty field list will do because the source holds no field values; with values, those
    // whose field is not in the list would be dropped.
    animal.CopyFrom(source, {});
    EXPECT_EQ(animal.m_Id, 12);
    EXPECT_EQ(animal.m_Name, "R1");
    EXPECT_EQ(animal.m_Notes, "left ear");
    EXPECT_EQ(animal.m_Status, 0) << "the status is not copied";
    EXPECT_EQ(animal.FormatSize(), source.FormatSize());
    EXPECT_EQ(animal.FormatDefaultArena(), "0,4,1");

    tAnimalSize experiment;
    SetAnimalSizeClass(experiment, 4);
    // Addresses are compared because the result refers to one of the two sizes and is no copy. It
    // lasts as long as the animal or the experiment size behind it.
    EXPECT_EQ(&animal.GetEffectiveSize(experiment), &animal.m_Size);
    animal.m_bUseExpSize = true;
    EXPECT_EQ(&animal.GetEffectiveSize(experiment), &experiment);
}

// Fields 1 text, 2 number, 3 choice with choices 30 and 31.
CFieldArray MakeFields()
{
    CFieldArray fields;
    for (auto [id, type] :
         {std::pair{1, kFieldText}, std::pair{2, kFieldNumeric}, std::pair{3, kFieldChoice}})
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Type = type;
        fields.push_back(std::move(field));
    }
    return fields;
}

TEST_F(AnimalTest, SettersReplaceAValueAndItsTypeOrAppendOne)
{
    CAnimal animal;
    animal.SetFieldText(1, "calm");
    animal.SetFieldNumber(2, 12.5);
    animal.SetFieldChoice(3, 31);
    // A value whose field changed type takes the new type and value in place.
    animal.SetFieldNumber(1, 4);
    // A choice of -1 stays as an entry with the choice type. It does not remove the value, so the
    // count below is still 3.
    animal.SetFieldChoice(3, -1);
    ASSERT_EQ(animal.m_Fields.size(), 3u);
    // The pointer leads into the animal's own list, which keeps ownership. It is null for a field
    // without a value, as for field 9 below.
    const tFieldContent* first = animal.FindFieldContent(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, animal.m_Fields[0].get()) << "replaced where it was";
    EXPECT_EQ(first->m_Type, kFieldNumeric);
    EXPECT_EQ(first->m_dValue, 4.0);
    EXPECT_EQ(animal.FindFieldContent(2)->m_dValue, 12.5);
    EXPECT_EQ(animal.FindFieldContent(3)->m_IdChoice, -1);
    EXPECT_EQ(animal.FindFieldContent(3)->m_Type, kFieldChoice);
    EXPECT_EQ(animal.FindFieldContent(9), nullptr);
}

TEST_F(AnimalTest, CopyDropsValuesThatTheStoredTextWouldDrop)
{
    const CFieldArray fields = MakeFields();
    CAnimal source;
    source.SetFieldText(1, "calm");
    source.SetFieldNumber(2, 12.5);
    source.SetFieldChoice(3, 31);
    source.SetFieldText(7, "field 7 is gone");
    // Field 2 is a number: a text value of it is stale.
    CAnimal stale;
    stale.SetFieldText(2, "stale");

    CAnimal copy;
    // Gives the copy a value beforehand, so that a CopyFrom which appends, or keeps what is there,
    // would fail the count or the text of field 1.
    copy.SetFieldText(1, "replaced by the copy");
    copy.CopyFrom(source, fields);
    ASSERT_EQ(copy.m_Fields.size(), 3u);
    EXPECT_EQ(copy.FindFieldContent(1)->m_Text, "calm");
    EXPECT_EQ(copy.FindFieldContent(2)->m_dValue, 12.5);
    EXPECT_EQ(copy.FindFieldContent(3)->m_IdChoice, 31);
    EXPECT_EQ(copy.FindFieldContent(7), nullptr);
    EXPECT_NE(copy.FindFieldContent(1), source.FindFieldContent(1)) << "values are the copy's own";

    // The same copy is filled again. Its three values go although the source has nothing that
    // fits: the one value is a text for the numeric field 2.
    copy.CopyFrom(stale, fields);
    EXPECT_TRUE(copy.m_Fields.empty());
}

} // namespace
