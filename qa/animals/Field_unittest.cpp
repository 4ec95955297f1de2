/*
 * Checks field definitions, the values held for them, and the text that stores those values as
 * entries of field id, type and value, split by ';' and closed by '|'. The fixture builds a text,
 * a number, a choice and a zone-choice field and a table of zone names. Tests parse a text against
 * these fields, change or purge the values, then format them again and compare. Both directions
 * need the field list: a value carries ids, and the list decides whether it still fits, which type
 * is written and how it is shown. Positions 0 to 3 in the list are the ids 3, 5, 7 and 8.
 */
#include "animals/Field.h"

#include "db/SQLite.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddField(3, kFieldText, "Sex");
        AddField(5, kFieldNumeric, "Weight", "cm");
        // The reference is to the field itself, which the list holds by pointer, so it stays valid
        // when later calls make the list grow.
        CField& choice = AddField(7, kFieldChoice, "Strain");
        AddChoice(choice, 4, "Wistar");
        AddChoice(choice, 9, "Long-Evans");
        CField& zones = AddField(8, kFieldZoneChoice, "Corner", "", kFieldOfTests, 2);
        // The field's zone is 30 and its choice's zone is 40, so a test can tell which of the two
        // was looked up.
        zones.m_IdZone = 30;
        // The choice has no name of its own. Its text comes from the zone names, under protocol 2
        // and zone 40.
        tChoices& zone = AddChoice(zones, 11, "");
        zone.m_IdProtocol = 2;
        zone.m_IdZone = 40;
        m_zoneNames[{2, 40}] = "North-east";
    }

    CField& AddField(int id, int type, const wxString& name, const wxString& unit = "",
                     int category = kFieldOfAnimals, int protocol = -1)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Type = type;
        field->m_Name = name;
        field->m_Unit = unit;
        field->m_Category = category;
        field->m_IdProtocol = protocol;
        m_fields.push_back(std::move(field));
        return *m_fields.back();
    }

    static tChoices& AddChoice(CField& field, int id, const wxString& name)
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = id;
        choice->m_Name = name;
        field.m_Choices.push_back(std::move(choice));
        return *field.m_Choices.back();
    }

    // The lookup captures the fixture and reads m_zoneNames when it is called, so it must not
    // outlive the test. An empty optional stands for a deleted zone.
    ZoneNameLookup Zones() const
    {
        return [this](int protocol, int zone) -> std::optional<wxString>
        {
            const auto it = m_zoneNames.find({protocol, zone});
            if (it == m_zoneNames.end())
                return std::nullopt;
            return it->second;
        };
    }

    // Parses a text and writes back what the reader kept, so a dropped or altered entry shows as a
    // difference in the text. Without maps the ids are taken as they stand.
    wxString RoundTrip(const wxString& text, const std::vector<tIdLink>* fieldMap = nullptr,
                       const std::vector<tIdLink>* choiceMap = nullptr)
    {
        CFieldContentArray values;
        ParseFieldContents(values, text, m_fields, fieldMap, choiceMap);
        return FormatFieldContents(values, m_fields);
    }

    CFieldArray m_fields;
    std::map<std::pair<int, int>, wxString> m_zoneNames;
};

TEST_F(FieldTest, ValueTextsRoundTrip)
{
    // Numbers are written with six decimals, so the text has to say 12.500000 to come back
    // unchanged, although 12.5 can be read as well.
    const wxString text = "3;0;Male|5;1;12.500000|7;2;4|";
    CFieldContentArray values;
    ParseFieldContents(values, text, m_fields, nullptr, nullptr);
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ("Male", values[0]->m_Text);
    EXPECT_DOUBLE_EQ(12.5, values[1]->m_dValue);
    EXPECT_EQ(4, values[2]->m_IdChoice);
    EXPECT_EQ(text, FormatFieldContents(values, m_fields));
    EXPECT_EQ("", RoundTrip(""));
}

TEST_F(FieldTest, AChoiceSetOnAZoneChoiceFieldIsWrittenWithTheFieldsType)
{
    CFieldContentArray values;
    // The types passed in are swapped on purpose. Field 8 is still written with type 3 and field 7
    // with type 2, because the writer takes the type from the field.
    SetFieldContentChoice(values, 8, 11, kFieldChoice);
    SetFieldContentChoice(values, 7, 9, kFieldZoneChoice);
    EXPECT_EQ("8;3;11|7;2;9|", FormatFieldContents(values, m_fields));
}

