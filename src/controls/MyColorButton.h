#pragma once

#include "core/Helpers.h"

#include <wx/control.h>
#include <wx/popupwin.h>

#include <functional>
#include <optional>
#include <vector>

// The colours a colour bar offers when its button has none of its own, named in the interface
// language (text ids kStandardColorNames onwards, in this order).
struct tNamedColor
{
    COLORREF colour;
    int nameId;
};
inline constexpr int kStandardColorNames = 43300;
const std::vector<tNamedColor>& GetStandardColors();

// What a colour bar shows: its colours in rows of `columns`, an automatic entry above them and an
// other-colour entry below (each only with a text).
struct tColorBarSettings
{
    std::vector<tNamedColor> colors;
    int columns = 8;
    COLORREF current = 0;
    wxString automaticText;
    COLORREF automaticColor = 0;
    wxString otherText;
};

// The grid of colours of the colour button's pop-up. A click chooses; the other entry opens the
// program's colour dialog on the colour under the bar, and OK there chooses its new colour.
class CMyColorBar : public wxWindow
{
public:
    static constexpr int kCell = 18;
    static constexpr int kGap = 2;
    static constexpr int kMargin = 4;
    static constexpr int kRowHeight = 24;

    CMyColorBar(wxWindow* parent, const tColorBarSettings& settings);

    // Entry under a point: a colour's index, kAutomatic, kOther or kNone.
    enum
    {
        kNone = -1,
        kAutomatic = -2,
        kOther = -3
    };
    int HitTest(const wxPoint& point) const;
    wxRect GetCellRect(int index) const;
    wxRect GetAutomaticRect() const;
    wxRect GetOtherRect() const;
    const tColorBarSettings& GetSettings() const { return m_Settings; }
    // The name shown over a colour.
    wxString GetColorName(int index) const;
    // Chooses an entry as a click would.
    void Choose(int entry);

    std::function<void(COLORREF)> m_OnChosen;
    // Runs the colour dialog for the other entry: the chosen colour, or none when cancelled.
    // Replaceable so that a caller can place the dialog; the default runs it modally.
    std::function<std::optional<COLORREF>(COLORREF initial)> m_RunDialog;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    int Rows() const;
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);

    tColorBarSettings m_Settings;
    int m_nHot = kNone;
};

// The drop-down window of a colour button, holding its bar.
class CMyColorPopupMenu : public wxPopupTransientWindow
{
public:
    CMyColorPopupMenu(wxWindow* parent, const tColorBarSettings& settings);
    CMyColorBar* GetBar() const { return m_pBar; }

    std::function<void()> m_OnDismissed;

protected:
    void OnDismiss() override;

private:
    CMyColorBar* m_pBar;
};

// A button showing a colour with a drop-down arrow; a click, Space or Down opens the colour
// pop-up under it (again: closes it). A chosen colour is kept, shown, and sent to the parent as
// wxEVT_BUTTON with the button's id.
class CMyColorButton : public wxControl
{
public:
    CMyColorButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    ~CMyColorButton() override;

    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_Color; }
    COLORREF GetAutomaticColor() const { return m_ColorAutomatic; }
    void EnableAutomaticButton(const wxString& text, COLORREF automatic, bool enable = true);
    void EnableOtherButton(const wxString& text, bool enable = true);
    void SetColumnsNumber(int columns);
    // The button's own colours; none takes the standard set when the pop-up first opens.
    void SetPalette(const std::vector<tNamedColor>& colors) { m_Colors = colors; }
    const std::vector<tNamedColor>& GetPalette() const { return m_Colors; }

    void TogglePopup();
    CMyColorPopupMenu* GetPopup() const { return m_pPopup; }
    // Hands the dialog runner to every pop-up's bar (see CMyColorBar::m_RunDialog).
    std::function<std::optional<COLORREF>(COLORREF initial)> m_RunDialog;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void Chosen(COLORREF colour);
    void ClosePopup();
    void OnPaint(wxPaintEvent& event);
    void OnKey(wxKeyEvent& event);

    COLORREF m_Color = 0;
    COLORREF m_ColorAutomatic = 0;
    std::vector<tNamedColor> m_Colors;
    int m_nColumns = 8;
    wxString m_strAutoText;
    wxString m_strOtherText;
    CMyColorPopupMenu* m_pPopup = nullptr;
    // The pop-up was closed by a press on the button, which must not open it again.
    bool m_bClosedByPress = false;
};
