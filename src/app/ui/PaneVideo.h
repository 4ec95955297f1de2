#pragma once

// The current-video pane: the information group with the video's description panel. The
// test-selection group joins it once the test-selection panel exists. User-interface thread.

#include "app/ui/MyDockablePane.h"

class CExperiment;
class CViewVideoInfos;
class wxStaticText;

class CPaneVideo : public CMyTasksPane
{
public:
    // experiment: not owned, outlives the pane; may be null.
    CPaneVideo(wxWindow* parent, CExperiment* experiment);

    CViewVideoInfos* GetInfos() const { return m_infos; }
    // Sizes the panel to the pane, leaving a margin of 10 pixels below it.
    void RecalcLayout();
    void ApplyLanguage();

private:
    wxStaticText* m_groupName = nullptr;
    CViewVideoInfos* m_infos = nullptr;
};
