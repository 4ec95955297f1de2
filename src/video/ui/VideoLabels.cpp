#include "video/ui/VideoLabels.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/VideoUses.h"
#include "platform/Canvas.h"
#include "video/ui/MyPict.h"
#include "zones/ArenaRects.h"
#include "zones/DrawObj.h"

#include <LangIds.h>

#include <wx/font.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr platform::Colour kLabelText = 0x141414; // RGB(20, 20, 20)
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr int kBoxAlpha = 160;

bool Intersects(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void PaintBox(platform::Canvas& canvas, const CRect& box)
{
    canvas.SetAlpha(kBoxAlpha);
    canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.SetSolidBrush(kWhite);
    canvas.DrawRectangle(box.left, box.top, box.right, box.bottom);
    canvas.SetAlpha(255);
}

void CentredText(platform::Canvas& canvas, const CRect& box, const wxString& text)
{
    const platform::SizeD size = canvas.GetTextExtent(text);
    canvas.DrawText(std::floor((box.left + box.right - size.width) / 2),
                    std::floor((box.top + box.bottom - size.height) / 2), text);
}

const CExperiment* Experiment()
{
    return PictHost().GetExperiment();
}

} // namespace

int CVideoLabels::FontHeight(int interfaceHeight, double zoom)
{
    if (!(zoom > 0))
        zoom = 1;
    return std::max(2, static_cast<int>(interfaceHeight * 1.3 / zoom + 0.5));
}

wxString CVideoLabels::Ellipsize(const wxString& text, int width,
                                 const std::function<int(const wxString&)>& measure)
{
    if (measure(text) <= width)
        return text;
    for (size_t keep = text.length(); keep > 0; --keep)
    {
        const wxString shorter = text.Left(keep - 1) + "...";
        if (measure(shorter) <= width)
            return shorter;
    }
    return "...";
}

void CVideoLabels::DrawLabels(CMyPict& picture, platform::Canvas& canvas, const CRect& rect)
{
    picture.m_videoUses.RemoveAll();
    const CExperiment* e = Experiment();
    if (!e || (!e->m_DisplayOptions.m_bShowLabels && !PictHost().IsPaneTask()) || picture.m_image.empty() ||
        rect.Width() <= 0)
        return;
    const CVideoFile& video = e->m_CurrentVideo;

    const wxFont ui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int height = FontHeight(ui.GetPixelSize().y > 0 ? ui.GetPixelSize().y : 13, picture.GetZoom());
    canvas.SetFont(ui.GetFaceName(), height, true);
    const int margin = std::max(static_cast<int>(canvas.GetTextExtent("WftpAQ").height / 2), 1);
    auto measure = [&canvas](const wxString& t)
    { return static_cast<int>(std::ceil(canvas.GetTextExtent(t).width)); };
    canvas.SetTextColour(kLabelText);

    // The arenas in use, each with its name in a box at its top left.
    std::vector<CRect> placed;
    for (const auto& protocol : e->m_Protocols)
    {
        const CLstZones& zones = protocol->m_Zones;
        const CDrawObj* arena = zones.FindArenaObject();
        const bool sized = protocol->m_AllowDifferentSizes ||
                           (zones.GetWidth() == video.m_Width && zones.GetHeight() == video.m_Height);
        if (!arena || !sized || picture.m_nUseProtocol != -1)
            continue;
        for (int index = -1; index < static_cast<int>(zones.m_SecondaryArenas.size()); ++index)
        {
            if (!video.IsArenaUsed(protocol->m_Id, index))
                continue;
            const CRect area = zones.GetArenaRect(index);
            canvas.SetNullBrush();
            canvas.SetPen(arena->m_LogPen.LineColor, 1);
            canvas.DrawRectangle(area.left, area.top, area.right, area.bottom);
            const wxString name = zones.GetArenaName(index);
            if (name.empty())
                continue;
            const platform::SizeD size = canvas.GetTextExtent(name);
            CRect label{area.left + 5 - margin, area.top + 5 - 1,
                        area.left + 5 + static_cast<int>(std::ceil(size.width)) + margin,
                        area.top + 5 + static_cast<int>(std::ceil(size.height)) + 1};
            if (label.Width() > area.Width())
                continue;
            for (const CRect& other : placed)
                if (Intersects(label, other))
                {
                    const int shift = other.bottom - label.top;
                    label.top += shift;
                    label.bottom += shift;
                }
            placed.push_back(label);
            PaintBox(canvas, label);
            CentredText(canvas, label, name);
        }
    }

    // One box per test, centred on its arena, moved off the boxes placed before it.
    for (const tSourceArenaTest& use : video.m_Uses)
    {
        const CInfosTest* test = e->FindTest(use.m_IdTest);
        const CProtocol* protocol = test ? e->FindProtocol(test->m_IdProtocol) : nullptr;
        if (!test || !protocol)
            continue;
        const CRect area = protocol->m_Zones.GetArenaRect(use.m_IdArena);
        if (area.IsRectEmpty())
            continue;
        wxString title = test->GetTitle(*e, false);
        int w = measure(title);
        const int h = static_cast<int>(std::ceil(canvas.GetTextExtent(title).height));
        const int avail = area.Width() - margin;
        if (w + margin > avail)
        {
            title = Ellipsize(title, avail - margin, measure);
            w = avail - margin;
        }
        tVideoUsing record;
        record.m_nId1 = test->m_IdProtocol;
        record.m_nId2 = use.m_IdArena;
        record.m_nValue3 = use.m_IdTest;
        record.m_Area = area;
        record.m_nLabelWidth = w;
        record.m_nLabelHeight = h;
        const int left = (area.left + area.right) / 2 - w / 2;
        const int top = (area.top + area.bottom) / 2 - h / 2;
        record.m_LabelRect = CRect{left, top, left + w + margin, top + h + 1};
        record.m_Label = title;
        picture.m_videoUses.PlaceRectWithoutOverlap(record);
    }
    for (const tVideoUsing& record : picture.m_videoUses.GetUses())
    {
        PaintBox(canvas, record.m_LabelRect);
        CentredText(canvas, record.m_LabelRect, record.m_Label);
    }
}

void CVideoLabels::OnLabelsHover(CMyPict& picture, cv::Point point)
{
    const CExperiment* e = Experiment();
    int protocolId = -1;
    int arena = -2;
    const CProtocol* protocol = nullptr;
    if (e && picture.GetMode() == kPictVideoUses &&
        picture.m_videoUses.HitTest({point.x, point.y}, protocolId, arena))
        protocol = protocolId >= 0 ? e->FindProtocol(protocolId) : nullptr;
    if (!protocol)
    {
        if (!m_strTip.empty())
            picture.UnsetToolTip();
        m_strTip.clear();
        return;
    }
    wxString titles = e->m_CurrentVideo.GetTestTitles(protocolId, arena, MakeVideoTestLookup(*e));
    if (titles.empty())
        titles = " ";
    const wxString tip =
        FormatLang(IDS_VIDEO_USE_TIP_FMT, protocol->m_Name, protocol->m_Zones.GetArenaName(arena)) + "\n" +
        titles;
    if (tip != m_strTip)
        picture.SetToolTip(tip);
    m_strTip = tip;
}

bool CVideoLabels::OnLabelsClick(CMyPict& picture, cv::Point point)
{
    // The close icons of mode 13 belong to the test-selection panel, which is not available yet.
    (void)picture;
    (void)point;
    return false;
}
