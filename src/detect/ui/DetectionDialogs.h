#pragma once

// The dialogs around reference images: the question whether to keep one in the library and under
// which name, the floating window that shows one, and the library itself.

#include "controls/PositionDialog.h"
#include "experiment/TestRows.h"

#include <opencv2/core.hpp>
#include <wx/checkbox.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

class CTestViewContext;
class CMyPict;
class wxBitmapButton;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

// The picture's resource bitmap of that id, or a stand-in when it is missing.
class wxBitmap;
wxBitmap DetectionBitmap(int id);

// Keep a reference image in the library, and under which name (confirmation form), or only its
// name (naming form).
class CDlgSaveImg : public CPositionDialog
{
public:
    enum
    {
        IDD = 427,
        IDC_MESSAGE = 1188,
        IDC_ICON = 1187,
        IDC_NAME_LABEL = 1229,
        IDC_NAME = 1029,
        IDC_DONT_ASK = 1121,
        IDC_YES = 1189,
        IDC_NO = 1190,
        IDC_CANCEL = 1012
    };
    // The remembered answer of "Do not ask again" (it can only be No).
    static constexpr int kMsgIdKeepImage = 11;

    // Confirmation form.
    explicit CDlgSaveImg(wxWindow* parent);
    // Naming form, asking with that interface text.
    CDlgSaveImg(wxWindow* parent, int messageId);

    // IDYES (m_strName holds the name), IDNO or IDCANCEL. A remembered No answers the confirmation
    // form without showing it; the naming form always asks, or Save could never store an image.
    int Ask();

    wxString m_strName;
    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxCheckBox* GetDontAsk() const { return m_pDontAsk; }
    bool IsConfirmation() const { return m_bConfirm; }

private:
    void Build(int messageId);
    void UpdateButtons();

    bool m_bConfirm;
    wxTextCtrl* m_pName = nullptr;
    wxCheckBox* m_pDontAsk = nullptr;
};

// The floating window that shows one image. The application keeps one at a time.
class CDlgShowImg : public CPositionDialog
{
public:
    enum
    {
        IDD = 1464,
        IDC_PICT = 2317
    };
    // checkBox: cleared when the window closes; may be null.
    CDlgShowImg(wxWindow* parent, const cv::Mat& image, wxCheckBox* checkBox);
    ~CDlgShowImg() override;
    void SetImage(const cv::Mat& image, wxCheckBox* checkBox);
    CMyPict* GetPicture() const { return m_pPict; }
    void OnEscape() override;

private:
    CMyPict* m_pPict = nullptr;
    cv::Mat m_image;
    // The window may outlive the page of its check box until the next idle time.
    wxWeakRef<wxCheckBox> m_pCheckBox;
};

// The one floating image window: shown (made when needed) with the image, or closed.
void ShowFloatingImage(wxWindow* parent, const cv::Mat& image, wxCheckBox* checkBox);
void CloseFloatingImageWindow();
CDlgShowImg* GetFloatingImageWindow();

// The experiment's library of reference images: names, the tests that use each, the image;
// rename in place, delete, and in selection mode the choice of one.
class CDlgImgRef : public CPositionDialog
{
public:
    enum
    {
        IDD = 423,
        IDC_IMAGES = 1179,
        IDC_TESTS = 1180,
        IDC_DELETE = 1025,
        IDC_PICT = 2317
    };
    static constexpr int kMsgIdDelete = 9;
    static constexpr int kMsgIdDeleteUsed = 10;

    // selectedId: the image to preselect (the current test's, counted as one of its users).
    CDlgImgRef(wxWindow* parent, CTestViewContext* experiment, bool selectMode, bool colourOnly,
               int selectedId);

    // Asked when images were deleted and the user wants the file cleaned up.
    std::function<void()> m_cleanUp;
    // In: the image preselected; out, after OK: the image chosen.
    int m_nSelectedId;

    const std::vector<tTypeImgRef>& GetImages() const { return m_images; }
    wxListCtrl* GetImageList() const { return m_pImages; }
    wxListCtrl* GetTestList() const { return m_pTests; }
    CMyPict* GetPicture() const { return m_pPict; }
    void ShowImage(int index);
    void ClearSelectionView();
    void OnDelete();
    // False when nothing was to be written or the write failed; the row keeps its name then.
    bool Rename(int index, const wxString& name);
    void OnOk();
    void OnEscape() override;

private:
    void FillImages();
    int SelectedIndex() const;
    void AskCleanUp();
    void OnEndRename(wxListEvent& event);

    CTestViewContext* m_pExperiment;
    bool m_bSelectMode;
    bool m_bDeleted = false;
    std::vector<tTypeImgRef> m_images;
    wxListCtrl* m_pImages = nullptr;
    wxListCtrl* m_pTests = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    CMyPict* m_pPict = nullptr;
    cv::Mat m_shown;
};

// The test whose detection settings are imported: analysed tests, or every test with "All tests";
// never the current one.
class CDlgImportDetection : public CPositionDialog
{
public:
    enum
    {
        IDD = 401,
        IDC_TESTS = 1149,
        IDC_ALL = 1121
    };
    CDlgImportDetection(wxWindow* parent, CTestViewContext& experiment);

    bool TransferDataFromWindow() override;
    void Fill();
    void UpdateOk();
    wxListCtrl* GetList() const { return m_pList; }
    wxCheckBox* GetAllBox() const { return m_pAll; }

    // After OK: the chosen test; -1 none.
    int m_nTestId = -1;

private:
    CTestViewContext& m_experiment;
    wxListCtrl* m_pList = nullptr;
    wxCheckBox* m_pAll = nullptr;
};
