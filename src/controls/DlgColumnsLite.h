#pragma once

#include "controls/PositionDialog.h"

#include <vector>

class CListCtrlCol;
class wxImageList;

// The short column choice of the videos and animals lists: one ticked row per optional column
// the list shows. The list's owner hands in its option flags and, on IDOK, reads the ticked
// option numbers back as ",%d" each and a final "," (empty when nothing is ticked).
class CDlgColumnsLite : public CPositionDialog
{
public:
    enum
    {
        IDD = 555,
        IDC_LIST = 1523,
    };
    enum eListKind
    {
        kNoList,
        kVideosList,
        kAnimalsList,
    };

    // flags[n - 1]: option n is shown now.
    CDlgColumnsLite(wxWindow* parent, eListKind list, const std::vector<bool>& flags);
    ~CDlgColumnsLite() override;

    CListCtrlCol* GetList() const { return m_pList; }
    const wxString& GetResult() const { return m_strResult; }

    bool TransferDataFromWindow() override;

private:
    CListCtrlCol* m_pList;
    wxImageList* m_pImages;
    wxString m_strResult;
};
