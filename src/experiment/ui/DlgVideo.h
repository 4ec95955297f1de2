#pragma once

// The video properties dialog: name, notes, the protocol of a recorded video or the file of an
// added one, and the tests that use the video, described with links that assign it to tests and
// remove a test. It works on a copy; OK stores the copy (into the current video record without
// writing when it was opened on that record). User-interface thread.

#include "controls/PositionDialog.h"
#include "experiment/VideoFile.h"

#include <functional>

class CExperiment;
class CFilenameEdit;
class CPPHtmlStatic;
class CReadOnlyCB;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

// The dialog on the experiment's current video: a stored one through its record of the map (OK
// stores it), a recording not stored yet on the current record itself. True after OK.
bool EditCurrentVideo(CExperiment& experiment, wxWindow* parent);

class CDlgVideo : public CPositionDialog
{
public:
    enum
    {
        IDD = 542,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1030,
        IDC_FILE = 1117,
        IDC_NOTES_LABEL = 1339,
        IDC_NOTES = 1341,
        IDC_SOURCE_BOX = 1495,
        IDC_FILE_LABEL = 1498,
        IDC_PROTOCOL = 1499,
        IDC_PROTOCOL_LABEL = 1500,
        IDC_INFO = 1504,
        IDC_DETAIL_BOX = 1505,
    };
    // The links of the description.
    static constexpr int kLinkAssign = 20;
    static constexpr int kLinkFirstUse = 500;
    static constexpr int kLinkLastUse = 999;
    static constexpr int kLinkMessage = 19;

    // video: a record of the experiment's map or its current video record; the dialog starts from
    // a copy of it. extraHtml follows the description.
    CDlgVideo(wxWindow* parent, CExperiment& experiment, CVideoFile* video,
              const wxString& extraHtml = wxString());

    // The working copy.
    CVideoFile& GetVideo() { return m_video; }
    void OnHtmlLink(int code);
    // The description again, and the dialog's height after it.
    void UpdateInfos();
    CPPHtmlStatic* GetInfoPanel() const { return m_pInfo; }
    CReadOnlyCB* GetProtocolList() const { return m_pProtocol; }

    // Runs the assignment by drag and drop on a copy; true when the copy was changed and kept.
    std::function<bool(CVideoFile& copy)> m_RunAssignment;

    bool TransferDataFromWindow() override;

private:
    void FillProtocols();
    void OnAppMessage(wxThreadEvent& event);

    CExperiment& m_Experiment;
    CVideoFile* m_pVideo;
    CVideoFile m_video;
    wxString m_strExtraHtml;
    int m_nInfoMinHeight = 0;
    bool m_bRecorded = false;

    wxTextCtrl* m_pName = nullptr;
    wxStaticText* m_pProtocolLabel = nullptr;
    CReadOnlyCB* m_pProtocol = nullptr;
    wxStaticText* m_pFileLabel = nullptr;
    CFilenameEdit* m_pFile = nullptr;
    CPPHtmlStatic* m_pInfo = nullptr;
    wxTextCtrl* m_pNotes = nullptr;
};
