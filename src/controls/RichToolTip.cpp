/*
 * Shows a popup tip near a screen point and takes it down again, driven by two one-shot timers.
 * Activate stores the point and waits on the first timer, ShowNow sizes and shows the window and
 * may start the second, and Deactivate ends either stage. One layout routine serves sizing,
 * painting and GetLines, so the text breaks by the same rules in each. Text, icon and width belong
 * before Activate, since the window is sized only when it appears.
 */
#include "controls/RichToolTip.h"

#include "controls/html/HtmlResources.h"
#include "core/StringTokenizer.h"
#include "platform/ui/ImageConvert.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <opencv2/imgproc.hpp>

namespace
{
constexpr int kPadding = 6;
constexpr int kIconGap = 6;

// Information, warning and error pictures of the resource folder, small and large.
wxBitmap NumberedIcon(int icon)
{
    // Indexed by icon number; entry 0 is never read, as the check below rejects it.
    static const int kIds[] = {0, 550, 357, 41000, 550, 357};
    if (icon < 1 || icon > 5)
        return wxNullBitmap;
    cv::Mat image = CResourceFolder::Default().LoadBitmap(kIds[icon]);
    if (image.empty())
        return wxNullBitmap;
    const int size = icon >= 4 ? 32 : 16;
    // The clone keeps source and destination apart, since resize cannot work in place. Icons 1 to
    // 3 come out 16 pixels square, 4 and 5 come out 32.
    cv::resize(image.clone(), image, {size, size}, 0, 0, cv::INTER_AREA);
    return platform::MatToBitmap(image);
}

} // namespace

CRichToolTip::CRichToolTip(wxWindow* owner) : wxPopupWindow(owner, wxBORDER_SIMPLE)
{
    // wxAutoBufferedPaintDC requires this style, and OnPaint clears the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    m_showTimer.SetOwner(this);
    m_hideTimer.SetOwner(this);
    Bind(wxEVT_PAINT, &CRichToolTip::OnPaint, this);
    Bind(wxEVT_TIMER,
         [this](wxTimerEvent& event)
         {
             if (&event.GetTimer() == &m_showTimer)
                 ShowNow();
             else
                 Deactivate();
         });
}

void CRichToolTip::SetDelays(int initial, int reshow, int autoHide)
{
    m_nInitialDelay = initial;
    m_nReshowDelay = reshow;
    m_nAutoHide = autoHide;
}

void CRichToolTip::SetIcon(int icon)
{
    m_nIcon = icon >= 0 && icon <= 5 ? icon : 0;
}

wxBitmap CRichToolTip::IconBitmap() const
{
    return m_iconBitmap.IsOk() ? m_iconBitmap : NumberedIcon(m_nIcon);
}

void CRichToolTip::Activate(const wxPoint& screenPoint)
{
    m_point = screenPoint;
    m_bActive = true;
    // m_bShownOnce is never reset, so the initial delay counts only until the first showing; later
    // activations wait for the reshow delay.
    const int delay = m_bShownOnce ? m_nReshowDelay : m_nInitialDelay;
    if (delay <= 0)
        ShowNow();
    else
        m_showTimer.StartOnce(delay);
}

void CRichToolTip::Deactivate()
{
    m_bActive = false;
    m_showTimer.Stop();
    m_hideTimer.Stop();
    if (IsShown())
        Hide();
}

std::vector<wxString> CRichToolTip::GetLines() const
{
    // Used for measuring only; the cast is there because wxClientDC takes a non-const window.
    wxClientDC dc(const_cast<CRichToolTip*>(this));
    std::vector<wxString> lines;
    wxSize size;
    LayOutLines(dc, lines, size);
    return lines;
}

void CRichToolTip::LayOutLines(wxDC& dc, std::vector<wxString>& lines, wxSize& size) const
{
    dc.SetFont(GetFont());
    lines.clear();
    const wxBitmap icon = IconBitmap();
    const int iconWidth = icon.IsOk() ? icon.GetWidth() + kIconGap : 0;
    // With a limit of 300 and a 16-pixel icon, 300 - 12 - 22 leaves 266 for text. The floor of 40
    // keeps some room for words when the limit is tiny.
    const int textWidth = std::max(40, m_nMaxWidth - 2 * kPadding - iconWidth);
    // Empty tokens are kept, so blank lines in the description survive, a trailing one included.
    wxStringTokenizer paragraphs(m_strDescription, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (paragraphs.HasMoreTokens())
    {
        const wxString paragraph = paragraphs.GetNextToken();
        if (dc.GetTextExtent(paragraph).x <= textWidth)
        {
            lines.push_back(paragraph);
            continue;
        }
        std::vector<wxString> words;
        wxStringTokenizer tokens(paragraph, " ", wxTOKEN_RET_EMPTY);
        while (tokens.HasMoreTokens())
            words.push_back(tokens.GetNextToken());
        AppendWrappedLines(lines, words,
                           [&](const wxString& line) { return dc.GetTextExtent(line).x <= textWidth; });
    }
    int width = 0, height = 0;
    if (!m_strTitle.empty())
    {
        wxFont bold = GetFont().Bold();
        dc.SetFont(bold);
        const wxSize title = dc.GetTextExtent(m_strTitle);
        width = title.x;
        height = title.y + (lines.empty() ? 0 : 4);
        dc.SetFont(GetFont());
    }
    for (const auto& line : lines)
    {
        // An empty line is measured as a space to give it a line's height; OnPaint advances the
        // same way.
        const wxSize extent = dc.GetTextExtent(line.empty() ? wxString(" ") : line);
        width = std::max(width, extent.x);
        height += extent.y;
    }
    size = {width + iconWidth + 2 * kPadding,
            std::max(height, icon.IsOk() ? icon.GetHeight() : 0) + 2 * kPadding};
}

void CRichToolTip::ShowNow()
{
    // A timer event may already be queued when Deactivate runs.
    if (!m_bActive)
        return;
    wxClientDC dc(this);
    std::vector<wxString> lines;
    wxSize size;
    LayOutLines(dc, lines, size);
    SetSize(m_point.x, m_point.y + 20, size.x, size.y);
    Show();
    Refresh();
    m_bShownOnce = true;
    // Zero or a negative value leaves the tip up until Deactivate is called.
    if (m_nAutoHide > 0)
        m_hideTimer.StartOnce(m_nAutoHide);
}

void CRichToolTip::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    std::vector<wxString> lines;
    wxSize size;
    LayOutLines(dc, lines, size);
    int x = kPadding, y = kPadding;
    const wxBitmap icon = IconBitmap();
    if (icon.IsOk())
    {
        dc.DrawBitmap(icon, x, y, true);
        x += icon.GetWidth() + kIconGap;
    }
    dc.SetTextForeground(GetForegroundColour());
    if (!m_strTitle.empty())
    {
        dc.SetFont(GetFont().Bold());
        dc.DrawText(m_strTitle, x, y);
        y += dc.GetTextExtent(m_strTitle).y + 4;
        dc.SetFont(GetFont());
    }
    for (const auto& line : lines)
    {
        dc.DrawText(line, x, y);
        y += dc.GetTextExtent(line.empty() ? wxString(" ") : line).y;
    }
}
