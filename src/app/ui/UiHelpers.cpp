/*
 * Gathers helpers for the user interface: pumping events during long work, moving pixels between
 * OpenCV images and device contexts, shortening text to a width, and filling two combo boxes. The
 * tint on device contexts copies both areas into images and hands them to the image version. The
 * only state kept between calls is the flag that marks a pump in progress.
 */
#include "app/ui/UiHelpers.h"

#include "core/Localisation.h"
#include "platform/Settings.h"
#include "platform/ui/ImageConvert.h"

#include "LangIds.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/ctrlsub.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

namespace
{
bool g_pumping = false;

// Refuses to close windows while events are pumped from inside a long operation.
class CloseBlocker final : public wxEventFilter
{
public:
    // Event_Processed ends the handling here, so the window's own close handler does not run;
    // Event_Skip lets the event go its normal way. A close that cannot be vetoed, such as a forced
    // one, passes too.
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_CLOSE_WINDOW)
        {
            auto& close = static_cast<wxCloseEvent&>(event);
            if (close.CanVeto())
            {
                close.Veto();
                return Event_Processed;
            }
        }
        return Event_Skip;
    }
};
} // namespace

void PumpMessages()
{
    if (g_pumping)
        return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop)
        return;
    g_pumping = true;
    CloseBlocker blocker;
    // wxWidgets keeps a plain pointer to the filter, which lives on this stack frame, so it must
    // be removed before the function returns.
    wxEvtHandler::AddFilter(&blocker);
    loop->YieldFor(wxEVT_CATEGORY_ALL);
    wxEvtHandler::RemoveFilter(&blocker);
    g_pumping = false;
}

bool IsPumpingMessages()
{
    return g_pumping;
}

bool DrawMatToDC(wxDC& dc, const cv::Mat* image, int x, int y)
{
    if (!image || image->empty() || (image->type() != CV_8UC1 && image->type() != CV_8UC3))
        return false;
    const wxBitmap bitmap = platform::MatToBitmap(*image);
    if (!bitmap.IsOk())
        return false;
    dc.DrawBitmap(bitmap, x, y, false);
    return true;
}

void DCBitmapToMat(wxMemoryDC& dc, cv::Mat& image)
{
    // Emptied first, so that a context with no bitmap selected leaves an empty image and not the
    // caller's old one.
    image.release();
    const wxBitmap& bitmap = dc.GetSelectedBitmap();
    if (!bitmap.IsOk())
        return;
    image = platform::ImageToMat(bitmap.ConvertToImage());
    for (int y = 0; y < image.rows; ++y)
    {
        auto* row = image.ptr<cv::Vec4b>(y);
        // Relies on the conversion giving four 8-bit channels; the fourth is alpha.
        for (int x = 0; x < image.cols; ++x)
            row[x][3] = 255;
    }
}

void AlphaFillMaskedMat(cv::Mat& dest, const cv::Mat& mask, const cv::Rect& rect, COLORREF colour, int alpha)
{
    // Only the painted area is clipped; the mask is still indexed from the unclipped corner. With
    // rect.x = -5, the first painted column is x = 0 and it reads mask column 5.
    const cv::Rect r = rect & cv::Rect(0, 0, dest.cols, dest.rows);
    if (r.empty() || mask.type() != CV_8UC1 || (dest.type() != CV_8UC3 && dest.type() != CV_8UC4))
        return;
    const double a = std::clamp(alpha, 0, 255) / 255.0;
    // In blue, green, red order, as the image's channels are stored.
    const double tint[3] = {static_cast<double>(GetBValue(colour)), static_cast<double>(GetGValue(colour)),
                            static_cast<double>(GetRValue(colour))};
    const int channels = dest.channels();
    for (int y = r.y; y < r.y + r.height; ++y)
    {
        const int my = y - rect.y;
        if (my < 0 || my >= mask.rows)
            continue;
        auto* row = dest.ptr<std::uint8_t>(y);
        const auto* mrow = mask.ptr<std::uint8_t>(my);
        for (int x = r.x; x < r.x + r.width; ++x)
        {
            const int mx = x - rect.x;
            // Mask values from 128 up count as white. Columns beyond the mask are skipped, as rows
            // are above, so a mask smaller than the rectangle tints only the part it covers.
            if (mx < 0 || mx >= mask.cols || mrow[mx] < 128)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                auto& px = row[x * channels + c];
                // With alpha 128, a is about 0.502: a channel at 100 tinted with 200 becomes 49.8
                // + 100.4, rounded to 150. A fourth channel keeps its value.
                px = static_cast<std::uint8_t>(std::lround(px * (1 - a) + tint[c] * a));
            }
        }
    }
}

