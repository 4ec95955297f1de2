#pragma once

// Which tests a video serves: the video's information with its uses (each with a link that
// removes it), a protocol that fits the video and one of its arenas, filters on the tests' list
// fields, and the candidate tests, which are dragged onto the arenas of the picture it drives
// (mode 13). It edits its own copy of the video; only OK stores it. The last protocol, arena and
// filters are remembered for the next video. User-interface thread only.

#include "experiment/VideoFile.h"
#include "video/ui/PictHost.h"

#include <wx/panel.h>

#include <functional>
#include <vector>

class CExperiment;
class CMyPict;
class CMyPropertyGridCtrlNoScrollBar;
class CPPHtmlStatic;
class CReadOnlyCB;
class CReportGridCtrl;
class wxCheckBox;
class wxStaticBoxSizer;
class wxStaticText;
class wxThreadEvent;
struct tTestUseDrag;

class CViewVideoUseTest : public wxPanel, public IPictCompanion
{
public:
    enum
    {
        IDD = 1484,
        IDC_PROTOCOL_LABEL = 1175,
        IDC_PROTOCOL = 1154,
        IDC_ARENA_LABEL = 1176,
        IDC_ARENA = 1065,
        IDC_INFO = 1671,
        IDC_GROUP = 1672,
        IDC_HIDE_USED = 1122,
        IDC_FILTER = 1121,
        IDC_TESTS = 1172,
        IDC_FILTERS = 2,
        // The information's links: 500 + the index of a use.
        kLinkFirstUse = 500,
    };

    // showButtons: OK and Cancel of its own (the pane); the dialog that hosts it has its own.
    CViewVideoUseTest(wxWindow* parent, CExperiment& experiment, bool showButtons);
    ~CViewVideoUseTest() override;

    // The copy edited from now on: of the video, else of the experiment's current video.
    void SetVideo(const CVideoFile* video);
    const CVideoFile& GetVideo() const { return m_Video; }
    // The picture whose arenas follow the choices and onto which tests are dropped.
    void SetPicture(CMyPict* picture) { m_pPict = picture; }

    void SelectProtocol(int index);
    void SelectArena(int index);
    void FillTestsGrid();
    void RefreshInfo();
    // The use of that index leaves the copy unless its test may not leave (the user is told).
    void RemoveVideoUse(int index);
    void OnHtmlLink(int code);
    // OK: the copy is stored. False when it could not be (the user was told).
    bool SaveVideoUses();
    // Cancel, and a host about to leave: a changed copy asks whether to store it (Yes stores, No
    // drops it, Cancel stays); remember lets the answer be remembered. True when the editing may
    // end, which m_EndEditing is then told.
    bool SaveIfModified(bool remember);
    std::function<void()> m_EndEditing;
    void StoreLastChoices();
    static void ResetLastChoices();

    // The candidate tests, as the grid shows them, and the ones freed from the stored video.
    std::vector<int> GetCandidateIds() const;
    const std::vector<int>& GetFreedTests() const { return m_Freed; }
    // The drag a row of the grid starts: false when the row is not a test that may move.
    bool GetDragOfRow(long item, tTestUseDrag& drag) const;

    CReadOnlyCB* GetProtocols() const { return m_pProtocols; }
    CReadOnlyCB* GetArenas() const { return m_pArenas; }
    CPPHtmlStatic* GetInfo() const { return m_pInfo; }
    CReportGridCtrl* GetGrid() const { return m_pGrid; }
    CMyPropertyGridCtrlNoScrollBar* GetFilters() const { return m_pFilters; }
    wxCheckBox* GetHideUsed() const { return m_pHideUsed; }
    wxCheckBox* GetFilter() const { return m_pFilter; }
    void TranslateTexts();

    // Asked for another width by the hosting dialog, to fit the information.
    std::function<void(int width)> m_ResizeHost;

    // IPictCompanion
    bool OnPictTestDragOver(CMyPict& picture, cv::Point point) override;
    void OnPictTestDragLeave(CMyPict& picture) override;
    bool OnPictTestDrop(CMyPict& picture, cv::Point point, int idTest, int idProtocol, int idArena) override;
    const CVideoFile* GetEditedVideo() const override { return &m_Video; }
    void OnPictRemoveTest(CMyPict& picture, int idTest) override;

private:
    int SelectedProtocol() const;
    int SelectedArena() const;
    void OnProtocolChanged();
    void FillArenaCombo();
    void OnArenaChanged();
    void FillFieldFilters();
    void OnAppMessage(wxThreadEvent& event);
    void StartDrag();

    CExperiment& m_Experiment;
    CVideoFile m_Video;
    // As it was given, to tell whether the copy changed.
    CVideoFile m_Original;
    CMyPict* m_pPict = nullptr;
    CReadOnlyCB* m_pProtocols = nullptr;
    wxStaticText* m_pArenaLabel = nullptr;
    CReadOnlyCB* m_pArenas = nullptr;
    CPPHtmlStatic* m_pInfo = nullptr;
    wxCheckBox* m_pHideUsed = nullptr;
    wxCheckBox* m_pFilter = nullptr;
    CMyPropertyGridCtrlNoScrollBar* m_pFilters = nullptr;
    CReportGridCtrl* m_pGrid = nullptr;
    std::vector<int> m_Freed;
    // The drag under way, which the picture asks about while it moves.
    int m_nDragProtocol = -1;
    int m_nDragArena = -1;
    bool m_bDragging = false;
};
