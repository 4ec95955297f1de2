#pragma once

// The experiment's settings sheet: the default animal size, the units, the reports and the
// smoothing of tracks. The sheet works on copies; the smoothing is applied when OK is pressed
// (its recomputation may be cancelled, and the sheet then stays), the rest is handed back to the
// caller, which writes it. User-interface thread only.

#include "animals/AnimalSize.h"
#include "animals/ui/AnimalSizeControls.h"
#include "app/ui/OptionPages.h"

#include <array>
#include <memory>

class CExperiment;
class CMyEdit;
class CReadOnlyCB;
class wxCheckBox;
class wxChoice;

// What the sheet hands back after OK.
struct tExperimentSettings
{
    tUnitSettings m_Units;
    tAnimalSize m_AnimalSize;
    bool m_bRefreshResultAuto = true;
    std::array<bool, 3> m_ReportsFont{true, true, true};
    bool m_bShowOnNewExperiment = true;
};

class COptExpAnimals : public COptionPage
{
public:
    enum
    {
        IDD = 513,
        IDC_TYPE = 1345,
        IDC_TYPE_LABEL = 1346,
    };
    COptExpAnimals(wxWindow* parent, tAnimalSize& size);

    bool ApplyPage() override;
    int GetHelpTopic() const override { return 90; }
    void OnSizeClassChanged();
    // The entry of a class (-1 customised) chosen as the user does; false when there is none.
    bool ChooseSizeClass(int sizeClass);
    CAnimalSizeControls& GetSizeControls() { return *m_pControls; }

protected:
    void InitPage() override;

private:
    int SelectedClass() const;

    tAnimalSize& m_Size;
    wxChoice* m_pType = nullptr;
    std::unique_ptr<CAnimalSizeControls> m_pControls;
    std::vector<int> m_Classes;
};

class COptExpUnits : public COptUnitsPage
{
public:
    COptExpUnits(wxWindow* parent, tUnitSettings& units) : COptUnitsPage(parent, units, true) {}
};

class COptExpReport : public COptionPage
{
public:
    enum
    {
        IDD = 1473,
        IDC_REFRESH_AUTO = 1121,
        IDC_BOLD = 1398,
        IDC_ITALIC = 1399,
        IDC_SAME_IN_EXPORTS = 1401,
    };
    COptExpReport(wxWindow* parent, tExperimentSettings& settings);

    bool ApplyPage() override;
    int GetHelpTopic() const override { return 480; }

protected:
    void InitPage() override;

private:
    tExperimentSettings& m_Settings;
    wxCheckBox* m_pRefreshAuto = nullptr;
    std::array<wxCheckBox*, 3> m_Font{};
};

class COptExpSmoothing : public COptionPage
{
public:
    enum
    {
        IDD = 432,
        IDC_METHOD = 1204,
        IDC_USE_MIN_DISTANCE = 1203,
        IDC_MIN_DISTANCE = 1205,
        IDC_MIN_DISTANCE_UNIT = 1206,
        IDC_ACTIVITY = 1207,
        IDC_METHOD_LABEL = 1208,
        IDC_ACTIVITY_LABEL = 1209,
    };
    COptExpSmoothing(wxWindow* parent, CExperiment& experiment);

    // The new smoothing measured and stored; false when its recomputation was cancelled or
    // failed (the experiment keeps its smoothing and its values).
    bool ApplyPage() override;
    int GetHelpTopic() const override { return 250; }
    void OnUseMinDistance();

    wxChoice* GetMethod() const { return m_pMethod; }
    wxCheckBox* GetUseMinDistance() const { return m_pUseMinDistance; }
    CMyEdit* GetMinDistance() const { return m_pMinDistance; }
    wxChoice* GetUnit() const { return m_pUnit; }

protected:
    void InitPage() override;

private:
    CExperiment& m_Experiment;
    wxChoice* m_pMethod = nullptr;
    wxCheckBox* m_pUseMinDistance = nullptr;
    CMyEdit* m_pMinDistance = nullptr;
    wxChoice* m_pUnit = nullptr;
    wxChoice* m_pActivity = nullptr;
};

class CDlgOptExperiment : public COptionSheet
{
public:
    enum
    {
        IDC_SHOW_ON_NEW = 22222
    };
    // bNewExperiment: the sheet shown for a new experiment, left only with OK.
    CDlgOptExperiment(wxWindow* parent, CExperiment& experiment, bool bNewExperiment, int firstPage = 0);

    const tExperimentSettings& GetSettings() const { return m_Settings; }
    COptExpAnimals* GetAnimals() const { return m_pAnimals; }
    COptExpUnits* GetUnits() const { return m_pUnits; }
    COptExpReport* GetReport() const { return m_pReport; }
    COptExpSmoothing* GetSmoothing() const { return m_pSmoothing; }
    wxCheckBox* GetShowOnNew() const { return m_pShowOnNew; }

    bool TransferDataFromWindow() override;

protected:
    void TranslateButtons() override;
    bool CanAccept() override;

private:
    CExperiment& m_Experiment;
    tExperimentSettings m_Settings;
    COptExpAnimals* m_pAnimals;
    COptExpUnits* m_pUnits;
    COptExpReport* m_pReport;
    COptExpSmoothing* m_pSmoothing;
    wxCheckBox* m_pShowOnNew;
};

// The sheet on the open experiment, and what changed written in one transaction with the views
// that show it refreshed; the registry keeps the "show on a new experiment" choice. False when
// nothing was changed (Cancel, or a write that failed and was reported).
bool EditExperimentSettings(wxWindow* parent, CExperiment& experiment, bool bNewExperiment);
