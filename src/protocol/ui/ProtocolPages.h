#pragma once

// The pages of the protocol editor as the editor sees them. Each page is a child window of the
// editor, made with the editor's working protocol and the editor's picture, command bar and
// engine; the editor owns none of them beyond the window tree. User-interface thread only.

#include <wx/panel.h>

class CDlgProtocol;
class CMyPict;
class CProtocol;
class CVideoEngine;
class CViewCmdBar;
class wxKeyEvent;
class wxTextCtrl;

struct tProtocolPageContext
{
    CDlgProtocol* m_pEditor = nullptr;
    wxWindow* m_pParent = nullptr;
    CProtocol* m_pProtocol = nullptr;
    CViewCmdBar* m_pBar = nullptr;
    CMyPict* m_pPict = nullptr;
    CVideoEngine* m_pEngine = nullptr;
};

// The arenas page with its zones and arena-adjustment sub-pages.
class IArenaPage
{
public:
    virtual ~IArenaPage() = default;
    virtual wxWindow* GetWindow() = 0;
    // Back on the main arena: every zone returns to its drawn place.
    virtual void SelectMainArena() = 0;
    // The page is shown: its arena list is filled again and the chosen row's sub-page shown.
    virtual void ShowArenas() = 0;
    // 0 the main arena, n the secondary arena n - 1.
    virtual int GetChosenRow() const = 0;
    // The chosen secondary arena's adjustment emptied and applied, so the zones are where they
    // were drawn.
    virtual void ResetSecondaryAdjustment() = 0;
    // The main arena's row follows a change of the zones.
    virtual void UpdateMainArenaRow() = 0;
    // The checks of the zones before saving; false keeps the editor on the page.
    virtual bool CheckBeforeSave() = 0;
    // What the ruler edits hold; unit 0 centimetres, 1 millimetres.
    virtual void GetRuler(int& length, int& unit) const = 0;
    // Some test of the protocol is analysed.
    virtual void SetAnalysedTests(bool analysed) = 0;
    // The zones sub-page is the one shown.
    virtual bool IsZonesPageShown() const = 0;
    // The picture's zone notification (kMsgZoneAdded's parameters).
    virtual void OnPictureChanged(int wParam, int lParam) = 0;
    // A key pressed while the page shows; true when the page took it.
    virtual bool OnKey(wxKeyEvent& event) = 0;
};

// The arenas page the editor shows.
IArenaPage* CreateArenaPage(const tProtocolPageContext& context);

// A page of the editor that needs no more of it than being shown and read back.
class IProtocolPage
{
public:
    virtual ~IProtocolPage() = default;
    virtual wxWindow* GetWindow() = 0;
    // The page is about to show.
    virtual void OnShowPage() {}
    // The page's values into the working protocol, as saving and cancelling take them.
    virtual void StoreValues() {}
};

// The page of that number of the editor from the flow page on (placeholders where none is built).
IProtocolPage* CreateProtocolPage(int page, const tProtocolPageContext& context);

class CViewProtStages;
class CViewProtStage;
class CViewProtStageTrials;
class CViewProtStageAnalyse;

// The stage pages, made hidden: the editor never shows them.
struct tStagePages
{
    CViewProtStages* m_pStages = nullptr;
    CViewProtStage* m_pStage = nullptr;
    CViewProtStageTrials* m_pTrials = nullptr;
    CViewProtStageAnalyse* m_pAnalyse = nullptr;
};
tStagePages CreateStagePages(const tProtocolPageContext& context);

// The first page: the protocol's name, head detection, inactivity, naming rule and notes.
class IParamsPage : public IProtocolPage
{
public:
    // The typed name, trimmed.
    virtual wxString GetName() const = 0;
    virtual void FocusName() = 0;
    virtual wxTextCtrl* GetNameEdit() const = 0;
    // The naming rule shown follows the protocol's template and the editor's fields.
    virtual void UpdateNamingRule() {}
    // Some test of the protocol is analysed: switching head detection on warns.
    virtual void SetProtocolInUse(bool) {}
};

IParamsPage* CreateParamsPage(const tProtocolPageContext& context);

// A page whose editor is not built yet: a line of text, and the protocol's data left as it was
// read, so that saving writes it back unchanged.
class CViewProtPlaceholder : public wxPanel
{
public:
    CViewProtPlaceholder(wxWindow* parent, const wxString& title);
};
