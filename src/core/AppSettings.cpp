/*
 * Loads and saves the user's options in a settings store, and turns raw numbers into shown text:
 * durations, clock times, lengths, areas, speeds and dates. A member formatter for lengths, areas
 * or speeds first settles unit and decimals, taking the open experiment's choice where it has one
 * and the application's otherwise, then converts from millimetres, prints, and adds the unit text
 * if asked. Those unit texts come from a cache filled by LoadUnitTexts, which must run again after
 * a language change. The unit label methods instead look their text up on each call.
 */
#include "core/AppSettings.h"

#include "core/AppCore.h"

#include "core/DisplayUnits.h"
#include "core/LangFormat.h"
#include "core/Localisation.h"
#include "core/ShownNumbers.h"
#include "platform/Settings.h"

#include "LangIds.h"

#include <wx/datetime.h>

#include <clocale>
#include <cmath>
#include <string_view>

// Indexed by UnitText, so the order here must follow that enum exactly. An entry left out would
// still compile: the later texts would shift and the last id would become 0.
const std::array<int, CAppSettings::TXT_COUNT> CAppSettings::kUnitTextIds = {
    IDS_UNIT_DURATION_HMS, IDS_UNIT_DURATION_MS,  IDS_UNIT_DURATION_H,  IDS_UNIT_DURATION_M,
    IDS_UNIT_DURATION_S,   IDS_UNIT_DIST_MM_FMT,  IDS_UNIT_DIST_CM_FMT, IDS_UNIT_DIST_M_FMT,
    IDS_UNIT_SPEED_MM_FMT, IDS_UNIT_SPEED_CM_FMT, IDS_UNIT_SPEED_M_FMT, IDS_UNIT_ACCEL_MM_FMT,
    IDS_UNIT_ACCEL_CM_FMT, IDS_UNIT_ACCEL_M_FMT,  IDS_UNIT_AREA_MM2,    IDS_UNIT_AREA_CM2,
    IDS_UNIT_AREA_M2,      IDS_UNIT_DIST_MM,      IDS_UNIT_DIST_CM,     IDS_UNIT_DIST_M,
    IDS_UNIT_SPEED_MM,     IDS_UNIT_SPEED_CM,     IDS_UNIT_SPEED_M,     IDS_UNIT_ACCEL_MM,
    IDS_UNIT_ACCEL_CM,     IDS_UNIT_ACCEL_M,      IDS_DATE_TIME_FORM,   IDS_DATE_FORM};

namespace
{
const wxString kView = "Config/View";
const wxString kUnits = "Config/Units";
const wxString kGeneral = "Config/Generalities";
const wxString kMisc = "Config/Misc";

// Passes the style's present values as the defaults, so the initialisers in the class serve for
// keys that are not stored, and no second table of defaults is needed here.
void ReadStyle(const platform::SettingsStore& s, const wxString& prefix, tStyle& style)
{
    style.nStyle = static_cast<int>(s.ReadInt(kView, prefix + " Style", style.nStyle));
    style.nWidth = static_cast<int>(s.ReadInt(kView, prefix + " Width", style.nWidth));
    style.nColor = static_cast<int>(s.ReadInt(kView, prefix + " Color", style.nColor));
}

bool ReadBool(const platform::SettingsStore& s, const wxString& section, const wxString& name, bool def)
{
    return s.ReadInt(section, name, def ? 1 : 0) != 0;
}

int ReadInt(const platform::SettingsStore& s, const wxString& section, const wxString& name, int def)
{
    return static_cast<int>(s.ReadInt(section, name, def));
}

// Printed value of a converted number: 0 decimals round half up, else 1 or 2 decimals.
wxString PrintDecimals(double v, int precision)
{
    // Adding 0.5 and taking the floor sends halves upwards for both signs: 2.5 prints 3 and -2.5
    // prints -2. Other precisions than 0 and 1, even negative ones, fall through to two decimals.
    if (precision == 0)
        return wxString::Format("%d", static_cast<int>(std::floor(v + 0.5)));
    if (precision == 1)
        return wxString::Format("%.1f", v);
    return wxString::Format("%.2f", v);
}

// A damaged unit shows centimetres here, as the settings' default does.
double ConvertLength(double millimetres, int unit)
{
    return MillimetresToStoredUnit(millimetres, unit, LengthUnit::Centimetre);
}

// The unit text of a length, speed or acceleration: the first of its three texts is millimetres'.
CAppSettings::UnitText LengthText(CAppSettings::UnitText millimetres, int unit)
{
    // The sum works because each group of three texts stands in the enum as mm, cm, m, the same
    // order as the unit codes. For a speed in unit 1, TXT_SPEED_MM + 1 is TXT_SPEED_CM.
    const auto code = LengthUnitOf(unit).value_or(LengthUnit::Millimetre);
    return static_cast<CAppSettings::UnitText>(millimetres + static_cast<int>(code));
}

// The automatic precision looks at the size of the value, whatever its sign.
wxString PrintAuto(double v, unsigned precision)
{
    // Below 7 the precision is a fixed number of decimals: the inner Format turns 3 into "%.3f",
    // which the outer one applies. From 7 up the automatic choice below applies; a negative int
    // passed as unsigned also ends there.
    if (precision < 7)
        return wxString::Format(wxString::Format("%%.%uf", precision), v);
    const double a = std::fabs(v);
    // Picks enough decimals to keep about two significant digits of a small value: 0.0423 takes
    // "%.3f" and prints 0.042. Below 0.00001 nothing is chosen and the result is a bare 0; a NaN
    // fails each comparison and ends there too.
    const char* format = a >= 0.1       ? "%.2f"
                         : a >= 0.01    ? "%.3f"
                         : a >= 0.001   ? "%.4f"
                         : a >= 0.0001  ? "%.5f"
                         : a >= 0.00001 ? "%.6f"
                                        : nullptr;
    if (!format)
        return "0";
    return wxString::Format(format, v);
}

// -1 in an experiment's block means "not set here". 0 is a real choice (millimetres, or no
// decimals), so the test must be against -1 and not for a non-zero value.
int Pick(int experiment, int application)
{
    return experiment != -1 ? experiment : application;
}
} // namespace

