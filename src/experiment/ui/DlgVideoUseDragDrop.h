#pragma once

// One video assigned to tests by drag and drop: the video, with its own engine and command bar,
// beside the test-selection panel, whose tests are dropped onto the video's arenas. Only the
// panel's copy changes; the caller takes it on OK. User-interface thread only.

#include "controls/PositionDialog.h"

class CExperiment;
class CVideoFile;
class CViewVideo;
class CViewVideoUseTest;

class CDlgVideoUseDragDrop : public CPositionDialog
{
public:
    enum
    {
        // Its OK and Cancel take the texts of this dialog.
        IDD = 549,
        IDC_PICTURE = 2317,
    };

    CDlgVideoUseDragDrop(wxWindow* parent, CExperiment& experiment, const CVideoFile& video);
    ~CDlgVideoUseDragDrop() override;

    CViewVideoUseTest* GetPanel() const { return m_pPanel; }
    CViewVideo* GetView() const { return m_pView; }
    // The file opened in the dialog's engine.
    bool IsVideoOpen() const { return m_bOpened; }

private:
    void FitPanel(int width);

    CViewVideo* m_pView = nullptr;
    CViewVideoUseTest* m_pPanel = nullptr;
    int m_nPanelWidth = 0;
    bool m_bOpened = false;
};
