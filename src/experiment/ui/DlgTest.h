#pragma once

// The test dialog: a new test or an existing one, its name (typed or from the protocol's naming
// template), animal, protocol and arena, video, planned acquisition date, exclusion, notes and
// the values of its test fields. It edits a copy and writes the test only on OK; the rules that
// keep a test consistent (an analysed test keeps its animal, protocol and arena; a video must
// suit the protocol and arena; a manual arena adjustment goes when they change) are kept here.

#include "controls/PositionDialog.h"
#include "experiment/TestRecord.h"

#include <functional>

class CExperiment;
class wxPropertyGrid;
class wxPropertyGridManager;
class CPPHtmlStatic;
class CReadOnlyCB;
class CVideoFile;
class wxBitmapButton;
class wxCheckBox;
class wxDatePickerCtrl;
class wxPropertyGridEvent;
class wxTextCtrl;
class wxTimePickerCtrl;

class CDlgTest : public CPositionDialog
{
public:
    enum
    {
        IDD = 333,
        IDC_GENERALITIES = 1252,
        IDC_ID_LABEL = 1253,
        IDC_ID = 1060,
        IDC_NAME_LABEL = 1019,
        IDC_NAME = 1016,
        IDC_AUTO_NAME = 1540,
        IDC_CONFIGURE_NAME = 1543,
        IDC_ANIMAL_LABEL = 1256,
        IDC_ANIMAL = 1036,
        IDC_STATUS_LABEL = 1254,
        IDC_STATUS = 1039,
        IDC_EXCLUDE = 1121,
        IDC_SETTINGS = 1258,
        IDC_PROTOCOL_LABEL = 1175,
        IDC_PROTOCOL = 1063,
        IDC_ARENA_LABEL = 1176,
        IDC_ARENA = 1065,
        IDC_SOURCE_LABEL = 1006,
        IDC_VIDEO = 1503,
        IDC_SELECT_VIDEO = 1014,
        IDC_VIDEO_FILE = 1012,
        IDC_REMOVE_VIDEO = 1013,
        IDC_ACQUISITION_LABEL = 1255,
        IDC_ACQUISITION = 1038,
        IDC_SCHEDULED = 1200,
        IDC_SCHEDULED_DATE = 1199,
        IDC_UNDEFINED_DATE = 1041,
        IDC_ANALYSIS_LABEL = 1257,
        IDC_ANALYSIS = 1040,
        IDC_FIELDS = 1064,
        IDC_NOTES_BOX = 1231,
        IDC_NOTES = 1058,
        // Not 2, the id of Cancel.
        IDC_GRID = 1999,
    };

    // What the dialog asks of the video windows; without them their buttons stay disabled.
    struct tVideoHooks
    {
        // One of the experiment's videos for the test (offered: a video to propose, -1 none);
        // false on Cancel.
        std::function<bool(const CTestRecord& test, int referenceSource, int offered, int& idVideo)>
            m_SelectVideo;
        // A new video record confirmed and stored with these notes; its id; false on Cancel.
        std::function<bool(const CVideoFile& video, const wxString& notes, int& idVideo)> m_StoreNewVideo;
    };

    // A new test.
    CDlgTest(wxWindow* parent, CExperiment& experiment, const tVideoHooks& hooks = {});
    // The test of that id.
    CDlgTest(wxWindow* parent, CExperiment& experiment, int idTest, const tVideoHooks& hooks = {});
    ~CDlgTest() override;

    // -1 resets both records; otherwise the stored test into both.
    void LoadTestRecord(int idTest);
    // Before the window shows: the working test starts from a copy of source, as a new test with
    // nothing to discard.
    void StartFrom(const CTestRecord& source);
    // Before the window shows.
    void PresetAnimal(int idAnimal);

    // Builds the controls from the working test; called once before the dialog shows.
    void Initialise();

    CTestRecord& GetTest() { return m_Test; }
    const CTestRecord& GetReference() const { return m_Ref; }