CAppSettings::CAppSettings() = default;

void CAppSettings::LoadAppSettings(const platform::SettingsStore& s)
{
    ReadStyle(s, "Path", m_PathStyle);
    ReadStyle(s, "TmpPath", m_TmpPathStyle);
    ReadStyle(s, "Center", m_CenterStyle);
    ReadStyle(s, "Blob", m_BlobStyle);
    ReadStyle(s, "Speed", m_SpeedStyle);
    ReadStyle(s, "RawSpeed", m_RawSpeedStyle);
    m_nAnimalColor = ReadInt(s, kView, "Animal Color", 0x00FF00);
    m_nActivityColor = ReadInt(s, kView, "Activity Color", 0x1869FD);
    m_nDetectionColor = ReadInt(s, kView, "Detection Color", 0x0000FF);

    // These defaults repeat the initialisers of m_Units in the class, so change both together.
    // None may be -1, because Pick returns the application's value unchecked.
    m_Units.nSpeedUnit = ReadInt(s, kUnits, "Speed", 1);
    m_Units.nSpeedPrecision = ReadInt(s, kUnits, "Speed_Precision", 2);
    m_Units.nDistUnit = ReadInt(s, kUnits, "Dist", 0);
    m_Units.nDistPrecision = ReadInt(s, kUnits, "Dist_Precision", 2);
    m_Units.nDistTotUnit = ReadInt(s, kUnits, "DistTot", 1);
    m_Units.nDistTotPrecision = ReadInt(s, kUnits, "DistTot_Precision", 2);
    m_Units.nAccelUnit = ReadInt(s, kUnits, "Accel", 0);
    m_Units.nAccelPrecision = ReadInt(s, kUnits, "Accel_Precision", 2);
    m_Units.nAreaUnit = ReadInt(s, kUnits, "Area", 1);
    m_Units.nAreaPrecision = ReadInt(s, kUnits, "Area_Precision", 2);

    ShowPaneTestInfo = ReadBool(s, kGeneral, "ShowPaneTestInfo", true);
    ShowPaneDisplayTest = ReadBool(s, kGeneral, "ShowPaneDisplayTest", true);
    ShowWorkspaceExperiment = ReadBool(s, kGeneral, "ShowWorkspaceExperiment", true);
    ShowWorkspaceAnimals = ReadBool(s, kGeneral, "ShowWorkspaceAnimals", true);
    ShowWorkspaceVideos = ReadBool(s, kGeneral, "ShowWorkspaceVideos", true);
    ShowWorkspaceVideo = ReadBool(s, kGeneral, "ShowWorkspaceVideo", true);
    ShowWorkspaceTests = ReadBool(s, kGeneral, "ShowWorkspaceTests", true);
    ShowWorkspaceTest = ReadBool(s, kGeneral, "ShowWorkspaceTest", true);
    ShowWorkspaceReports = ReadBool(s, kGeneral, "ShowWorkspaceReports", true);
    StartUp = ReadInt(s, kGeneral, "StartUp", 0);

    UseTempFile = ReadBool(s, kMisc, "UseTempFile", true);
    HideTrackOnAnalysis = ReadBool(s, kMisc, "HideTrackOnAnalysis", true);
    ShowParamsOnNewExperiment = ReadBool(s, kMisc, "ShowParamsOnNewExperiment", true);
    PictHighQuality = ReadBool(s, kMisc, "PictHighQuality", true);
    // Has three states, hence an int and not a bool: -1 while no choice is stored, then 0 or 1.
    // SetUpdateCheck relies on the difference.
    CheckForUpdatesAtStartup = ReadInt(s, kMisc, "CheckForUpdatesAtStartup", -1);
    NbErrorsCheckForUpdatesAtStartup = ReadInt(s, kMisc, "NbErrorsCheckForUpdatesAtStartup", 1);
}

