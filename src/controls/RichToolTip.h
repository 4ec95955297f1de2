#pragma once

#include <wx/bitmap.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

#include <vector>

// A tooltip with an icon, a bold title and a description of several lines, shown next to the
// mouse after a short delay and hidden after a long one. Icons: 1 information, 2 warning, 3 error,
// 4 and 5 large information and warning; any other number shows none. UI thread only.
class CRichToolTip : public wxPopupWindow
{
public:
    explicit CRichToolTip(wxWindow* owner);

    // Delays in milliseconds: before the first showing, before showing again, before hiding.
    void SetDelays(int initial, int reshow, int autoHide);
    void SetMaxWidth(int width) { m_nMaxWidth = width; }
    void SetIcon(int icon);
    // An own picture in place of the numbered icons; a null one returns to them.
    void SetIconBitmap(const wxBitmap& bitmap) { m_iconBitmap = bitmap; }
    void SetTitle(const wxString& title) { m_strTitle = title; }
    void SetDescription(const wxString& description) { m_strDescription = description; }
    const wxString& GetDescription() const { return m_strDescription; }
    const wxString& GetTitle() const { return m_strTitle; }
    int GetIcon() const { return m_nIcon; }

    // Shows the tip at the screen point after the delay (at once when delay is 0).
    void Activate(const wxPoint& screenPoint);
    void Deactivate();
    bool IsActive() const { return m_bActive; }

    // The description as laid out: its lines after breaks and wrapping.
    std::vector<wxString> GetLines() const;

protected:
    virtual wxBitmap IconBitmap() const;

private:
    void LayOutLines(wxDC& dc, std::vector<wxString>& lines, wxSize& size) const;
    void OnPaint(wxPaintEvent& event);
    void ShowNow();

    wxTimer m_showTimer;
    wxTimer m_hideTimer;
    int m_nInitialDelay = 10;
    int m_nReshowDelay = 20;
    int m_nAutoHide = 32767;
    int m_nMaxWidth = 300;
    int m_nIcon = 0;
    wxBitmap m_iconBitmap;
    wxString m_strTitle;
    wxString m_strDescription;
    wxPoint m_point;
    bool m_bActive = false;
    bool m_bShownOnce = false;
};
