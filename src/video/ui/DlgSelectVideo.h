#pragma once

// Choosing one of the experiment's videos for a test: the videos in a list of three lines each,
// filtered to those still free for the test's arena (and of the protocol's frame size), with an
// icon and a message when the chosen one does not quite fit. OK is refused for a video that may
// not go to the test and asks before taking one that only raises warnings. User-interface thread.

#include "controls/PositionDialog.h"

#include <wx/vlbox.h>

#include <memory>
#include <vector>

class CExperiment;
class CPPHtmlStatic;
class CVideoFile;
class wxCheckBox;
class wxImageList;
class wxSizerItem;

// The owner-drawn list of videos: name in bold, source, size and duration, an icon when the video
// does not fit the list's test.
class CListBoxVideo : public wxVListBox
{
public:
    CListBoxVideo(wxWindow* parent, wxWindowID id, const CExperiment& experiment);
    ~CListBoxVideo() override;

    void SetVideos(std::vector<CVideoFile*> videos);
    CVideoFile* GetVideo(int item) const;
    int FindVideo(int idVideo) const;
    // The test the icons are checked for.
    int m_nIdProtocol = -1;
    int m_nArena = -1;
    int m_nIdTest = -1;

    // The status icon of an item: -1 none, 4 may be assigned, 5 may not.
    int GetItemIcon(int item) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    void OnPaint(wxPaintEvent& event);
    void ReadLabels() const;

    const CExperiment& m_Experiment;
    std::vector<CVideoFile*> m_Videos;
    std::unique_ptr<wxImageList> m_pImages;
    mutable int m_nLanguage = 0;
    mutable wxString m_strSizeLabel;
    mutable wxString m_strDurationLabel;
};

class CDlgSelectVideo : public CPositionDialog
{
public:
    enum
    {
        IDD = 543,
        IDC_FREE_ONLY = 1121,
        IDC_LIST = 1501,
        IDC_SIZE_ONLY = 1502,
        IDC_MESSAGE = 1508,
    };

    // The test the video is for: protocol (-1 none), arena (-1 main), test (-1 none); the video
    // selected at start and the one kept listed although it is used for the arena (-1 none).
    CDlgSelectVideo(wxWindow* parent, const CExperiment& experiment, int idProtocol, int arena, int idTest,
                    int idVideoSelect, int idVideoKeep);

    // After OK.
    CVideoFile* GetSelectedVideo() const { return m_pSelectedVideo; }
    CListBoxVideo* GetList() const { return m_pList; }
    wxCheckBox* GetFreeOnlyBox() const { return m_pFreeOnly; }
    CPPHtmlStatic* GetMessagePanel() const { return m_pMessage; }
    const wxString& GetMessage() const { return m_strMessage; }

    void RefillList();
    void UpdateMessage();
    bool TransferDataFromWindow() override;

private:
    const CExperiment& m_Experiment;
    CVideoFile* m_pSelectedVideo = nullptr;
    int m_nIdProtocol;
    int m_nArena;
    int m_nIdTest;
    int m_nIdVideoSelect;
    int m_nIdVideoKeep;
    wxString m_strMessage;

    CListBoxVideo* m_pList = nullptr;
    wxCheckBox* m_pFreeOnly = nullptr;
    wxCheckBox* m_pSizeOnly = nullptr;
    CPPHtmlStatic* m_pMessage = nullptr;
    wxSizerItem* m_pMessageSpace = nullptr;
};