// Writes fewer keys than LoadAppSettings reads: the styles, colours and pane flags are not written
// here, and the error count is written by SetUpdateCheck.
void CAppSettings::SaveAppSettings(platform::SettingsStore& s) const
{
    s.WriteInt(kUnits, "Speed", m_Units.nSpeedUnit);
    s.WriteInt(kUnits, "Dist", m_Units.nDistUnit);
    s.WriteInt(kUnits, "DistTot", m_Units.nDistTotUnit);
    s.WriteInt(kUnits, "Accel", m_Units.nAccelUnit);
    s.WriteInt(kUnits, "Area", m_Units.nAreaUnit);
    s.WriteInt(kUnits, "Speed_Precision", m_Units.nSpeedPrecision);
    s.WriteInt(kUnits, "Dist_Precision", m_Units.nDistPrecision);
    s.WriteInt(kUnits, "DistTot_Precision", m_Units.nDistTotPrecision);
    s.WriteInt(kUnits, "Accel_Precision", m_Units.nAccelPrecision);
    s.WriteInt(kUnits, "Area_Precision", m_Units.nAreaPrecision);
    s.WriteInt(kGeneral, "StartUp", StartUp);
    s.WriteInt(kMisc, "UseTempFile", UseTempFile ? 1 : 0);
    s.WriteInt(kMisc, "HideTrackOnAnalysis", HideTrackOnAnalysis ? 1 : 0);
    s.WriteInt(kMisc, "PictHighQuality", PictHighQuality ? 1 : 0);
    s.WriteInt(kMisc, "ShowParamsOnNewExperiment", ShowParamsOnNewExperiment ? 1 : 0);
    s.WriteInt(kMisc, "CheckForUpdatesAtStartup", CheckForUpdatesAtStartup);
}

// Copies the texts, so the cache keeps the old language until this runs again. Before the first
// call the texts are empty.
void CAppSettings::LoadUnitTexts(CLangDatabase& db)
{
    for (size_t i = 0; i < kUnitTextIds.size(); ++i)
        m_UnitTexts[i] = GetLangString(db, kUnitTextIds[i]);
}

void CAppSettings::SetUpdateCheck(platform::SettingsStore& s, bool check, int errorCount)
{
    // The store is left alone only if the check was already on and the count is the same. With 1
    // and 3 held, (true, 3) writes nothing, while (true, 4) and (false, 3) both write. This must
    // be worked out before the members are overwritten below.
    const bool skip = CheckForUpdatesAtStartup >= 0 && check && CheckForUpdatesAtStartup != 0 &&
                      NbErrorsCheckForUpdatesAtStartup == errorCount;
    CheckForUpdatesAtStartup = check ? 1 : 0;
    NbErrorsCheckForUpdatesAtStartup = errorCount;
    if (skip)
        return;
    s.WriteInt(kMisc, "CheckForUpdatesAtStartup", CheckForUpdatesAtStartup);
    s.WriteInt(kMisc, "NbErrorsCheckForUpdatesAtStartup", NbErrorsCheckForUpdatesAtStartup);
}