TEST_F(FieldTest, ReaderDropsWhatNoLongerFits)
{
    // Links lead from the ids in the text to those in the list: field 30 becomes 3 and choice 40
    // becomes 4. With a map, a field outside it is dropped even if the list has that id, so
    // "3;0;a|30;0;b|" leaves "3;0;b|". A choice outside it keeps its entry and becomes -1.
    const std::vector<tIdLink> fieldMap = {{30, 3}, {70, 7}};
    const std::vector<tIdLink> choiceMap = {{40, 4}};
    struct Case
    {
        const char* name;
        wxString text;
        wxString expected;
        bool mapped;
    };
    const std::vector<Case> cases = {
        {"deleted field", "99;0;x|3;0;kept|", "3;0;kept|", false},
        {"text value of a numeric field", "5;0;12|", "", false},
        {"choice read into a zone-choice field", "8;2;11|", "8;3;11|", false},
        {"empty entries and field ids skipped", "||;0;x|3;0;a||", "3;0;a|", false},
        {"missing type", "3|3;;a|", "", false},
        {"missing value", "3;0|5;1|", "3;0;|5;1;0.000000|", false},
        {"negative field id", "-3;0;a|", "", false},
        {"value cut at a semicolon", "3;0;a;b|", "3;0;a|", false},
        {"field not in the map", "3;0;a|30;0;b|", "3;0;b|", true},
        {"choice not in the map", "70;2;40|70;2;9|", "7;2;4|7;2;-1|", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.mapped ? RoundTrip(c.text, &fieldMap, &choiceMap) : RoundTrip(c.text));
    }
}

TEST_F(FieldTest, QuotesAndNonAsciiTextsSurviveTheFile)
{
    m_fields[0]->m_Name = wxString::FromUTF8("Éleveur d'origine");
    CFieldContentArray values;
    const wxString text = wxString::FromUTF8("3;0;O'Brien's ' rat, 名前 Ölçü|");
    ParseFieldContents(values, text, m_fields, nullptr, nullptr);
    ASSERT_EQ(1u, values.size());

    // The animals' columns as experiment files declare them.
    testlib::TempDir dir;
    SQLite::Database db;
    ASSERT_EQ(0, db.Open(dir.FileW("animals.db")));
    ASSERT_EQ(0,
              db.Execute("create table Animals(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', "
                         "Fields text default '')"));
    // The values are bound to the placeholders and not pasted into the statement, so the
    // apostrophes need no escaping.
    ASSERT_EQ(0, db.Execute("insert into Animals(Name, Fields) values (?, ?)",
                            {m_fields[0]->m_Name, FormatFieldContents(values, m_fields)}));
    SQLite::TablePtr t = db.Query("select Name, Fields from Animals");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(m_fields[0]->m_Name, t->GetString("Name"));
    CFieldContentArray read;
    ParseFieldContents(read, t->GetString("Fields"), m_fields, nullptr, nullptr);
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ(wxString::FromUTF8("O'Brien's ' rat, 名前 Ölçü"), read[0]->m_Text);
    EXPECT_EQ(wxString::FromUTF8("Éleveur d'origine : O'Brien's ' rat, 名前 Ölçü"),
              read[0]->GetText(true, false, m_fields, Zones()));
}

TEST_F(FieldTest, ValueTexts)
{
    CFieldContentArray values;
    ParseFieldContents(values, "5;1;12.5|7;2;9|7;2;4|8;3;11|", m_fields, nullptr, nullptr);
    ASSERT_EQ(4u, values.size());
    // The first switch puts the field's name in front, the second asks for a placeholder when a
    // choice has no text. Numbers are shown with two decimals, unlike the six in the stored text.
    EXPECT_EQ("12.50 cm", values[0]->GetText(false, false, m_fields, Zones()));
    EXPECT_EQ("Weight : 12.50 cm", values[0]->GetText(true, false, m_fields, Zones()));
    m_fields[1]->m_Unit.clear();
    // The blank between number and unit stays when the unit is empty.
    EXPECT_EQ("12.50 ", values[0]->GetText(false, false, m_fields, Zones()));
    EXPECT_EQ("Long-Evans", values[1]->GetText(false, true, m_fields, Zones()));
    EXPECT_EQ("North-east", values[3]->GetText(false, true, m_fields, Zones()));

    // A deleted zone, a choice no longer in the list.
    m_zoneNames.clear();
    EXPECT_EQ("", values[3]->GetText(false, false, m_fields, Zones()));
    EXPECT_EQ(GetUndefinedPlaceholder(), values[3]->GetText(false, true, m_fields, Zones()));
    values[2]->m_IdChoice = 77;
    EXPECT_EQ("", values[2]->GetText(false, false, m_fields, Zones()));
    EXPECT_EQ(GetUndefinedPlaceholder(), values[2]->GetText(false, true, m_fields, Zones()));

    // Removes Weight, the field of the first value. A value without its field gives an empty text
    // even with both switches on: there is no name to show, and the placeholder is not used.
    m_fields.erase(m_fields.begin() + 1);
    EXPECT_EQ("", values[0]->GetText(true, true, m_fields, Zones()));
}

