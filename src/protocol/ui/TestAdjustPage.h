#pragma once

// What the arena and movable-zone adjustment pages share once they show the current test: the
// engine, picture, adjustment and layer they move, and how they end: the question about unsaved
// moves, the write of the test's stored adjustment, and the return to it when the moves are
// dropped. User-interface thread only.

#include <wx/panel.h>

#include <functional>

class CAdjustArena;
class CTestViewContext;
class CLstZones;
class CMyPict;
class CTestRecord;
class CVideoEngine;

class CTestAdjustPage : public wxPanel
{
public:
    // OK. False when nothing was stored (the mode then stays).
    virtual bool SaveAdjustment() = 0;

    // The current-test pane leaves the page's mode; set by the pane.
    std::function<void()> m_onLeave;

protected:
    CTestAdjustPage(wxWindow* parent, int id) : wxPanel(parent, id) {}

    // While the page has the focus the arrows move the picture's selection (Shift resizes when
    // shiftResizes) and the keypad's + and - zoom it.
    void BindPictureKeys(bool shiftResizes);

    // Leaving the current test's mode. With unsaved moves (changed) on a writable experiment the
    // question textId is asked (remembered as answerId when rememberable): Cancel stays (false),
    // Yes saves; No, like no change, takes back the stored adjustment. The mode is then left.
    bool LeaveTest(bool changed, int textId, int answerId, bool rememberable);
    // The test's stored adjustment into the file. When it cannot be written the test takes back
    // previousText and previousArena and false is returned, the mode staying for another try;
    // otherwise the selection is cleared, the main window told, and the mode left.
    bool StoreTestAdjustment(CTestViewContext& experiment, CTestRecord& test, const wxString& previousText,
                             int previousArena);
    // The adjustment onto the layer (with the movable zones), the engine and the picture.
    void Reapply();
    // The engine takes the arena again, and with m_bReloadsDetection the current test's detection
    // settings before it when the test is acquired and not analysed: one detection on the frame.
    void GiveEngineArena();

    // The arena page's moves change what the live detection of an acquired test sees.
    bool m_bReloadsDetection = false;

    CVideoEngine* m_pEngine = nullptr;
    CMyPict* m_pPict = nullptr;
    CAdjustArena* m_pAdjust = nullptr;
    CLstZones* m_pZones = nullptr;
};