wxString CAppSettings::FormatDuration(int seconds, bool force) const
{
    // Without force, zero and negative durations give an empty text; with it, 0 is shown in the
    // seconds form.
    if (!force && seconds < 1)
        return wxString();
    // Splits by whole division: 3725 s gives 62 minutes and a rest of 5, then 1 hour and 2
    // minutes. The rest must be taken before the hours are removed from minutes.
    int minutes = seconds / 60;
    const int rest = seconds - minutes * 60;
    const int hours = minutes / 60;
    minutes -= hours * 60;
    auto text = [this](UnitText which) { return m_UnitTexts[which]; };
    auto builtin = [](UnitText which) { return BuiltinLangString(kUnitTextIds[which]); };
    if (hours >= 1)
        return FormatChecked(text(TXT_DURATION_HMS), builtin(TXT_DURATION_HMS), hours, minutes, rest);
    if (minutes < 1)
        return FormatChecked(text(TXT_DURATION_S), builtin(TXT_DURATION_S), rest);
    return FormatChecked(text(TXT_DURATION_MS), builtin(TXT_DURATION_MS), minutes, rest);
}

// Hours are not wrapped at a day, and two digits are only the minimum width: 3725 gives 01:02:05
// and 90000 gives 25:00:00.
wxString CAppSettings::FormatHMS(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 - hours * 60;
    return wxString::Format("%02lld:%02lld:%02lld", static_cast<long long>(hours),
                            static_cast<long long>(minutes), static_cast<long long>(seconds % 60));
}

wxString CAppSettings::FormatTime(double seconds, int format)
{
    const auto code = TimeFormatOf(format);
    if (!code)
        return wxString();
    const ClockStyle style = Traits(*code).m_Style;
    double v = ScaleToTimeFormat(seconds, *code);
    // Half of the smallest shown step is added before the value is split, so that rounding carries
    // into the seconds. A scaled 59.9996 becomes 60.0001 and shows 60 s and 000 ms; rounding the
    // milliseconds alone could yield 1000.
    if (style == ClockStyle::Hms || style == ClockStyle::Seconds)
        v += 0.5;
    else
        v += static_cast<double>(0.0005f);
    const auto s = static_cast<std::int64_t>(v);
    const int ms = static_cast<int>((v - static_cast<double>(s)) * 1000);
    switch (style)
    {
    case ClockStyle::Hms:
        return FormatHMS(s);
    case ClockStyle::HmsMs:
        return wxString::Format("%s %03d", FormatHMS(s), ms);
    case ClockStyle::Seconds:
        return wxString::Format("%lld", static_cast<long long>(s));
    case ClockStyle::SecondsMs:
        return wxString::Format("%lld.%03d", static_cast<long long>(s), ms);
    }
    return wxString();
}

double CAppSettings::ConvertToUnit(double value, int unit)
{
    const auto code = DistanceUnitOf(unit);
    // -99999 marks an unknown unit. FormatUnitValue prints it like any other number, so a caller
    // that wants a blank must check the unit first.
    return code ? ScaleToDistanceUnit(value, *code) : -99999;
}

wxString CAppSettings::FormatUnitValue(double value, int unit, unsigned precision)
{
    return ShownDecimal(PrintAuto(ConvertToUnit(value, unit), precision));
}

// Takes the automatic decimals of PrintAuto for a precision of 7 or more, unlike FormatDistanceIn,
// which knows only 0, 1 or 2 decimals.
wxString CAppSettings::FormatLengthValue(double millimetres, int unit, unsigned precision)
{
    return ShownDecimal(PrintAuto(MillimetresToStoredUnit(millimetres, unit), precision));
}

wxString CAppSettings::FormatDistanceIn(double millimetres, int unit, int precision)
{
    return ShownDecimal(PrintDecimals(ConvertLength(millimetres, unit), precision));
}

