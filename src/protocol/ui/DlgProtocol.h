#pragma once

// The protocol editor: one protocol, new or existing, edited on a private copy with a copy of
// the experiment's user fields, page by page beside a page list, with the protocol's source, arena
// and zones in a picture of its own on the source and arenas pages. OK writes the protocol and the
// fields in one transaction. A new protocol is first walked through name, source and arenas.
// User-interface thread only.

#include "animals/Field.h"
#include "controls/PositionDialog.h"
#include "platform/AppMessage.h"
#include "protocol/Protocol.h"
#include "protocol/ui/ProtocolPages.h"
#include "video/EngineMessages.h"
#include "video/VideoEngine.h"
#include "zones/ui/ViewZones.h"

#include <opencv2/core/mat.hpp>

#include <array>
#include <functional>

class CAnimalsContext;
class CExperiment;
class CInfosTestContext;
class CProtocolRepository;
class CListBoxProtPages;
class CMyPict;
class CPPHtmlStatic;
class CViewCmdBar;
class CViewSrc;
class wxBitmapButton;
class wxBoxSizer;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxThreadEvent;

class CDlgProtocol : public CPositionDialog, public IZonesEditor, public CEngineMessagePoster
{
public:
    enum
    {
        IDD = 387,
        IDC_PAGE_LIST = 1125,
        IDC_HELP = 1012,
        IDC_TOGGLE_IMAGE = 1573,
        IDC_CHOOSE_IMAGE = 1574,
        IDC_IMAGE_CAPTION = 1575,
        IDC_PICTURE = 2317,
    };
    enum
    {
        kPageParams,
        kPageSource,
        kPageArenas,
        kPageFlow,
        kPageFields,
        kPageBehaviors,
        kPageReports,
        // The pages the list offers; the stage pages are never shown.
        kPageCount,
        kPageStages = kPageCount,
        kPageStage,
        kPageStageTrials,
        kPageStageAnalyse,
    };
    // The caption's link codes.
    static constexpr int kLinkDelete = 24;
    static constexpr int kLinkChoose = 29;
    // The caption tells its links (the code in wParam).
    static constexpr int kMsgCaptionLink = WM_APP + 22;

    // idProtocol -1: a new protocol. Any other id must be one of the experiment's protocols.
    CDlgProtocol(wxWindow* parent, CExperiment& experiment, int idProtocol);
    ~CDlgProtocol() override;

    // The flow of a new protocol: start, an immediate event, and the start of tracking.
    static const wxString& DefaultFlowText();

    CExperiment& GetExperiment() const { return m_Experiment; }
    // What the pages need of the experiment, so that they need no more of it.
    const CProtocolRepository& GetProtocols() const;
    const CInfosTestContext& GetContext() const;
    // The field dialogs of the pages.
    CAnimalsContext& GetAnimalsContext() const;
    wxString GetExperimentFolder() const;
    wxString BuildDefaultTestNameTemplate(int idProtocol, const CFieldArray* fields) const;
    CProtocol& GetProtocol() { return m_Protocol; }
    CFieldArray& GetFields() { return m_Fields; }
    bool IsNewProtocol() const { return m_bNew; }
    CVideoEngine& GetEngine() { return m_Engine; }
    CMyPict* GetPicture() const { return m_pPict; }
    CViewCmdBar* GetBar() const { return m_pBar; }
    CViewSrc* GetSourcePage() const { return m_pSource; }
    IArenaPage* GetArenaPage() const { return m_pArenas; }
    IParamsPage* GetParamsPage() const { return m_pParams; }
    // Null for the source and arenas pages.
    IProtocolPage* GetPage(int page) const
    {
        return page >= 0 && page < kPageCount ? m_Others[size_t(page)] : nullptr;
    }
    wxWindow* GetPageWindow(int page) const
    {
        return page >= 0 && page < kPageCount ? m_Pages[size_t(page)] : nullptr;
    }
    wxListCtrl* GetPageList() const { return m_pList; }
    const tStagePages& GetStagePages() const { return m_StagePages; }
    CListBoxProtPages* GetPageBox() const { return m_pPageBox; }
    int GetCurrentPage() const { return m_nCurPage; }
    // The page numbers the list holds, in order.
    std::vector<int> GetListedPages() const;

