#pragma once

// The arenas page of the protocol editor: the list of the main arena and the secondary arenas,
// and below it the zones page (main arena chosen) or the arena adjustment page placing the chosen
// secondary arena. While a secondary arena is chosen the zones are shown fitted into it.

#include "zones/AdjustArena.h"
#include "zones/LstZones.h"
#include "zones/ui/ViewZones.h"

#include <wx/panel.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>

class CMyPict;
class CProtocol;
class CProtocolEditorContext;
class CVideoEngine;
class IPictCompanion;
class wxBitmapButton;
class wxKeyEvent;
class wxListCtrl;
class wxListEvent;
class wxThreadEvent;

// A secondary arena in use: an animal's default arena or a test of the protocol names it (or,
// with orAbove, an arena after it, which a deletion would renumber).
bool IsSecondaryArenaInUse(const CProtocolEditorContext& experiment, int idProtocol, int index, bool orAbove);

// The page that places a secondary arena against the main one, made by the editor: its window,
// how it is given the adjustment of secondary arena index, and how it reloads its values from it.
// It tells its parent of each change with kMsgArenaPlaced.
struct tArenaAdjustPage
{
    wxWindow* m_pWindow = nullptr;
    std::function<void(CAdjustArena* adjust, int index)> m_Attach;
    std::function<void()> m_Reload;
};
inline constexpr int kMsgArenaPlaced = 0x8000 + 16;

class CViewArena : public wxPanel
{
public:
    enum
    {
        IDD = 345,
        IDC_ARENAS_LABEL = 1321,
        IDC_ARENAS = 1322,
        IDC_ADD = 1012,
        IDC_DELETE = 1025
    };

    // editor: the protocol editor (its fields, name and experiment), or null. makeAdjustPage: the
    // secondary arenas' placement page under this page, or none.
    CViewArena(wxWindow* parent, CProtocol& protocol, CMyPict* picture, CVideoEngine* engine,
               IZonesEditor* editor, const std::function<tArenaAdjustPage(wxWindow* parent)>& makeAdjustPage);
    ~CViewArena() override;

    // Back on the main arena: every zone returns to its drawn place.
    void SelectMainArena();
    // The page is shown again: the list is filled and the chosen row's sub-page shown.
    void ShowArenas();
    // 0 the main arena, n the secondary arena n - 1, -1 none.
    int GetChosenRow() const { return m_nChosenRow; }
    void ResetSecondaryAdjustment();
    void UpdateMainArenaRow();
    bool CheckBeforeSave();
    void GetRuler(int& length, int& unit) const;
    void SetAnalysedTests(bool analysed);
    bool IsZonesPageShown() const;
    void OnPictureChanged(int wParam, int lParam);
    bool OnKey(wxKeyEvent& event);

    void FillArenaList();
    void SelectRow(long row);
    void AddSecondaryArena();
    void DeleteSecondaryArena();
    // Renames a row as its in-place edit would; false when refused.
    bool RenameRow(long row, const wxString& name);
    void UpdateArenaListItem();

    wxListCtrl* GetList() const { return m_pList; }
    CViewZones* GetZonesPage() const { return m_pZonesPage; }
    wxWindow* GetAdjustPage() const { return m_AdjustPage.m_pWindow; }
    wxBitmapButton* GetDeleteButton() const { return m_pDelete; }

private:
    void OnArenaSelected();
    void OnEndLabelEdit(wxListEvent& event);
    void OnAppMessage(wxThreadEvent& event);
    bool CanDeleteSecondaryArena(int index) const;
    void SetRowTexts(long row, const CRect& rect, bool inclusive);
    // Row 0: the arena zone's place and size, or Undefined without one.
    void SetMainRowTexts();
    // The zones back at their drawn places.
    void PutZonesBack();

    CProtocol& m_Protocol;
    // A sibling window: the parent may destroy it before this page.
    wxWeakRef<CMyPict> m_pPicture;
    CVideoEngine* m_pEngine;
    IZonesEditor* m_pEditor;
    CLstZones& m_Zones;
    CLstZones m_Drawn;
    CAdjustArena m_Adjust;
    CRect m_MainRect;
    int m_nChosenRow = -1;
    std::unique_ptr<IPictCompanion> m_pCompanion;

    wxListCtrl* m_pList = nullptr;
    wxBitmapButton* m_pAdd = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    CViewZones* m_pZonesPage = nullptr;
    tArenaAdjustPage m_AdjustPage;
};
