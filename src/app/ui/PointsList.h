#pragma once

// The list of the current test's analysed samples under the analysis panel: virtual rows, the
// column layout kept in the experiment, a row shows its frame, and its menu excludes samples or
// head positions, chooses the columns and exports the list. User-interface thread.

#include "experiment/TestPoints.h"
#include "reports/ui/FFListCtrl.h"

#include <functional>
#include <vector>

class CExperiment;
class wxContextMenuEvent;
class wxListEvent;

struct tPointsListHooks
{
    // An analysis or a recording runs: the rows neither change nor seek.
    std::function<bool()> m_isBusy;
    // The picture shows that frame of the test's video.
    std::function<void(int frame)> m_showFrame;
    // The samples changed: the panel text, the picture and the engine follow.
    std::function<void()> m_pointsEdited;
};

class CPointsList : public CFFListCtrl
{
public:
    enum
    {
        IDC_POINTS = 1128,
        IDR_MENU = 373,
        ID_MENU_COLUMNS = 32898,
        ID_MENU_EXPORT = 32808,
        ID_MENU_EXCLUDE = 32815,
        ID_MENU_EXCLUDE_HEAD = 32816,
    };
    static constexpr const char* kLayoutName = "ColumnsCurrentTest";

    CPointsList(wxWindow* parent, CExperiment* experiment, tPointsListHooks hooks);

    // The stored layout of the open experiment (the default without one); the list empties.
    void LoadColumnsLayout();
    // The rows of the current test; scroll shows the last one. A new test selects row 0.
    void RefreshPointList(bool scroll);
    // The head columns follow the test's protocol.
    void RefreshPointColumns();
    void SelectPointRow(long row, bool select);
    // The selected rows' samples, or their head positions, leave the track, stored at once.
    void ExcludeSelectedPoints(bool headsOnly);
    // The column choice; a changed layout is stored.
    void EditPointColumns();
    void ExportPoints();
    // The menu as it would open now.
    wxMenu* BuildContextMenu() const;

    std::vector<tPointColumn> GetDisplayedColumns() const;

protected:
    void OnBodyKeyDown(wxKeyEvent& event) override;

private:
    void OnSelected(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(int id);

    CExperiment* m_pOpen;
    tPointsListHooks m_hooks;
    int m_nLastTestId = -1;
};
