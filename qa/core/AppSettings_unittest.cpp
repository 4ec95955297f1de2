/*
 * Checks how the settings turn millimetres, seconds and dates into text, and how they are loaded
 * from and saved to a settings file. The fixture loads the English unit texts first, since
 * durations are built from them; tests then set the units on the settings object or pass a unit
 * number to a static function. The store tests work on files in temporary folders. The dates test
 * changes the C locale and the application's shared settings, and puts both back.
 */
#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "core/Localisation.h"
#include "platform/Settings.h"
#include "testlib/TempDir.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>

namespace
{

class AppSettingsTest : public ::testing::Test
{
protected:
    AppSettingsTest() : m_lang(testlib::BinDir().string(), "morvena"), m_db(&m_lang)
    {
        // Must come before the unit texts are loaded, as they are read in the language set at that
        // moment.
        m_lang.SetInterfaceLanguage(1033);
        m_settings.LoadUnitTexts(m_db);
    }
    // Declared before the database, which is constructed with its address: members are built in
    // this order and destroyed in reverse.
    CAppLanguage m_lang;
    CLangDatabase m_db;
    CAppSettings m_settings;
};

TEST_F(AppSettingsTest, Durations)
{
    struct Case
    {
        int seconds;
        bool force;
        const char* expected;
    };
    // Zero gives a text only when forced, and a negative time gives none. Leading parts that are
    // zero are left out, but the parts after the first keep two digits: 60 is "1 min 00 sec".
    // Hours are not turned into days, so 360000 seconds are 100 h.
    const Case cases[] = {
        {0, false, ""},
        {0, true, "0 sec"},
        {3661, false, "1 h 01 min 01 sec"},
        {59, false, "59 sec"},
        {60, false, "1 min 00 sec"},
        {-5, false, ""},
        {360000, false, "100 h 00 min 00 sec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_settings.FormatDuration(c.seconds, c.force), c.expected) << c.seconds;
}

TEST_F(AppSettingsTest, TimesInEveryFormat)
{
    struct Case
    {
        double seconds;
        int format;
        const char* expected;
    };
    // Rounding comes before the split into parts: 1.9996 becomes 2000 ms and reads "00:00:02 000",
    // never 1 second and 1000 ms. Format 5 takes 1.25 as 125 seconds, hence 2 minutes 5. Numbers
    // outside the known formats, here 13 and -1, give an empty text.
    const Case cases[] = {
        {1.9996, 1, "00:00:02 000"},
        {1.9996, 3, "2.000"},
        {1.5, 2, "2"},
        {3725.25, 0, "01:02:05"},
        {3725.25, 4, "01:02:05 250"},
        {90000, 0, "25:00:00"},
        {0.5, 10, "0.500"},
        {1.25, 5, "00:02:05 000"},
        {1, 13, ""},
        {1, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAppSettings::FormatTime(c.seconds, c.format), c.expected) << c.seconds << " " << c.format;
}

TEST_F(AppSettingsTest, UnitValuesAndAutomaticPrecision)
{
    struct Case
    {
        double value;
        int unit;
        unsigned precision;
        const char* expected;
    };
    // Precision 7 chooses the decimals from the size of the converted value: below 1 it keeps two
    // significant digits (0.05 is "0.050", 0.0005 is "0.00050"), -1.25 gets two decimals, and
    // 0.000001 is too small and reads "0".
    const Case cases[] = {
        {0.05, 0, 7, "0.050"}, {0, 0, 7, "0"},          {0.5, 0, 7, "0.50"},    {0.0005, 0, 7, "0.00050"},
        {0.000001, 0, 7, "0"}, {-0.05, 0, 7, "-0.050"}, {-12.5, 1, 7, "-1.25"}, {1234.5, 2, 1, "1.2"},
        {12.345, 0, 0, "12"},  {3, 4, 2, "300.00"},     {2, 11, 0, "2000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAppSettings::FormatUnitValue(c.value, c.unit, c.precision), c.expected)
            << c.value << " " << c.unit << " " << c.precision;
    // Unit 11 still converts, 12 is past the end and gives the marker value -99999 instead of a
    // length.
    EXPECT_EQ(CAppSettings::ConvertToUnit(5, 12), -99999);
    // The decimals follow the value after conversion: -0.5 mm is -0.05 cm, which needs three.
    EXPECT_EQ(CAppSettings::FormatLengthValue(-0.5, 1, 7), "-0.050");
}

TEST_F(AppSettingsTest, DistancesFollowTheExperimentUnitsWhenSet)
{
    m_settings.m_Units.nDistUnit = 0;
    m_settings.m_Units.nDistPrecision = 0;
    // After the length come three flags: add the unit, write a zero instead of an empty text, and
    // use the settings for total distances.
    EXPECT_EQ(m_settings.FormatDistance(0, true, false, false), "");
    EXPECT_EQ(m_settings.FormatDistance(0, true, true, false), "0 mm");
    m_settings.m_Units.nDistPrecision = 2;
    EXPECT_EQ(m_settings.FormatDistance(0, false, true, false), "0.00");
    EXPECT_EQ(m_settings.FormatDistance(1234.5, true, false, false), "1234.50 mm");

    tUnitSettings experiment;
    experiment.nDistUnit = 2;
    m_settings.m_pExperimentUnits = &experiment;
    EXPECT_EQ(m_settings.FormatDistance(1234.5, true, false, false), "1.23 m");
    // The total distance has its own setting; the experiment's -1 gives the application's (cm).
    EXPECT_EQ(m_settings.FormatDistance(1234.5, true, false, true), "123.45 cm");
    // Each field falls back on its own: the precision now comes from the experiment while the unit
    // is still the application's cm, so 123.45 becomes "123".
    experiment.nDistTotPrecision = 0;
    EXPECT_EQ(m_settings.FormatDistance(1234.5, true, false, true), "123 cm");
    // The pointer refers to a local variable, so it is cleared before that goes out of scope.
    m_settings.m_pExperimentUnits = nullptr;
    // Rounding to whole units keeps negative values right.
    EXPECT_EQ(CAppSettings::FormatDistanceIn(-27, 1, 0), "-3");
}

TEST_F(AppSettingsTest, SpeedsAreTrimmedOnRequest)
{
    struct Case
    {
        double mmPerS;
        int unit;
        int precision;
        bool trim;
        const char* expected;
    };
    // Trimming removes trailing zeros and a decimal point left bare: 2.50 becomes "2.5" and 2.00
    // becomes "2". Unit 7 does not exist; its value is divided by 10 as for cm but labelled mm/s.
    const Case cases[] = {
        {25, 1, 2, true, "2.5 cm/s"},     {20, 1, 2, true, "2 cm/s"},  {20, 1, 1, true, "2 cm/s"},
        {20, 1, 2, false, "2.00 cm/s"},   {25, 0, 0, true, "25 mm/s"}, {2500, 2, 2, true, "2.5 m/s"},
        {100, 7, 2, false, "10.00 mm/s"},
    };
    for (const auto& c : cases)
    {
        m_settings.m_Units.nSpeedUnit = c.unit;
        m_settings.m_Units.nSpeedPrecision = c.precision;
        EXPECT_EQ(m_settings.FormatSpeed(c.mmPerS, true, false, c.trim), c.expected)
            << c.mmPerS << " " << c.unit;
    }
    EXPECT_EQ(m_settings.FormatSpeed(0, true, false, true), "");
}

TEST_F(AppSettingsTest, Areas)
{
    m_settings.m_Units.nAreaUnit = 1;
    m_settings.m_Units.nAreaPrecision = 2;
    // A square centimetre has 100 square millimetres, so 250 gives 2.50, not 25.
    EXPECT_EQ(m_settings.FormatArea(250, true), wxString::FromUTF8("2.50 cm²"));
    EXPECT_EQ(m_settings.FormatArea(-250, false), "-2.50");
    m_settings.m_Units.nAreaUnit = 5;
    EXPECT_EQ(m_settings.FormatArea(250, true), "");
}

// A unit number no setting has (a damaged settings or experiment file) reads as it always has:
// each reader has its own fallback, and a value converted one way may be labelled another.
TEST_F(AppSettingsTest, DamagedUnitNumbersReadAsBefore)
{
    m_settings.m_Units.nDistUnit = 5;
    m_settings.m_Units.nDistPrecision = 2;
    // Divided by 10 as for cm, yet labelled mm.
    EXPECT_EQ(m_settings.FormatDistance(1234.5, true, false, false), "123.45 mm");
    m_settings.m_Units.nAreaUnit = -1;
    m_settings.m_Units.nAreaPrecision = 0;
    EXPECT_EQ(m_settings.FormatArea(250, false), "250");
    // The same kind of bad unit leaves a length unconverted, while the distance below is divided
    // by 10.
    EXPECT_EQ(CAppSettings::FormatLengthValue(25, 3, 1), "25.0");
    EXPECT_EQ(CAppSettings::FormatDistanceIn(25, -1, 1), "2.5");
    EXPECT_EQ(CAppSettings::ConvertToUnit(5, -1), -99999);
    EXPECT_EQ(CAppSettings::FormatTime(72.356, 4), "00:01:12 356");
    EXPECT_EQ(CAppSettings::FormatTime(72.356, 12), "72356000.000");
}

TEST_F(AppSettingsTest, FrenchUnitTextsComeFromTheFrenchDatabase)
{
    m_lang.SetInterfaceLanguage(1036);
    CAppSettings french;
    french.LoadUnitTexts(m_db);
    // The first settings object must still hold its English texts although both used the same
    // database: loading keeps the texts instead of looking them up at each use.
    EXPECT_NE(french.GetUnitText(CAppSettings::TXT_DURATION_HMS),
              m_settings.GetUnitText(CAppSettings::TXT_DURATION_HMS));
    EXPECT_FALSE(french.FormatDuration(3661, false).empty());
}

TEST(AppSettingsStore, LoadsDefaultsAndSavesOnlyItsOwnValues)
{
    testlib::TempDir dir;
    platform::SettingsStore store(dir.FileW("settings.ini"));
    CAppSettings s;
    // Nothing has been written to this store yet, so each value checked below is a default.
    s.LoadAppSettings(store);
    EXPECT_TRUE(s.UseTempFile);
    EXPECT_EQ(s.CheckForUpdatesAtStartup, -1);
    EXPECT_EQ(s.m_BlobStyle, (tStyle{2, 1, 0x0000FF}));
    EXPECT_EQ(s.m_Units, (tUnitSettings{1, 2, 0, 2, 1, 2, 0, 2, 1, 2}));

    store.WriteInt("Config/View", "Path Color", 0x123456);
    store.WriteInt("Config/Generalities", "ShowWorkspaceVideos", 0);
    store.WriteInt("Config/Units", "Speed", 2);
    store.WriteString("Config/Misc", "UseTempFile", "garbage");
    // A new object, so that what it holds can only come from the defaults and the store.
    CAppSettings loaded;
    loaded.LoadAppSettings(store);
    EXPECT_EQ(loaded.m_PathStyle.nColor, 0x123456);
    EXPECT_FALSE(loaded.ShowWorkspaceVideos);
    EXPECT_EQ(loaded.m_Units.nSpeedUnit, 2);
    EXPECT_TRUE(loaded.UseTempFile) << "an unreadable value reads as its default";

    testlib::TempDir other;
    // An empty second store shows exactly what saving writes; the first one already has the values
    // put there by hand.
    platform::SettingsStore fresh(other.FileW("settings.ini"));
    loaded.UseTempFile = false;
    loaded.StartUp = 1;
    loaded.SaveAppSettings(fresh);
    // The fallback differs from the expected value, so a key that was not written fails the check.
    EXPECT_EQ(fresh.ReadInt("Config/Misc", "UseTempFile", 1), 0);
    EXPECT_EQ(fresh.ReadInt("Config/Generalities", "StartUp", 0), 1);
    EXPECT_EQ(fresh.ReadInt("Config/Units", "Speed", 0), 2);
    // The loaded object holds 0x123456 here and false for the next key, neither being its default,
    // and saving must still leave both out.
    EXPECT_FALSE(fresh.HasValue("Config/View", "Path Color"));
    EXPECT_FALSE(fresh.HasValue("Config/Generalities", "ShowWorkspaceVideos"));
    EXPECT_FALSE(fresh.HasValue("Config/Misc", "NbErrorsCheckForUpdatesAtStartup"));
}

TEST(AppSettingsStore, UpdateCheckIsWrittenOnlyWhenItChanges)
{
    testlib::TempDir dir;
    platform::SettingsStore store(dir.FileW("settings.ini"));
    CAppSettings s;
    s.LoadAppSettings(store);
    s.SetUpdateCheck(store, true, 0);
    EXPECT_EQ(store.ReadInt("Config/Misc", "CheckForUpdatesAtStartup", -1), 1);
    EXPECT_EQ(store.ReadInt("Config/Misc", "NbErrorsCheckForUpdatesAtStartup", -1), 0);

    // Emptying the section makes a skipped write visible. The comparison is with the values the
    // object remembers, not with the store, so the same call again writes nothing.
    store.DeleteSection("Config/Misc");
    s.SetUpdateCheck(store, true, 0);
    EXPECT_FALSE(store.HasValue("Config/Misc", "CheckForUpdatesAtStartup"));
    // From here only one of the two values changes at a time, first the error count and then the
    // switch.
    s.SetUpdateCheck(store, true, 2);
    EXPECT_EQ(store.ReadInt("Config/Misc", "NbErrorsCheckForUpdatesAtStartup", -1), 2);
    s.SetUpdateCheck(store, false, 2);
    EXPECT_EQ(store.ReadInt("Config/Misc", "CheckForUpdatesAtStartup", -1), 0);
}

TEST(AppSettingsFormat, SmallFormatters)
{
    EXPECT_EQ(FormatStyleTriple(0, 2, 255), "|0|2|255");
    EXPECT_EQ(CAppSettings::FormatHMS(100 * 3600 + 61), "100:01:01");
    EXPECT_EQ(FormatDateTime(0, true), "");
    // The exact text depends on the time zone and the locale, so only its presence is checked.
    EXPECT_FALSE(FormatDateTime(1700000000, false).empty());
    EXPECT_DOUBLE_EQ(SecondsToTimeSpan(86400 + 3600).dDays, 1 + 1 / 24.0);
    EXPECT_TRUE(SecondsToTimeSpan(-2000000000).bValid);
}

TEST(AppSettingsFormat, DatesTakeTheInterfaceLanguagesPatternWhenTheEnvironmentHasNoTimeConventions)
{
    // Copied into a string, because the returned buffer may be overwritten by the next setlocale
    // call.
    const std::string savedLocale = std::setlocale(LC_TIME, nullptr);
    const CAppSettings savedSettings = AppCore().m_Settings;
    std::setlocale(LC_TIME, "C");
    // Builds the times in the local time zone, so that the expected texts hold wherever the test
    // runs. The C structure counts years from 1900 and months from 0, and -1 lets mktime work out
    // daylight saving.
    const auto localTime = [](int year, int month, int day, int hour, int minute, int second)
    {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        return static_cast<std::int64_t>(std::mktime(&tm));
    };
    const std::int64_t evening = localTime(2026, 12, 27, 16, 11, 2);
    const std::int64_t morning = localTime(2027, 1, 5, 9, 3, 4);
    struct Case
    {
        std::uint16_t language;
        std::int64_t time;
        const char* withTime;
        const char* dateOnly;
    };
    // The 27th can't be mistaken for a month, and 5 January shows the order of day and month and
    // the leading zeros.
    const Case cases[] = {
        {1033, evening, "2026-12-27 16:11:02", "2026-12-27"},
        {1033, morning, "2027-01-05 09:03:04", "2027-01-05"},
        {1036, evening, "27/12/2026 16:11:02", "27/12/2026"},
        {1036, morning, "05/01/2027 09:03:04", "05/01/2027"},
    };
    for (const Case& c : cases)
    {
        CAppLanguage language(testlib::BinDir().string(), "morvena");
        language.SetInterfaceLanguage(c.language);
        CLangDatabase db(&language);
        // The date formatter takes no settings argument and uses the application's shared ones, so
        // the texts are loaded there.
        AppCore().m_Settings.LoadUnitTexts(db);
        EXPECT_EQ(FormatDateTime(c.time, true), c.withTime) << c.language;
        EXPECT_EQ(FormatDateTime(c.time, false), c.dateOnly) << c.language;
    }
    // Texts not loaded: the built-in pattern, never the C library's "Sun Dec 27 16:11:02 2026".
    AppCore().m_Settings = CAppSettings();
    EXPECT_EQ(FormatDateTime(evening, true), "2026-12-27 16:11:02");
    // Reached even when a check above fails, because EXPECT carries on; an ASSERT would return
    // early and leave later tests with the changed settings and locale.
    AppCore().m_Settings = savedSettings;
    std::setlocale(LC_TIME, savedLocale.c_str());

    for (const char* plain : {"C", "POSIX", "C.UTF-8", "C.utf8"})
        EXPECT_TRUE(IsPlainTimeLocale(plain)) << plain;
    for (const char* user : {"fr_FR.UTF-8", "en_US.utf8", "ca_ES"})
        EXPECT_FALSE(IsPlainTimeLocale(user)) << user;
}

} // namespace