int CAppSettings::GetSpeedUnit() const
{
    // The experiment owns this block, so the pointer must be null again before the experiment is
    // destroyed: these getters read through it whenever it is set. Fields are picked one by one,
    // so an experiment may set the speed unit and leave its decimals to the application.
    return m_pExperimentUnits ? Pick(m_pExperimentUnits->nSpeedUnit, m_Units.nSpeedUnit) : m_Units.nSpeedUnit;
}
int CAppSettings::GetSpeedPrecision() const
{
    return m_pExperimentUnits ? Pick(m_pExperimentUnits->nSpeedPrecision, m_Units.nSpeedPrecision)
                              : m_Units.nSpeedPrecision;
}
int CAppSettings::GetDistUnit(bool total) const
{
    // Total distances have their own unit and decimals, separate from those of other distances, in
    // both the application's and the experiment's block.
    const int app = total ? m_Units.nDistTotUnit : m_Units.nDistUnit;
    if (!m_pExperimentUnits)
        return app;
    return Pick(total ? m_pExperimentUnits->nDistTotUnit : m_pExperimentUnits->nDistUnit, app);
}
int CAppSettings::GetDistPrecision(bool total) const
{
    const int app = total ? m_Units.nDistTotPrecision : m_Units.nDistPrecision;
    if (!m_pExperimentUnits)
        return app;
    return Pick(total ? m_pExperimentUnits->nDistTotPrecision : m_pExperimentUnits->nDistPrecision, app);
}
int CAppSettings::GetAccelUnit() const
{
    return m_pExperimentUnits ? Pick(m_pExperimentUnits->nAccelUnit, m_Units.nAccelUnit) : m_Units.nAccelUnit;
}
namespace
{
constexpr int kLengthLabels[3] = {IDS_UNIT_DIST_MM, IDS_UNIT_DIST_CM, IDS_UNIT_DIST_M};
constexpr int kSpeedLabels[3] = {IDS_UNIT_SPEED_MM, IDS_UNIT_SPEED_CM, IDS_UNIT_SPEED_M};
constexpr int kAccelLabels[3] = {IDS_UNIT_ACCEL_MM, IDS_UNIT_ACCEL_CM, IDS_UNIT_ACCEL_M};

// The fallback is the caller's, since a label has to name the unit its numbers are converted to.
// ConvertLength falls back to centimetres, and so do the speed and total distance labels.
wxString UnitLabel(const int (&labels)[3], int choice, LengthUnit fallback)
{
    return LangString(labels[static_cast<int>(LengthUnitOf(choice).value_or(fallback))]);
}
} // namespace

wxString CAppSettings::SpeedUnitLabel() const
{
    return UnitLabel(kSpeedLabels, GetSpeedUnit(), LengthUnit::Centimetre);
}
wxString CAppSettings::TotalDistanceUnitLabel() const
{
    return UnitLabel(kLengthLabels, GetDistUnit(true), LengthUnit::Centimetre);
}
wxString CAppSettings::PositionUnitLabel(int unit) const
{
    return UnitLabel(kLengthLabels, unit, LengthUnit::Millimetre);
}
wxString CAppSettings::AccelUnitLabel() const
{
    return UnitLabel(kAccelLabels, GetAccelUnit(), LengthUnit::Millimetre);
}

int CAppSettings::GetAccelPrecision() const
{
    return m_pExperimentUnits ? Pick(m_pExperimentUnits->nAccelPrecision, m_Units.nAccelPrecision)
                              : m_Units.nAccelPrecision;
}
int CAppSettings::GetAreaUnit() const
{
    return m_pExperimentUnits ? Pick(m_pExperimentUnits->nAreaUnit, m_Units.nAreaUnit) : m_Units.nAreaUnit;
}
int CAppSettings::GetAreaPrecision() const
{
    return m_pExperimentUnits ? Pick(m_pExperimentUnits->nAreaPrecision, m_Units.nAreaPrecision)
                              : m_Units.nAreaPrecision;
}

wxString CAppSettings::FormatDistance(double millimetres, bool withLabel, bool force, bool total) const
{
    const int unit = GetDistUnit(total);
    const double v = ConvertLength(millimetres, unit);
    // Written as !(v > 0) so that a NaN is left blank along with zero and negative values. With
    // total set and the default units, 1234.5 mm becomes 123.45 and is put into the centimetre
    // text.
    if (!force && !(v > 0))
        return wxString();
    const wxString printed = ShownDecimal(PrintDecimals(v, GetDistPrecision(total)));
    if (!withLabel)
        return printed;
    const UnitText which = LengthText(TXT_DIST_MM, unit);
    return FormatChecked(m_UnitTexts[which], BuiltinLangString(kUnitTextIds[which]), printed);
}

wxString CAppSettings::FormatArea(double squareMillimetres, bool withLabel) const
{
    // An unknown unit leaves the number in square millimetres; if a label was asked for, the
    // result is empty. Zero is printed, as there is no force switch here. 250 mm² in cm² is
    // divided by 100 and prints 2.50.
    const auto unit = AreaUnitOf(GetAreaUnit());
    const double v = squareMillimetres / SquareMillimetresIn(unit.value_or(AreaUnit::SquareMillimetre));
    const wxString printed = ShownDecimal(PrintDecimals(v, GetAreaPrecision()));
    if (!withLabel)
        return printed;
    if (!unit)
        return wxString();
    return printed + " " + m_UnitTexts[TXT_AREA_LABEL_MM + static_cast<int>(*unit)];
}

