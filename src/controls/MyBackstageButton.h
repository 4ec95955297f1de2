#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

// A big command button of the home page: a picture and a text on the page's background, filled
// blue with a pointer towards the page while the mouse is over it, and drawn pressed while the
// mouse holds it down or while it is checked (the page's current mode). A click sends wxEVT_BUTTON
// with the button's id.
class CMyBackstageButton : public wxControl
{
public:
    CMyBackstageButton(wxWindow* parent, wxWindowID id, const wxString& label,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    // A bitmap of the program's resources by id; an id without a picture leaves none.
    void SetImage(int bitmapId);
    void SetImage(const wxBitmap& bitmap);
    const wxBitmap& GetImage() const { return m_image; }
    void SetCheck(bool checked);
    bool GetCheck() const { return m_bChecked; }
    bool IsHighlighted() const { return m_bHighlighted; }
    bool IsPushed() const { return m_bChecked || (m_bPressed && m_bHighlighted); }

    // What the paint draws, on any DC of the button's size.
    void DrawButton(wxDC& dc) const;

    // The text starts this far from the left edge; 0 puts it after the picture.
    int m_nTextMargin = 0;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    static constexpr int kInset = 8;
    int GetTextLeft() const;
    void Click();
    void SetHighlighted(bool highlighted);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxBitmap m_image;
    bool m_bChecked = false;
    bool m_bHighlighted = false;
    bool m_bPressed = false;
};