TEST_F(FieldTest, ChoiceOrderAndComparison)
{
    const CField& strain = *m_fields[2];
    struct Case
    {
        int a, b, expected;
    };
    // Order is the position in the list, where 4 comes before 9. The unset choice -1 sorts before
    // a listed choice and before 55, which is not in the list; an unlisted id still equals itself.
    for (const Case& c : std::vector<Case>{
             {4, 4, 0}, {55, 55, 0}, {9, 4, 1}, {4, 9, -1}, {4, -1, 1}, {-1, 4, -1}, {-1, 55, -1}})
        EXPECT_EQ(c.expected, strain.CompareChoiceOrder(c.a, c.b)) << c.a << " " << c.b;

    CField copy(strain);
    EXPECT_TRUE(copy.IsEqual(&strain));
    EXPECT_NE(copy.m_Choices[0].get(), strain.m_Choices[0].get());
    // Differs from the original in case alone, so names are compared case-sensitively.
    copy.m_Choices[1]->m_Name = "long-evans";
    EXPECT_FALSE(copy.IsEqual(&strain));
    EXPECT_FALSE(copy.IsEqual(nullptr));

    CFieldArray other;
    for (const auto& f : m_fields)
        other.push_back(std::make_unique<CField>(*f));
    EXPECT_TRUE(FieldListsEqual(m_fields, other));
    DeleteFieldById(other, 7);
    EXPECT_FALSE(FieldListsEqual(m_fields, other));
    EXPECT_EQ(m_fields[3].get(), FindFieldByZone(m_fields, 2, 30));
    // Zone 30 belongs to a field of protocol 2; asking with -1 does not mean "whichever protocol"
    // and finds nothing.
    EXPECT_EQ(nullptr, FindFieldByZone(m_fields, -1, 30));
}

TEST_F(FieldTest, EveryMemberAndChoiceCountsInTheComparison)
{
    const CField& strain = *m_fields[2];
    // One change for each member the comparison has to look at. A member added to CField or
    // tChoices needs a line here, or leaving it out of IsEqual goes unnoticed.
    const std::vector<std::pair<const char*, void (*)(CField&)>> changes{
        {"id", [](CField& f) { f.m_Id += 100; }},
        {"name", [](CField& f) { f.m_Name += "x"; }},
        {"type", [](CField& f) { f.m_Type = kFieldZoneChoice; }},
        {"unit", [](CField& f) { f.m_Unit = "g"; }},
        {"category", [](CField& f) { f.m_Category = kFieldOfTests; }},
        {"protocol", [](CField& f) { f.m_IdProtocol = 9; }},
        {"zone", [](CField& f) { f.m_IdZone = 9; }},
        {"choice id", [](CField& f) { f.m_Choices[0]->m_Id = 99; }},
        {"choice protocol", [](CField& f) { f.m_Choices[0]->m_IdProtocol = 9; }},
        {"choice zone", [](CField& f) { f.m_Choices[0]->m_IdZone = 9; }},
        {"choice order", [](CField& f) { std::swap(f.m_Choices[0], f.m_Choices[1]); }},
        {"one choice less", [](CField& f) { f.m_Choices.pop_back(); }},
    };
    for (const auto& [what, change] : changes)
    {
        // A fresh copy for each change, so the changes do not add up and hide one that is not
        // compared.
        CField copy = strain;
        ASSERT_TRUE(copy.IsEqual(&strain)) << what;
        change(copy);
        EXPECT_FALSE(copy.IsEqual(&strain)) << what;
        // Asked both ways round because a loop over one side's choices alone would miss that the
        // other side has one more.
        EXPECT_FALSE(strain.IsEqual(&copy)) << what;
    }
}

TEST_F(FieldTest, PurgeAndChoiceDifferences)
{
    AddField(20, kFieldChoice, "Trial of 4", "", kFieldOfTests, 4);
    AddField(21, kFieldChoice, "Trial of 5", "", kFieldOfTests, 5);
    AddField(22, kFieldText, "Any trial", "", kFieldOfTests, -1);
    CFieldContentArray values;
    ParseFieldContents(values, "21;2;1|3;0;a|20;2;1|22;0;b|21;2;2|", m_fields, nullptr, nullptr);
    // A value that belongs to no field of the list; the purge has to remove it as well.
    values.push_back(std::make_unique<tFieldContent>());
    PurgeFieldContents(values, 4, m_fields);
    // Left are the animals' field 3, field 20 of protocol 4, and field 22, whose protocol -1 fits
    // any trial. Both values of field 21 go. The second stands right before the empty value, so a
    // loop that skips an entry after erasing one would leave something behind.
    EXPECT_EQ("3;0;a|20;2;1|22;0;b|", FormatFieldContents(values, m_fields));

    CFieldContentArray same = values;
    EXPECT_FALSE(ChoiceFieldContentsDiffer(values, same));
    same[0]->m_Text = "text values are not compared";
    EXPECT_FALSE(ChoiceFieldContentsDiffer(values, same));
    SetFieldContentChoice(same, 20, 2, kFieldChoice);
    EXPECT_TRUE(ChoiceFieldContentsDiffer(values, same));
    // Puts field 20 back to its old choice first, so the next difference can come from field 7
    // alone.
    SetFieldContentChoice(same, 20, 1, kFieldChoice);
    SetFieldContentChoice(same, 7, 4, kFieldChoice);
    EXPECT_TRUE(ChoiceFieldContentsDiffer(values, same)) << "a choice only b holds";
    // The other way round: choices that the first list holds and the second lacks.
    EXPECT_TRUE(ChoiceFieldContentsDiffer(same, CFieldContentArray()));
}

} // namespace