    // What the handlers of the controls do, for the owner's tests.
    void SelectAnimal(int index);
    void SelectProtocol(int index);
    void SelectArena(int index);
    void SetAutomaticTitle(bool automatic);
    void SetExcluded(bool excluded);
    void SetScheduled(bool scheduled);
    bool ChooseVideoFile();
    void SelectExperimentVideo();
    void RemoveVideo();
    // A changed value of the field grid (the property of that field's id).
    void FieldChanged(int idField);

    wxTextCtrl* GetIdText() const { return m_pId; }
    wxTextCtrl* GetTitleText() const { return m_pTitle; }
    wxCheckBox* GetAutoTitle() const { return m_pAuto; }
    CReadOnlyCB* GetAnimals() const { return m_pAnimals; }
    CReadOnlyCB* GetProtocols() const { return m_pProtocols; }
    CReadOnlyCB* GetArenas() const { return m_pArenas; }
    wxTextCtrl* GetStatusText() const { return m_pStatus; }
    wxCheckBox* GetExclude() const { return m_pExclude; }
    CPPHtmlStatic* GetVideoText() const { return m_pVideo; }
    wxTextCtrl* GetNotes() const { return m_pNotes; }
    wxCheckBox* GetScheduled() const { return m_pScheduled; }
    wxDatePickerCtrl* GetDatePicker() const { return m_pDate; }
    wxTimePickerCtrl* GetTimePicker() const { return m_pTime; }
    wxPropertyGrid* GetGrid() const { return m_pGrid; }

    bool TransferDataFromWindow() override;
    bool Show(bool show = true) override;
    int ShowModal() override;

private:
    void BuildControls();
    void ReadControls(bool withTitle);
    void ShowStatus();
    void ShowVideo();
    void RefreshListStates();
    void RebuildTitle();
    void FillProtocols();
    void SelectProtocolById(int idProtocol, int idArena);
    void ProtocolChanged(int requestedArena);
    void ArenaChanged();
    void ResetAdjustment();
    void FillFieldGrid();
    void OnGridChanged(wxPropertyGridEvent& event);
    int SelectedData(const CReadOnlyCB* combo) const;
    std::int64_t PickedTime() const;
    void ShowPickedTime(std::int64_t time);
    void ShowSchedule();

    CExperiment& m_Experiment;
    tVideoHooks m_Hooks;
    CTestRecord m_Test;
    CTestRecord m_Ref;
    bool m_bInitialised = false;
    bool m_bBuilt = false;

    wxTextCtrl* m_pId = nullptr;
    wxTextCtrl* m_pTitle = nullptr;
    wxCheckBox* m_pAuto = nullptr;
    wxBitmapButton* m_pConfigure = nullptr;
    CReadOnlyCB* m_pAnimals = nullptr;
    wxTextCtrl* m_pStatus = nullptr;
    wxCheckBox* m_pExclude = nullptr;
    CReadOnlyCB* m_pProtocols = nullptr;
    CReadOnlyCB* m_pArenas = nullptr;
    CPPHtmlStatic* m_pVideo = nullptr;
    wxBitmapButton* m_pSelectVideo = nullptr;
    wxBitmapButton* m_pVideoFile = nullptr;
    wxBitmapButton* m_pRemoveVideo = nullptr;
    wxTextCtrl* m_pAcquisition = nullptr;
    wxCheckBox* m_pScheduled = nullptr;
    wxDatePickerCtrl* m_pDate = nullptr;
    wxTimePickerCtrl* m_pTime = nullptr;
    wxTextCtrl* m_pUndefined = nullptr;
    wxTextCtrl* m_pAnalysis = nullptr;
    wxPropertyGridManager* m_pManager = nullptr;
    wxPropertyGrid* m_pGrid = nullptr;
    wxTextCtrl* m_pNotes = nullptr;
    // Item data of the combos: animal ids, protocol ids, arena numbers.
    std::vector<int> m_AnimalIds;
    std::vector<int> m_ProtocolIds;
    std::vector<int> m_ArenaIds;
};
