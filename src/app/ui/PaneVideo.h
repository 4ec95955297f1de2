#pragma once

// The current-video pane: the information group with the video's description panel and, while the
// video is assigned to tests, the test-selection group with its panel, which drives the picture of
// the page shown. User-interface thread.

#include "app/ui/MyDockablePane.h"

#include <functional>

class CExperiment;
class CMyPict;
class CViewVideoInfos;
class CViewVideoUseTest;
class wxStaticText;

class CPaneVideo : public CMyTasksPane
{
public:
    // experiment: not owned, outlives the pane; may be null (no test selection then).
    CPaneVideo(wxWindow* parent, CExperiment* experiment);

    CViewVideoInfos* GetInfos() const { return m_infos; }
    CViewVideoUseTest* GetUseTest() const { return m_useTest; }
    // Shows or removes the test-selection group; the picture of the page shown follows.
    void UpdateContent(bool showSelection);
    bool IsSelectionShown() const { return m_bSelection; }
    // The information panel fits its text while the selection group shows; else it takes the pane.
    void RecalcLayout();
    void ApplyLanguage();

    // Filled by the main frame: the application's edit state, and the picture of the page shown
    // (the video page's or the current test's; null on other pages). Unset: nothing.
    std::function<void(int state)> m_setEditState;
    std::function<CMyPict*()> m_pictureOfPage;

private:
    wxStaticText* m_groupName = nullptr;
    wxStaticText* m_selectName = nullptr;
    CViewVideoInfos* m_infos = nullptr;
    CViewVideoUseTest* m_useTest = nullptr;
    bool m_bSelection = false;
};
