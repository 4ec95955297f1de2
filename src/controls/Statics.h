#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/icon.h>

class wxImageList;

// A text static drawn in one pass, with its own colours and font and an optional background
// picture; one .bmp file dropped onto it becomes that picture.
class CxStatic : public wxControl
{
public:
    // style: the placement flags of DrawStaticText (TEXT_...), plus XS_CENTERIMAGE.
    static constexpr unsigned XS_CENTERIMAGE = 0x200;

    CxStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, unsigned style = 0);

    // An invalid font changes nothing.
    void SetLogFont(const wxFont& font);
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_strText; }
    bool SetFont(const wxFont& font) override;
    void SetLabel(const wxString& label) override;

    void SetTextColour(const wxColour& colour);
    void SetBkColour(const wxColour& colour);
    // False, and nothing changes, unless the file loads as a picture.
    bool SetBackgroundPicture(const wxString& path);
    bool HasBackgroundPicture() const { return m_bmpBack.IsOk(); }

    void Draw(wxDC& dc) const;

private:
    void OnPaint(wxPaintEvent& event);

    wxString m_strText;
    unsigned m_nStyle;
    wxColour m_clrText;
    wxColour m_clrBack;
    wxBitmap m_bmpBack;
    wxFont m_font;
};

// The coloured text static of the about box.
class CMyStatic : public wxControl
{
public:
    CMyStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

    void SetLogFont(const wxFont& font);
    void Draw(wxDC& dc) const;

    wxColour m_clrBack;
    wxColour m_clrText;
    // TEXT_... flags.
    unsigned m_nFlags;

private:
    wxFont m_font;
};

// A picture whose key colour lets the background show through; an icon is drawn as it is.
class CTransparentImage : public wxControl
{
public:
    CTransparentImage(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);

    void SetBitmap(const wxBitmap& bitmap);
    void SetIcon(const wxIcon& icon);
    void Draw(wxDC& dc) const;

    wxColour m_clrKey = *wxWHITE;

private:
    wxBitmap m_bitmap;
    wxIcon m_icon;
};

// A grid of small pictures to pick one from. The owner sets the list (not owned), the cell size,
// the count and the selection, and reads the selection back.
class CImgSelector : public wxWindow
{
public:
    CImgSelector(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // Cells per row: painting and clicks use the same layout.
    int GetColumns() const;
    wxRect GetCellRect(int index) const;
    // The picture under the point, -1 for none.
    int HitTest(const wxPoint& point) const;
    void Draw(wxDC& dc) const;

    wxImageList* m_pImageList = nullptr;
    int m_nCellWidth = 16;
    int m_nCellHeight = 16;
    int m_nCount = 0;
    int m_nSelected = -1;

private:
    void OnLeftDown(wxMouseEvent& event);
};
