#pragma once

// A sheet of option pages with a bar of big page buttons on its left, OK, Cancel and Help. Only
// the pages that were shown take their values on OK (a page never shown has nothing to give
// back). User-interface thread only.

#include "controls/PositionDialog.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <vector>

class wxCheckBox;
class wxListbook;

class COptionPage : public wxPanel
{
public:
    // dialogId: the page's texts in the language database (its caption names its bar button).
    COptionPage(wxWindow* parent, int dialogId);

    int GetDialogId() const { return m_nDialogId; }
    bool WasShown() const { return m_bShown; }
    // The controls filled once, before the sheet takes its size; the showing marks the page.
    void EnsureFilled();
    void MarkShown() { m_bShown = true; }
    // The page's texts again from the language database.
    virtual void Retranslate();
    // OK of the sheet: false keeps the sheet open (the page said why).
    virtual bool ApplyPage() { return true; }
    // The caption of the bar button.
    virtual wxString GetCaption() const;
    virtual int GetHelpTopic() const { return 0; }

protected:
    virtual void InitPage() {}
    // Lays the page out once its controls are made.
    void FinishPage(wxSizer* sizer);

private:
    int m_nDialogId;
    bool m_bFilled = false;
    bool m_bShown = false;
};

class COptionSheet : public CPositionDialog
{
public:
    // barWidth: the width of the page bar in pixels.
    COptionSheet(wxWindow* parent, int dialogId, const wxString& title, const wxString& placementName,
                 int barWidth);

    // Pages are children of GetBook(); the sheet lays itself out after the last one.
    void AddPage(COptionPage* page, const wxBitmap& image);
    // After the pages: the buttons and the layout; the page shown first.
    void FinishSheet(int firstPage, wxWindow* bottomLeft = nullptr);

    wxListbook* GetBook() const { return m_pBook; }
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    COptionPage* GetPage(int index) const;
    int GetActivePage() const;
    void SetActivePage(int index);
    // The bar buttons and the pages' texts again.
    void RetranslateSheet();

    // Cancel hidden, and neither Escape nor the close box leave the sheet.
    void SetNoCancel(bool bNoCancel) { m_bNoCancel = bNoCancel; }
    bool IsNoCancel() const { return m_bNoCancel; }
    // Escape leaves the sheet only when this is set (the default).
    void SetEscapeCloses(bool bCloses) { m_bEscapeCloses = bCloses; }

    bool TransferDataFromWindow() override;
    void OnEscape() override;

    // Help of the active page (the sheet's frame shows the topic); tests stand in for it.
    std::function<void(int topic)> m_ShowHelp;

protected:
    // The texts of the OK, Cancel and Help buttons and of the title.
    virtual void TranslateButtons() {}
    // OK is refused first when this answers false.
    virtual bool CanAccept() { return true; }

private:
    void OnPageChanged();

    wxListbook* m_pBook = nullptr;
    std::vector<COptionPage*> m_Pages;
    bool m_bNoCancel = false;
    bool m_bEscapeCloses = true;
};
