#pragma once

// The current-test pane: the information group with the test's description, and the analysis
// group with the panel from which the analysis is started, followed and stopped. The tasks of the
// detection settings, arena and zone adjustment and behaviour scoring join the analysis group once
// their views exist. User-interface thread.

#include "app/ui/MyDockablePane.h"
#include "app/ui/TestPanels.h"

#include <functional>
#include <vector>

class CExperiment;
class CPPHtmlStatic;
class CVideoEngine;
class wxButton;
class wxStaticText;
class wxThreadEvent;

// What the pane's links reach above it. Unset hooks do nothing.
struct tTestPaneHooks
{
    std::function<bool()> m_isAnalysing;
    std::function<bool()> m_isRecording;
    std::function<bool()> m_isBusy;
    std::function<CVideoEngine*()> m_engine;
    std::function<void()> m_startAnalysis;
    std::function<void()> m_stopAnalysis;
    std::function<void()> m_deleteAnalysis;
    // The ribbon's state buttons, while the current-test page shows.
    std::function<void(const std::vector<int>& commands)> m_setStateButtons;
    // The main window's refresh of the current-test panels (status code 1).
    std::function<void()> m_testChanged;
};

// The information panel: the text and its links.
class CViewTestInfos : public wxPanel
{
public:
    CViewTestInfos(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks);

    void BuildTestInfosHtml();
    void OnLink(int code);
    // The height the text needs: max(50, text) + 10.
    int GetWantedHeight() const { return m_nWantedHeight; }
    CPPHtmlStatic* GetHtml() const { return m_html; }
    std::function<void()> m_relayout;

private:
    void OnAppMessage(wxThreadEvent& event);
    void OnSize(wxSizeEvent& event);
    void RemoveTestSource();

    CExperiment* m_pExperiment;
    const tTestPaneHooks& m_hooks;
    CPPHtmlStatic* m_html = nullptr;
    int m_nLastWidth = -1;
    int m_nWantedHeight = 60;
};

// The analysis panel: the text that follows the test's state, the Save and Cancel buttons of a
// finished recording.
class CViewTestAnalyse : public wxPanel
{
public:
    CViewTestAnalyse(wxWindow* parent, CExperiment* experiment, const tTestPaneHooks& hooks);

    void BuildTestPanelHtml();
    void OnLink(int code);
    const tTestPanelHtml& GetBuilt() const { return m_built; }
    CPPHtmlStatic* GetHtml() const { return m_html; }

private:
    void OnAppMessage(wxThreadEvent& event);
    void OnSize(wxSizeEvent& event);

    CExperiment* m_pExperiment;
    const tTestPaneHooks& m_hooks;
    CPPHtmlStatic* m_html = nullptr;
    wxButton* m_btnSave = nullptr;
    wxButton* m_btnCancel = nullptr;
    tTestPanelHtml m_built;
    int m_nLastWidth = -1;
};

class CPaneTest : public CMyTasksPane
{
public:
    // experiment: not owned, outlives the pane; may be null.
    CPaneTest(wxWindow* parent, CExperiment* experiment, tTestPaneHooks hooks);

    CViewTestInfos* GetInfos() const { return m_infos; }
    CViewTestAnalyse* GetAnalyse() const { return m_analyse; }
    // Both panels are built again.
    void Rebuild();
    void ApplyLanguage();
    void CollapseGroup(int group, bool collapse);
    bool IsGroupCollapsed(int group) const;
    // The information group fits its text; the analysis group takes the rest.
    void LayoutGroups();

    enum
    {
        GROUP_INFOS,
        GROUP_ANALYSIS
    };

private:
    void OnClose();

    tTestPaneHooks m_hooks;
    wxStaticText* m_captions[2] = {};
    wxWindow* m_bodies[2] = {};
    bool m_collapsed[2] = {};
    CViewTestInfos* m_infos = nullptr;
    CViewTestAnalyse* m_analyse = nullptr;
};
