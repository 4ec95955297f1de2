#pragma once

// The favourites gallery of the results category: each favourite of the experiment as one row
// with the icon of its display mode, its name in bold and what it shows (protocol, report,
// filter) below. The ribbon makes the gallery window; the results page makes this over it, sets
// the labels when it applies the language, and rebuilds the rows when the favourites change; the
// rows are also rebuilt when their count differs from the favourites' at the drop-down's opening.
// User-interface thread.

#include <wx/bitmap.h>
#include <wx/string.h>

class CExperiment;
class wxRibbonGallery;

struct tFavoriteTexts
{
    wxString m_Name;
    // Empty when the favourite's protocol or report is gone.
    wxString m_Description;
    // The display mode, -1 outside the list.
    int m_nImage = -1;
};

class CMyRibbonGallery
{
public:
    CMyRibbonGallery(wxRibbonGallery* gallery, CExperiment& experiment);

    // Texts 785, 462 and 784 before the protocol's, the report's and the filter's names.
    void ApplyLanguage();
    tFavoriteTexts GetFavoriteTexts(int index) const;
    // Rows for count favourites, the row selected (-1 none). Nothing when count is the rows' count.
    void Rebuild(int count, int selection);
    // Before the drop-down opens: the rows follow the favourites' count.
    void CheckCount();
    // The rows drawn again with the favourites' texts, keeping their count, size and selection.
    void Redraw();
    wxRibbonGallery* GetWindow() const { return m_pGallery; }
    // The rows' count, -1 before the first build.
    int GetCount() const { return m_nItems; }
    // The favourite of the row selected, -1 none.
    int GetSelection() const;
    // One row as the gallery shows it (transparent where nothing is drawn).
    wxBitmap DrawItem(int index) const;
    wxSize GetItemSize() const { return m_ItemSize; }
    // The 32 x 32 icon of a display mode (0 grid, 1 grid and chart, 2 chart, 3 pictures).
    static wxBitmap TypeViewIcon(int type);

    wxString m_strProtocolLabel;
    wxString m_strReportLabel;
    wxString m_strFilterLabel;

private:
    wxRibbonGallery* m_pGallery;
    CExperiment& m_Experiment;
    int m_nItems = -1;
    wxSize m_ItemSize{36, 32};
};
