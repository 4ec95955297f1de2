#pragma once

// The program's options sheet and its pages, and the unit page the experiment's sheet shares.
// User-interface thread only.

#include "controls/OptionSheet.h"
#include "core/AppSettings.h"
#include "results/ui/UnitCombos.h"

#include <array>

class CMainFrame;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;

// The ten unit choices (unit and precision of speed, distance, total distance, acceleration,
// surface): the program's defaults, or an experiment's with its "Default" entries (-1).
class COptUnitsPage : public COptionPage
{
public:
    enum
    {
        IDD = 419,
        IDC_SPEED_UNIT = 1169,
        IDC_SPEED_PRECISION = 1170,
        IDC_DIST_UNIT = 1171,
        IDC_DIST_PRECISION = 1172,
        IDC_TOTAL_UNIT = 1173,
        IDC_TOTAL_PRECISION = 1174,
        IDC_ACCEL_UNIT = 1175,
        IDC_ACCEL_PRECISION = 1176,
        IDC_AREA_UNIT = 1177,
        IDC_AREA_PRECISION = 1178,
        IDC_FIRST_LABEL = 1221,
    };
    // units: read and written on OK; withDefault: the experiment's page.
    COptUnitsPage(wxWindow* parent, tUnitSettings& units, bool withDefault);

    bool ApplyPage() override;
    tDataChoice& GetChoice(int index) { return m_Choices[static_cast<std::size_t>(index)]; }
    int GetHelpTopic() const override { return m_bWithDefault ? 240 : 1017; }

protected:
    void InitPage() override;

    tUnitSettings& m_Units;

private:
    bool m_bWithDefault;
    std::array<tDataChoice, 10> m_Choices;
};

class COptUnits : public COptUnitsPage
{
public:
    explicit COptUnits(wxWindow* parent);
    wxString GetCaption() const override;
    void Retranslate() override;
};

class COptGeneralities : public COptionPage
{
public:
    enum
    {
        IDD = 465,
        IDC_STARTUP = 1193,
        IDC_LANGUAGE = 1109,
        IDC_HELP_LANGUAGE = 1110,
        IDC_STYLE = 1218,
        IDC_STYLE_LABEL = 1217,
        IDC_RESET_LAYOUT = 1312,
        IDC_STARTUP_LABEL = 1221,
        IDC_LANGUAGE_LABEL = 1222,
        IDC_HELP_LANGUAGE_LABEL = 1220,
    };
    // The look commands the style list offers.
    static constexpr int kFirstStyle = 213;
    static constexpr int kLastStyle = 218;

    explicit COptGeneralities(wxWindow* parent);

    void Retranslate() override;
    bool ApplyPage() override;
    int GetHelpTopic() const override { return 1016; }

    void OnLanguageChosen();
    void OnStyleChosen();

    wxChoice* GetStartUp() const { return m_pStartUp; }
    wxChoice* GetLanguage() const { return m_pLanguage; }
    wxChoice* GetHelpLanguage() const { return m_pHelpLanguage; }
    wxChoice* GetStyle() const { return m_pStyle; }

protected:
    void InitPage() override;

private:
    wxChoice* m_pStartUp = nullptr;
    wxChoice* m_pLanguage = nullptr;
    wxChoice* m_pHelpLanguage = nullptr;
    wxChoice* m_pStyle = nullptr;
};

class COptMisc : public COptionPage
{
public:
    enum
    {
        IDD = 399,
        IDC_HIDE_TRACK = 1121,
        IDC_BACKGROUND_SAVE = 1122,
        IDC_HIGH_QUALITY = 1123,
        IDC_CHECK_UPDATES = 1124,
        IDC_RESTORE_MESSAGES = 1012,
    };
    explicit COptMisc(wxWindow* parent);

    bool ApplyPage() override;
    int GetHelpTopic() const override { return 1014; }
    // Every answer the message boxes keep is forgotten.
    static void RestoreHiddenMessages();

protected:
    void InitPage() override;

private:
    wxCheckBox* m_pHideTrack = nullptr;
    wxCheckBox* m_pBackgroundSave = nullptr;
    wxCheckBox* m_pHighQuality = nullptr;
    wxCheckBox* m_pCheckUpdates = nullptr;
};

class NewControlsPropSheet : public COptionSheet
{
public:
    NewControlsPropSheet(wxWindow* parent, int firstPage);

    COptGeneralities* GetGeneralities() const { return m_pGeneralities; }
    COptUnits* GetUnits() const { return m_pUnits; }
    COptMisc* GetMisc() const { return m_pMisc; }

protected:
    void TranslateButtons() override;

private:
    COptGeneralities* m_pGeneralities;
    COptUnits* m_pUnits;
    COptMisc* m_pMisc;
};

// The main frame an option page or sheet belongs to: the sheet's parent, else the program's
// main window; null when there is none.
CMainFrame* OptionsFrame(wxWindow* window);
