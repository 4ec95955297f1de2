#pragma once

// The behaviour task of the current-test pane: the summary of the test's behaviours, the choice of
// one and the list of its occurrences, with Save, Cancel, Help and the keyboard shortcuts. The
// keys themselves are scored by the main window; this page shows the result and decides at the
// end whether the edits are stored or thrown away. User-interface thread.

#include "controls/ReportList.h"
#include "protocol/RecBehavior.h"

#include <wx/panel.h>

#include <functional>

class CExperiment;
class CPPHtmlStatic;
class CReadOnlyCB;
class wxButton;

struct tBehaviorPageHooks
{
    // The video time of the frame shown, ms; none when no page shows the test's video.
    std::function<bool(std::uint32_t& ms)> m_currentMs;
    // The picture (and the speed chart, once it exists) show the edited occurrences.
    std::function<void()> m_repaint;
    // Leaves the scoring mode.
    std::function<void()> m_leave;
    std::function<void(int topic)> m_help;
};

class COccurrenceList : public CReportList
{
public:
    explicit COccurrenceList(wxWindow* parent);
    const CListRecBehavior* m_pList = nullptr;

protected:
    wxString OnGetItemText(long item, int column) const override;
};

class CViewTestBehavior : public wxPanel
{
public:
    enum
    {
        IDD = 620,
        IDC_SUMMARY = 1588,
        IDC_BEHAVIOR = 1590,
        IDC_OCCURRENCES = 1591,
        IDC_SHORTCUTS = 1630,
        IDR_MENU = 630,
        ID_MENU_DELETE = 33152,
        ID_MENU_EXPORT = 33153,
        ID_MENU_DELETE_ALL = 33154,
        ID_MENU_EXPORT_ALL = 33155,
        kHelpTopic = 730,
        kMsgIdSaveScoring = 22,
    };

    CViewTestBehavior(wxWindow* parent, CExperiment* experiment, tBehaviorPageHooks hooks);

    void EnterScoring();
    void BuildSummaryHtml();
    // id >= 0: only when that behaviour is the chosen one.
    void SelectBehavior(int id);
    void SaveScoring();
    // The question when anything changed; remember lets the answer be kept. False when the user
    // cancelled and the mode stays.
    bool SaveIfModified(bool remember);
    void TranslateTexts();
    void DeleteSelected();
    void DeleteAll();
    wxMenu* BuildContextMenu() const;

    COccurrenceList* GetList() const { return m_pList; }
    CReadOnlyCB* GetCombo() const { return m_pCombo; }
    CPPHtmlStatic* GetSummary() const { return m_pSummary; }
    // The question's answer in tests: IDYES, IDNO or IDCANCEL; unset asks the user.
    std::function<int(const wxString& text)> m_Ask;

private:
    void OnMenu(int id);
    int SelectedId() const;
    void Export(bool all);

    CExperiment* m_pExperiment;
    tBehaviorPageHooks m_hooks;
    CRecBehaviors m_Saved;
    CPPHtmlStatic* m_pSummary;
    CReadOnlyCB* m_pCombo;
    COccurrenceList* m_pList;
    wxButton* m_pButtons[4] = {};
};
