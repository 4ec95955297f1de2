#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>

class CLangDatabase;
class wxDateTime;
namespace platform
{
class SettingsStore;
}

// A pen or marker: style (0 solid, 2 dotted, ...), width in pixels, colour 0x00BBGGRR.
struct tStyle
{
    int nStyle = 0;
    int nWidth = 1;
    int nColor = 0;
    bool operator==(const tStyle&) const = default;
};

// Units and decimals in which values are shown; unit 0 mm, 1 cm, 2 m (and their speeds,
// accelerations and surfaces). An experiment's own block holds -1 where the application's
// setting applies.
struct tUnitSettings
{
    int nSpeedUnit = -1;
    int nSpeedPrecision = -1;
    int nDistUnit = -1;
    int nDistPrecision = -1;
    int nDistTotUnit = -1;
    int nDistTotPrecision = -1;
    int nAccelUnit = -1;
    int nAccelPrecision = -1;
    int nAreaUnit = -1;
    int nAreaPrecision = -1;
    bool operator==(const tUnitSettings&) const = default;
};

// A span of days as the date-time library gives it.
struct tTimeSpan
{
    double dDays = 0;
    bool bValid = true;
};

// The per-user settings and the formatters of values in the chosen units. Touched by the
// user-interface thread; workers only read the units while formatting.
class CAppSettings
{
public:
    // The localised unit texts, in load order.
    enum UnitText
    {
        TXT_DURATION_HMS,
        TXT_DURATION_MS,
        TXT_HOURS,
        TXT_MINUTES,
        TXT_DURATION_S,
        TXT_DIST_MM,
        TXT_DIST_CM,
        TXT_DIST_M,
        TXT_SPEED_MM,
        TXT_SPEED_CM,
        TXT_SPEED_M,
        TXT_ACCEL_MM,
        TXT_ACCEL_CM,
        TXT_ACCEL_M,
        TXT_AREA_LABEL_MM,
        TXT_AREA_LABEL_CM,
        TXT_AREA_LABEL_M,
        TXT_DIST_LABEL_MM,
        TXT_DIST_LABEL_CM,
        TXT_DIST_LABEL_M,
        TXT_SPEED_LABEL_MM,
        TXT_SPEED_LABEL_CM,
        TXT_SPEED_LABEL_M,
        TXT_ACCEL_LABEL_MM,
        TXT_ACCEL_LABEL_CM,
        TXT_ACCEL_LABEL_M,
        // The date patterns of the interface language, for an environment without time conventions.
        TXT_DATE_TIME_FORM,
        TXT_DATE_FORM,
        TXT_COUNT
    };
    static const std::array<int, TXT_COUNT> kUnitTextIds;

    CAppSettings();

    void LoadAppSettings(const platform::SettingsStore& store);
    void SaveAppSettings(platform::SettingsStore& store) const;
    void LoadUnitTexts(CLangDatabase& db);
    void SetUpdateCheck(platform::SettingsStore& store, bool check, int errorCount);

    const wxString& GetUnitText(UnitText which) const { return m_UnitTexts[which]; }

    wxString FormatDuration(int seconds, bool force) const;
    static wxString FormatHMS(std::int64_t seconds);
    static wxString FormatTime(double seconds, int format);
    static double ConvertToUnit(double value, int unit);
    static wxString FormatUnitValue(double value, int unit, unsigned precision);
    static wxString FormatLengthValue(double millimetres, int unit, unsigned precision);
    static wxString FormatDistanceIn(double millimetres, int unit, int precision);
    wxString FormatDistance(double millimetres, bool withLabel, bool force, bool total) const;
    wxString FormatArea(double squareMillimetres, bool withLabel) const;
    wxString FormatSpeed(double mmPerSecond, bool withLabel, bool force, bool trim) const;

    // The effective unit and decimals: the open experiment's where it sets them.
    int GetSpeedUnit() const;
    int GetSpeedPrecision() const;
    int GetDistUnit(bool total) const;
    int GetDistPrecision(bool total) const;
    int GetAccelUnit() const;
    int GetAccelPrecision() const;
    int GetAreaUnit() const;
    // The names of the units values are shown in ("cm", "mm/s", ...), in the interface language.
    wxString SpeedUnitLabel() const;
    wxString TotalDistanceUnitLabel() const;
    wxString PositionUnitLabel(int unit) const;
    wxString AccelUnitLabel() const;
    int GetAreaPrecision() const;

    // The open experiment's units, or null; set while an experiment is open (owned by it).
    const tUnitSettings* m_pExperimentUnits = nullptr;

    bool UseTempFile = true;
    bool ShowPaneTestInfo = true;
    bool ShowPaneDisplayTest = true;
    bool ShowWorkspaceExperiment = true;
    bool ShowWorkspaceAnimals = true;
    bool ShowWorkspaceVideos = true;
    bool ShowWorkspaceVideo = true;
    bool ShowWorkspaceTests = true;
    bool ShowWorkspaceTest = true;
    bool ShowWorkspaceReports = true;
    bool HideTrackOnAnalysis = true;
    bool ShowParamsOnNewExperiment = true;
    tStyle m_PathStyle{0, 2, 0x0000FF};
    tStyle m_TmpPathStyle{0, 2, 0xFF0000};
    tStyle m_HeadPathStyle{0, 2, 0xFF00FF};
    tStyle m_HeadTmpPathStyle{0, 2, 0x000000};
    tStyle m_CenterStyle{0, 4, 0xFF0000};
    tStyle m_BlobStyle{2, 1, 0x0000FF};
    tStyle m_SpeedStyle{0, 1, 0xD68300};
    tStyle m_RawSpeedStyle{0, 1, 0x02A7FC};
    tStyle m_HeadStyle{0, 4, 0xFF00FF};
    int m_nAnimalColor = 0x00FF00;
    int m_nActivityColor = 0x1869FD;
    int m_nDetectionColor = 0x0000FF;
    int m_nEmptyPictColor = 0xD2D2D2;
    int m_nTmpPathLength = 30;
    bool PictHighQuality = true;
    int CheckForUpdatesAtStartup = -1;
    int NbErrorsCheckForUpdatesAtStartup = 1;
    int StartUp = 0;
    // The application's units: every field set (no -1).
    tUnitSettings m_Units{1, 2, 0, 2, 1, 2, 0, 2, 1, 2};

private:
    std::array<wxString, TXT_COUNT> m_UnitTexts;
};

wxString FormatStyleTriple(int a, int b, int c);
tTimeSpan SecondsToTimeSpan(int seconds);
// Local date (and time) in the user's long form; empty for 0 or a time that cannot be shown.
wxString FormatDateTime(std::int64_t time, bool withTime);
// True for a time locale that only has the C library's own conventions ("C", "POSIX", "C.UTF-8").
bool IsPlainTimeLocale(const char* name);
// The date in a pattern of the language database: yyyy, MM, dd, HH, mm and ss are its numbers,
// everything else is kept.
wxString FormatDatePattern(const wxDateTime& date, const wxString& pattern);