    // What the zones page asks of its editor.
    CFieldArray& GetEditorFields() override { return m_Fields; }
    wxString GetEditorProtocolName() const override;
    const CProtocolEditorContext* GetEditorExperiment() const override;
    void SyncChoiceFieldOfZone(const CDrawObj& zone) override;
    void CheckZoneFieldLinksOnDelete(const std::vector<int>& ids,
                                     const std::vector<wxString>& names) override;
    bool CanKeepStillImage() const override;
    void GetStillImage(cv::Mat& image) override { GetSourceImage(image); }
    void KeepStillImage(const cv::Mat& image) override;
    // The id a field made here takes: above the file's sequence and every id of the working list.
    int GetNextFieldId() const;

    // Shows the page; above the listed ones the first page, a negative one nothing.
    void ShowPage(int page);
    // From the lists: the page being left is checked first. False when the editor stays.
    bool GoToPage(int page);
    bool ValidatePage(int page);
    void RecalcLayout();

    // The stored image of a camera protocol.
    void UpdateImageButtons();
    bool IsShowingStoredImage() const;
    // A copy of the engine's frame, in colour; false without one.
    bool GetSourceImage(cv::Mat& image);
    // The source changed on the source page: the stored image goes.
    void DropStoredImage();
    void OnToggleStoredImage();
    void OnChooseStoredImage();
    void DeleteStoredImage();
    void OnCaptionLink(int code);
    bool IsStoredImageFlagSet() const { return m_bStoredImage; }

    // Saving and leaving. OnOK stays open on every refusal and on a failed write.
    bool TransferDataFromWindow() override;
    void OnEscape() override;

    // Help opens the topic of the shown page; the application installs it.
    std::function<void(int topic)> m_onHelp;
    // Picks the stored image for a protocol of that size; the image dialog unless replaced.
    std::function<bool(int width, int height, cv::Mat& image)> m_chooseImage;
    // The help topic of the page shown.
    int GetHelpTopic() const;

private:
    void OpenAtUsableSize();
    // The least size at which every page fits, the picture pages with their picture beside them.
    wxSize LeastClientSize(wxSizer* top);
    // The bar ends after its last useful button: after zoom-in over a camera, after the last
    // frame's button over a file (the position text hides when there is no room for it).
    void SetBarMinWidth(bool camera);
    void BuildWindow();
    void BuildPageList();
    void AddListEntry(int page);
    void SelectListEntry(int page);
    void ClearPicture();
    void HidePagesBut(wxWindow* shown);
    // The values of the pages into the working protocol, as saving and cancelling take them.
    void StorePages();
    bool SaveProtocol();
    bool WriteFields(SQLite::Database& db);
    void OnListClick(wxListEvent& event);
    void OnAppMessage(wxThreadEvent& event);
    // The stage pages' kMsgStagesChanged: 0 from the stages list, 1 from the stage's name.
    void OnStagesChanged(int from);
    // After the drawn list's stages entry, when it has one, the three entries of each stage.
    void RebuildStageEntries();
    void OnNewFrame();
    void OnRecordStopped();
    void OnKeyDown(wxKeyEvent& event);
    void OnDestroyWindow();

    CExperiment& m_Experiment;
    CVideoEngine m_Engine;
    CProtocol m_Protocol;
    CFieldArray m_Fields;
    bool m_bNew = true;
    bool m_bAnalysedTests = false;
    bool m_bStoredImage = false;
    bool m_bPlacementSaved = false;
    int m_nCurPage = -1;
    int m_nOpeningPage = -1;

    CViewCmdBar* m_pBar = nullptr;
    CMyPict* m_pPict = nullptr;
    wxListCtrl* m_pList = nullptr;
    std::unique_ptr<wxImageList> m_pImages;
    IParamsPage* m_pParams = nullptr;
    CViewSrc* m_pSource = nullptr;
    IArenaPage* m_pArenas = nullptr;
    std::array<wxWindow*, kPageCount> m_Pages{};
    // The pages other than source and arenas; null for those two.
    std::array<IProtocolPage*, kPageCount> m_Others{};
    tStagePages m_StagePages;
    CListBoxProtPages* m_pPageBox = nullptr;
    wxBitmapButton* m_pToggleImage = nullptr;
    wxBitmapButton* m_pChooseImage = nullptr;
    CPPHtmlStatic* m_pCaption = nullptr;
    wxBoxSizer* m_pPageSizer = nullptr;
    wxBoxSizer* m_pPictureColumn = nullptr;
    wxBoxSizer* m_pBody = nullptr;
};
