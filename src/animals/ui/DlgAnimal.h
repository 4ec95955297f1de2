#pragma once

// Creates or edits one animal: name, notes, its user-field values, its size (the experiment's
// default, a size class or a range of its own) and its default arena. Works on a copy; OK
// writes it, and only a stored animal reaches the experiment's list.

#include "animals/Animal.h"
#include "animals/ui/AnimalSizeControls.h"
#include "controls/PositionDialog.h"

#include <map>
#include <memory>
#include <vector>

class CAnimalsContext;
class CMyEdit;
class CRangeSlider;
class CReadOnlyCB;
class wxPropertyGridEvent;
class wxPropertyGridManager;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

class CDlgAnimal : public CPositionDialog
{
public:
    enum
    {
        IDD = 348,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1229,
        IDC_NOTES = 1058,
        IDC_NOTES_BOX = 1231,
        IDC_FIELDS_BOX = 1064,
        IDC_GRID = 2,
        // The size controls carry the ids of CAnimalSizeControls.
        IDC_SIZE_BOX = 1207,
        IDC_PROTOCOL = 1154,
        IDC_PROTOCOL_LABEL = 1175,
        IDC_ARENA = 1065,
        IDC_ARENA_LABEL = 1176,
        IDC_ARENA_BOX = 1351,
    };
    // Item data of the size combo's entries besides the classes.
    static constexpr int kExperimentSize = -2;
    static constexpr int kCustomSize = -1;

    // animal: the experiment's animal to edit; null for a new one.
    CDlgAnimal(wxWindow* parent, CAnimalsContext& experiment, CAnimal* animal = nullptr);

    CAnimal& GetCopy() { return m_Copy; }
    wxPropertyGridManager* GetGrid() const { return m_pGrid; }
    CReadOnlyCB* GetSizeCombo() const { return m_pSize; }
    CReadOnlyCB* GetProtocolCombo() const { return m_pProtocol; }
    CReadOnlyCB* GetArenaCombo() const { return m_pArena; }
    // Item data of the selected entry of one of the three combos; -3 without selection.
    int GetSelectedData(const CReadOnlyCB* combo) const;
    void SelectData(CReadOnlyCB* combo, int data);

    // What the handlers do, for the owner and tests.
    void OnSelChangeSize();
    void OnSelChangeProtocol();
    void OnRangeChanged();
    // The spins: low (isMin) or high bound moved by delta, the other pushed or pulled along.
    void MoveRangeBound(bool isMin, int delta);
    void FillFieldsGrid();

    bool TransferDataFromWindow() override;

private:
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void AddComboItem(CReadOnlyCB* combo, const wxString& text, int data);

    CAnimalsContext& m_Experiment;
    CAnimal* m_pAnimal;
    CAnimal m_Copy;

    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pNotes = nullptr;
    wxPropertyGridManager* m_pGrid = nullptr;
    CReadOnlyCB* m_pSize = nullptr;
    std::unique_ptr<CAnimalSizeControls> m_pSizeControls;
    CMyEdit* m_pMin = nullptr;
    CMyEdit* m_pMax = nullptr;
    CReadOnlyCB* m_pProtocol = nullptr;
    CReadOnlyCB* m_pArena = nullptr;
    // Item data per combo entry.
    std::map<const CReadOnlyCB*, std::vector<int>> m_ComboData;
};