wxString CAppSettings::FormatSpeed(double mmPerSecond, bool withLabel, bool force, bool trim) const
{
    const int unit = GetSpeedUnit();
    const int precision = GetSpeedPrecision();
    const double v = ConvertLength(mmPerSecond, unit);
    wxString printed = PrintDecimals(v, precision);
    // Trimming turns 12.50 into 12.5 and 12.00 into 12. Both guards protect whole numbers, where
    // stripping zeros would make 120 into 12. It looks for a plain point, so it has to come before
    // ShownDecimal.
    if (precision != 0 && trim && printed.Contains("."))
    {
        while (printed.EndsWith("0"))
            printed.RemoveLast();
        if (printed.EndsWith("."))
            printed.RemoveLast();
    }
    printed = ShownDecimal(printed);
    if (!force && !(v > 0))
        return wxString();
    if (!withLabel)
        return printed;
    const UnitText which = LengthText(TXT_SPEED_MM, unit);
    return FormatChecked(m_UnitTexts[which], BuiltinLangString(kUnitTextIds[which]), printed);
}

wxString FormatStyleTriple(int a, int b, int c)
{
    return wxString::Format("|%d|%d|%d", a, b, c);
}

tTimeSpan SecondsToTimeSpan(int seconds)
{
    tTimeSpan span;
    // The divisor is a double to keep part days: 43200 s gives 0.5.
    span.dDays = seconds / 86400.0;
    span.bValid = std::fabs(span.dDays) <= 3615897.0;
    return span;
}

bool IsPlainTimeLocale(const char* name)
{
    // setlocale returns null when it cannot answer, and that counts as having no conventions of
    // the user's. The prefix "C." covers names with an encoding, such as C.UTF-8.
    if (name == nullptr)
        return true;
    const std::string_view locale(name);
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

wxString FormatDatePattern(const wxDateTime& date, const wxString& pattern)
{
    const wxDateTime::Tm tm = date.GetTm();
    const struct
    {
        const char* token;
        int value;
        // Tokens are matched by case, which is what separates MM (month) from mm (minutes). The
        // library counts months from 0, hence the + 1.
        int width;
    } fields[] = {{"yyyy", tm.year, 4}, {"MM", tm.mon + 1, 2}, {"dd", tm.mday, 2},
                  {"HH", tm.hour, 2},   {"mm", tm.min, 2},     {"ss", tm.sec, 2}};
    wxString out;
    for (std::size_t i = 0; i < pattern.length();)
    {
        bool matched = false;
        for (const auto& field : fields)
        {
            const wxString token(field.token);
            // Tries each token at the current position and copies one character if none fits, so a
            // lone "d" or "yy" stays as it is. For 5 March 2026, "dd.MM.yyyy" gives 05.03.2026.
            // Inserted digits go to out and are not scanned again.
            if (pattern.compare(i, token.length(), token) == 0)
            {
                out << wxString::Format("%0*d", field.width, field.value);
                i += token.length();
                matched = true;
                break;
            }
        }
        if (!matched)
            out << pattern[i++];
    }
    return out;
}

wxString FormatDateTime(std::int64_t time, bool withTime)
{
    if (time == 0)
        return wxString();
    const wxDateTime dt(static_cast<time_t>(time));
    if (!dt.IsValid())
        return wxString();
    // Without the user's conventions "%c" is the C library's own "Sun Dec 27 16:11:02 2026": the
    // interface language's pattern serves instead.
    if (IsPlainTimeLocale(std::setlocale(LC_TIME, nullptr)))
    {
        const auto which = withTime ? CAppSettings::TXT_DATE_TIME_FORM : CAppSettings::TXT_DATE_FORM;
        wxString pattern = AppCore().m_Settings.GetUnitText(which);
        // The cached pattern is empty if LoadUnitTexts has not run yet; the built-in one keeps the
        // date from coming out blank.
        if (pattern.empty())
            pattern = BuiltinLangString(CAppSettings::kUnitTextIds[which]);
        return FormatDatePattern(dt, pattern);
    }
    return dt.Format(withTime ? "%c" : "%x");
}