void AlphaFillMasked(wxMemoryDC& dest, wxMemoryDC& mask, int x, int y, int width, int height, COLORREF colour,
                     int alpha)
{
    if (width <= 0 || height <= 0)
        return;
    auto grab = [&](wxDC& source)
    {
        wxBitmap bitmap(width, height, 24);
        wxMemoryDC copy(bitmap);
        copy.Blit(0, 0, width, height, &source, x, y);
        // The bitmap is released from the context before its pixels are read.
        copy.SelectObject(wxNullBitmap);
        return platform::ImageToMat(bitmap.ConvertToImage());
    };
    cv::Mat area = grab(dest);
    cv::Mat maskArea = grab(mask);
    cv::Mat maskGrey(maskArea.rows, maskArea.cols, CV_8UC1);
    for (int yy = 0; yy < maskArea.rows; ++yy)
        for (int xx = 0; xx < maskArea.cols; ++xx)
        {
            const auto& px = maskArea.at<cv::Vec4b>(yy, xx);
            // Here a pixel that is not pure black counts as inside, even one as dark as (1, 0, 0);
            // the result is strictly 0 or 255, so the threshold of 128 further on changes nothing.
            maskGrey.at<std::uint8_t>(yy, xx) = (px[0] | px[1] | px[2]) ? 255 : 0;
        }
    AlphaFillMaskedMat(area, maskGrey, cv::Rect(0, 0, width, height), colour, alpha);
    dest.DrawBitmap(platform::MatToBitmap(area), x, y, false);
}

wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth, int mode)
{
    auto fits = [&](const wxString& t) { return dc.GetTextExtent(t).x <= maxWidth; };
    if (mode == 0 || text.empty() || fits(text))
        return text;
    const wxString dots = "...";
    // Only the first 259 characters take part in the shortening.
    if (mode == 3)
        return wxControl::Ellipsize(text.Left(259), dc, wxELLIPSIZE_MIDDLE, maxWidth);
    wxString t = text;
    if (mode == 1)
    {
        // The dots take the place of the first character, then the character after them goes until
        // the text fits: "abcdef" gives "...bcdef", then "...cdef". The loop stops at the bare
        // dots.
        t = dots + t.Mid(1);
        while (!fits(t) && t.length() >= 4)
            t.erase(3, 1);
        return t;
    }
    // The mirror case: the dots replace the last character, then the one before them goes, so
    // "abcdef" gives "abcde...", then "abcd...".
    t = t.Left(t.length() - 1) + dots;
    while (!fits(t) && t.length() >= 4)
        t.erase(t.length() - 4, 1);
    return t;
}

void FillStartUpCombo(CLangDatabase& db, wxItemContainer* combo, int startUp)
{
    if (!combo)
        return;
    combo->Clear();
    // The choice itself is stored in the pointer, 0 or 1, so there is nothing to allocate or free.
    combo->Append(GetLangString(db, IDS_STARTUP_HOME_PAGE), reinterpret_cast<void*>(std::intptr_t{0}));
    combo->Append(GetLangString(db, IDS_STARTUP_LAST_EXPERIMENT), reinterpret_cast<void*>(std::intptr_t{1}));
    // A value that matches neither item leaves the first one selected.
    int selection = 0;
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (reinterpret_cast<std::intptr_t>(combo->GetClientData(i)) == startUp)
            selection = static_cast<int>(i);
    combo->SetSelection(selection);
}

void FillHelpLanguageCombo(const CAppLanguage& language, wxItemContainer* combo)
{
    if (!combo)
        return;
    combo->Clear();
    // Languages are tried on a copy, so the caller's help language stays as it is.
    CAppLanguage probe = language;
    for (std::uint16_t id : language.GetLanguages())
    {
        probe.SetHelpLanguage(id);
        wxString path;
        if (!probe.GetHelpFilePath(path))
            continue;
        // The position comes from Append because languages without help are skipped, so it can
        // differ from the one in the language list. If the current help language is among those
        // skipped, nothing is selected here.
        const int index =
            combo->Append(CAppLanguage::GetLanguageName(id), reinterpret_cast<void*>(std::intptr_t{id}));
        if (id == language.GetHelpLanguage())
            combo->SetSelection(index);
    }
}
