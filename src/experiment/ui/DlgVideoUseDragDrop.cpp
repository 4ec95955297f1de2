/*
 * Puts a video picture beside a panel of tests and ties the two together, so that tests dropped on
 * the picture become uses in the panel's copy of the video. The constructor links picture and
 * panel first, then gives the panel the video and opens the file; the destructor undoes the link.
 * The caller reads the result from the panel after OK.
 */
#include "experiment/ui/DlgVideoUseDragDrop.h"

#include "core/AppCore.h"
#include "experiment/VideoFile.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "video/ui/MyPict.h"
#include "video/ui/TestUseDrop.h"
#include "video/ui/ViewVideo.h"

#include "LangIds.h"

#include <wx/sizer.h>

#include <algorithm>

CDlgVideoUseDragDrop::CDlgVideoUseDragDrop(wxWindow* parent, CExperiment& experiment, const CVideoFile& video)
    : CPositionDialog(parent, IDD,
                      FormatLang(IDS_VIDEO_USE_TITLE_FMT, video.GetDisplayName(), video.GetOriginText(false)),
                      "DlgVideoUseDragDrop", wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX)
{
    const int gap = FromDIP(8);
    m_pView = new CViewVideo(this, IDC_PICTURE);
    m_pView->SetMinSize(FromDIP(wxSize(480, 360)));
    m_pPanel = new CViewVideoUseTest(this, experiment, false);
    m_nPanelWidth = std::max(m_pPanel->GetBestSize().x, FromDIP(280));
    m_pPanel->SetMinSize(wxSize(m_nPanelWidth, -1));

    CMyPict* picture = m_pView->GetPicture();
    picture->SetMode(kPictVideoUsesEdit, m_pPanel, true);
    // The window takes ownership of its drop target and deletes it.
    picture->SetDropTarget(new CTestUseDropTarget(*picture));
    m_pPanel->SetPicture(picture);
    m_pPanel->m_ResizeHost = [this](int width) { FitPanel(width); };

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(m_pView, 1, wxEXPAND | wxRIGHT, gap);
    columns->Add(m_pPanel, 0, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(columns, 1, wxEXPAND | wxALL, gap);
    sizer->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    m_pPanel->SetVideo(&video);
    CVideoEngine& engine = m_pView->GetEngine();
    engine.CloseSource(true);
    const wxString path = video.GetFilePath(false);
    m_bOpened = engine.OpenVideoFile(&path, nullptr, true) == kOpenDone;
    // A missing file still shows the arenas, on a blank image of the stored size.
    if (!m_bOpened)
        picture->SetBlankImage(wxString(), 0, video.m_Width, video.m_Height);
    FinishLayout(sizer);
}

CDlgVideoUseDragDrop::~CDlgVideoUseDragDrop()
{
    // The drops end with the dialog: the picture no longer asks the panel.
    if (CMyPict* picture = m_pView->GetPicture())
        picture->SetMode(kPictVideoUses, nullptr, true);
}

// With a starting width of 280 the limits are 280 and 420: a wish for 200 gives 280, 350 stays,
// 600 gives 420.
void CDlgVideoUseDragDrop::FitPanel(int width)
{
    // Never narrower than it started, nor more than half as wide again.
    const int fitted = std::clamp(width, m_nPanelWidth, m_nPanelWidth * 3 / 2);
    if (fitted == m_pPanel->GetMinSize().x)
        return;
    m_pPanel->SetMinSize(wxSize(fitted, -1));
    // A request made before the sizer is set only stores the minimum, for the first layout to use.
    if (GetSizer())
        Layout();
}
