/*
 * Draws the names of arenas and the titles of the tests that use them over a video picture, and
 * answers the mouse on those labels. DrawLabels rebuilds the picture's list of uses at each paint:
 * it first places a label for every use it shows, then paints them from the list. Hover and click
 * look up the same list, so they act on what was last painted. In the editing mode the video comes
 * from the companion where it has one to give, arenas of the chosen protocol are shown with hints
 * in the free ones, and a click on a label's close icon goes to the companion.
 */
#include "video/ui/VideoLabels.h"

#include "core/AppCore.h"
#include "experiment/DisplayOptions.h"
#include "experiment/ProtocolRepository.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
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

// Boxes that only share an edge do not intersect: 0 to 10 and 10 to 20 are apart. DrawArenaName
// relies on this when it moves a label to exactly the bottom of another.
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
    // Full opacity is put back so that the text drawn next is not see-through.
    canvas.SetAlpha(255);
}

void CentredText(platform::Canvas& canvas, const CRect& box, const wxString& text)
{
    const platform::SizeD size = canvas.GetTextExtent(text);
    // Rounded down to whole pixels, so a text's position does not fall between two.
    canvas.DrawText(std::floor((box.left + box.right - size.width) / 2),
                    std::floor((box.top + box.bottom - size.height) / 2), text);
}

const CTestViewContext* Experiment()
{
    // May be null, which both DrawLabels and OnLabelsHover check for.
    return PictHost().GetTestView();
}

} // namespace

int CVideoLabels::FontHeight(int interfaceHeight, double zoom)
{
    // Written as a negation so that NaN is caught along with 0 and negative zooms.
    if (!(zoom > 0))
        zoom = 1;
    // The height shrinks as the zoom grows, which offsets the picture's magnification. An
    // interface height of 13 gives 17 at zoom 1 and 8 at zoom 2; it does not go below 2.
    return std::max(2, static_cast<int>(interfaceHeight * 1.3 / zoom + 0.5));
}

wxString CVideoLabels::Ellipsize(const wxString& text, int width,
                                 const std::function<int(const wxString&)>& measure)
{
    if (measure(text) <= width)
        return text;
    // Characters are dropped from the end one at a time, so the first text that fits is the
    // longest. "Arena" is tried as "Aren...", then "Are...". When nothing fits, the bare dots are
    // returned even if they are wider than the width.
    for (size_t keep = text.length(); keep > 0; --keep)
    {
        const wxString shorter = text.Left(keep - 1) + "...";
        if (measure(shorter) <= width)
            return shorter;
    }
    return "...";
}

namespace
{

// The video the picture shows the uses of: mode 13 edits its companion's copy.
const CVideoFile* ShownVideo(const CMyPict& picture, const CTestViewContext& e)
{
    // Falls back to the current video when the companion has no edited copy, so the result is not
    // null.
    if (picture.GetMode() == kPictVideoUsesEdit && picture.GetTarget() != nullptr)
        if (const CVideoFile* edited = picture.GetTarget()->GetEditedVideo())
            return edited;
    return &e.GetCurrentVideo();
}

// The outline of one arena and its name in a box at its top left, moved below the names placed.
void DrawArenaName(platform::Canvas& canvas, const CLstZones& zones, const CDrawObj& arena, int index,
                   int margin, std::vector<CRect>& placed)
{
    // Index -1 is the main arena, 0 and up are the secondary ones. All of them take the line
    // colour of the one arena object passed in.
    const CRect area = zones.GetArenaRect(index);
    canvas.SetNullBrush();
    canvas.SetPen(arena.m_LogPen.LineColor, 1);
    canvas.DrawRectangle(area.left, area.top, area.right, area.bottom);
    const wxString name = zones.GetArenaName(index);
    if (name.empty())
        return;
    const platform::SizeD size = canvas.GetTextExtent(name);
    // The text starts 5 pixels inside the arena, and the box reaches a margin further on both
    // sides. With the arena's left at 100, a margin of 8 and a text 40.2 wide, it runs from 97 to
    // 154.
    CRect label{area.left + 5 - margin, area.top + 5 - 1,
                area.left + 5 + static_cast<int>(std::ceil(size.width)) + margin,
                area.top + 5 + static_cast<int>(std::ceil(size.height)) + 1};
    // A name wider than its arena is left out; the outline above stays.
    if (label.Width() > area.Width())
        return;
    for (const CRect& other : placed)
        if (Intersects(label, other))
        {
            // Moves the label down to the other's bottom edge: a label from 20 to 36 meeting a box
            // that ends at 30 moves by 10, to 30 to 46.
            const int shift = other.bottom - label.top;
            label.top += shift;
            label.bottom += shift;
        }
    placed.push_back(label);
    PaintBox(canvas, label);
    CentredText(canvas, label, name);
}

void DrawCloseIcon(platform::Canvas& canvas, const CRect& box)
{
    // Inset and pen follow the box height: 17 gives an inset of 4 and a pen of 2.
    const int inset = std::max(2, box.Height() / 4);
    canvas.SetPen(platform::MakeColour(170, 30, 30), std::max(1, box.Height() / 8));
    canvas.DrawLine(box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
    canvas.DrawLine(box.left + inset, box.bottom - inset, box.right - inset, box.top + inset);
}

} // namespace

void CVideoLabels::DrawLabels(CMyPict& picture, platform::Canvas& canvas, const CRect& rect)
{
    // Cleared before any early return, so hover and click find no labels from an earlier paint
    // when none are drawn now.
    picture.m_videoUses.RemoveAll();
    const CTestViewContext* e = Experiment();
    const bool editing = picture.GetMode() == kPictVideoUsesEdit;
    // Editing shows the labels whatever the display option says; otherwise the option or a pane
    // task must ask for them.
    if (!e || (!editing && !e->DisplayOptions().m_bShowLabels && !PictHost().IsPaneTask()) ||
        picture.m_image.empty() || rect.Width() <= 0)
        return;
    const CVideoFile& video = *ShownVideo(picture, *e);
    const int useProtocol = picture.m_nUseProtocol;
    const int useArena = picture.m_nUseArena;
    // -2 stands for all arenas, since -1 is already the index of the main one.
    const auto arenaChosen = [useArena](int index) { return useArena == -2 || useArena == index; };

    const wxFont ui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int height = FontHeight(ui.GetPixelSize().y > 0 ? ui.GetPixelSize().y : 13, picture.GetZoom());
    canvas.SetFont(ui.GetFaceName(), height, true);
    // Half a line's height, at least 1. The font must be set before this, as both the margin and
    // measure depend on the canvas's current font.
    const int margin = std::max(static_cast<int>(canvas.GetTextExtent("WftpAQ").height / 2), 1);
    auto measure = [&canvas](const wxString& t)
    { return static_cast<int>(std::ceil(canvas.GetTextExtent(t).width)); };
    canvas.SetTextColour(kLabelText);

    std::vector<CRect> placed;
    // Set only when editing with a protocol picked. It then decides which arenas are outlined,
    // which tests get a label and whether hints are drawn.
    const CProtocol* chosen = editing && useProtocol >= 0 ? e->FindProtocol(useProtocol) : nullptr;
    if (chosen)
    {
        // Mode 13: the chosen protocol's arenas, used or not, where tests may be dropped.
        if (const CDrawObj* arena = chosen->m_Zones.FindArenaObject())
            for (int index = -1; index < static_cast<int>(chosen->m_Zones.m_SecondaryArenas.size()); ++index)
                if (arenaChosen(index))
                    DrawArenaName(canvas, chosen->m_Zones, *arena, index, margin, placed);
    }
    else if (useProtocol == -1)
    {
        // The arenas in use, each with its name in a box at its top left.
        for (const auto& protocol : e->Protocols())
        {
            const CLstZones& zones = protocol->m_Zones;
            const CDrawObj* arena = zones.FindArenaObject();
            // Zones are in the pixels of the image size they were drawn for, so a protocol of
            // another size is skipped unless it allows different sizes.
            const bool sized = protocol->m_AllowDifferentSizes ||
                               (zones.GetWidth() == video.m_Width && zones.GetHeight() == video.m_Height);
            if (!arena || !sized)
                continue;
            for (int index = -1; index < static_cast<int>(zones.m_SecondaryArenas.size()); ++index)
                if (video.IsArenaUsed(protocol->m_Id, index))
                    DrawArenaName(canvas, zones, *arena, index, margin, placed);
        }
    }

    // The arena under a dragged test.
    const int hit = picture.m_arenas.GetHitArena();
    if (editing && hit >= 0 && hit < static_cast<int>(picture.m_arenas.GetArenas().size()))
    {
        const tInfosArena& target = picture.m_arenas.GetArenas()[std::size_t(hit)];
        // The fill is set on a clone, which leaves the arena itself unchanged. It is drawn at
        // about half opacity and the clone is dropped at the end of the block.
        std::unique_ptr<CDrawObj> tint = target.m_pArena->Clone();
        tint->SetFillColor(tint->m_LogPen.LineColor, true);
        tint->SetFillStyle(kBrushSolid, true);
        canvas.SetAlpha(128);
        tint->Draw(canvas, nullptr);
        canvas.SetAlpha(255);
    }

    // One box per test, centred on its arena, moved off the boxes placed before it; in mode 13 a
    // close icon at its right.
    for (const tSourceArenaTest& use : video.m_Uses)
    {
        const CInfosTest* test = e->FindTest(use.m_IdTest);
        const CProtocol* protocol = test ? e->FindProtocol(test->m_IdProtocol) : nullptr;
        // A use whose test or protocol can't be found gets no label, and so can't be hovered or
        // clicked either.
        if (!test || !protocol)
            continue;
        if (chosen && (test->m_IdProtocol != chosen->m_Id || !arenaChosen(use.m_IdArena)))
            continue;
        const CRect area = protocol->m_Zones.GetArenaRect(use.m_IdArena);
        if (area.IsRectEmpty())
            continue;
        wxString title = test->GetTitle(*e, false);
        int w = measure(title);
        const int h = static_cast<int>(std::ceil(canvas.GetTextExtent(title).height));
        // The close icon is a square as high as the label box, h + 1, and its room is taken from
        // the title.
        const int icon = editing ? h + 1 : 0;
        const int avail = area.Width() - margin - icon;
        // For an arena 200 wide, a margin of 8 and an icon of 17, 175 is available. A title of 180
        // needs 188, so it is shortened to fit 167.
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
        // Half the icon's width is taken off so that title and icon together sit around the
        // arena's centre.
        const int left = (area.left + area.right) / 2 - w / 2 - icon / 2;
        const int top = (area.top + area.bottom) / 2 - h / 2;
        record.m_LabelRect = CRect{left, top, left + w + margin, top + h + 1};
        record.m_Label = title;
        // Painting waits for the next loop, which reads the rectangles back from the list after
        // placing.
        picture.m_videoUses.PlaceRectWithoutOverlap(record);
    }
    for (const tVideoUsing& record : picture.m_videoUses.GetUses())
    {
        // The white box is widened to lie under the icon as well, while the title stays centred in
        // the label's own rectangle. The icon square begins at the label's right edge, where
        // OnLabelsClick looks for it.
        CRect box = record.m_LabelRect;
        if (editing)
            box.right += box.Height();
        PaintBox(canvas, box);
        CentredText(canvas, record.m_LabelRect, record.m_Label);
        if (editing)
            DrawCloseIcon(canvas, {record.m_LabelRect.right, record.m_LabelRect.top,
                                   record.m_LabelRect.right + record.m_LabelRect.Height(),
                                   record.m_LabelRect.bottom});
    }

    // Mode 13: a hint in each free arena of the chosen protocol.
    if (!chosen)
        return;
    // The hint is not bold, unlike the labels. The font has to change before the lines are
    // measured, because measure uses the font in force.
    canvas.SetFont(ui.GetFaceName(), height, false);
    const wxArrayString lines = wxSplit(LangString(IDS_FREE_ARENA_HINT), '\n', '\0');
    int hintWidth = 0;
    for (const wxString& line : lines)
        hintWidth = std::max(hintWidth, measure(line));
    const int lineHeight = static_cast<int>(std::ceil(canvas.GetTextExtent("WftpAQ").height));
    const CLstZones& zones = chosen->m_Zones;
    // A protocol without an arena object still gets one pass, with index -1 and its whole image as
    // the area.
    const bool hasArena = zones.FindArenaObject() != nullptr;
    for (int index = -1; index < (hasArena ? static_cast<int>(zones.m_SecondaryArenas.size()) : 0); ++index)
    {
        if (!arenaChosen(index) || video.IsArenaUsed(chosen->m_Id, index))
            continue;
        const CRect area =
            hasArena ? zones.GetArenaRect(index) : CRect{0, 0, zones.GetWidth(), zones.GetHeight()};
        const int centreX = (area.left + area.right) / 2;
        const int centreY = (area.top + area.bottom) / 2;
        const int rows = static_cast<int>(lines.size());
        // Several rows start 2.6 line heights above the centre, a single one 1.6 and 2 pixels:
        // with a line height of 17 that is 44 or 29 pixels.
        const int top = centreY - (rows > 1 ? static_cast<int>(lineHeight * 2.6)
                                            : static_cast<int>(lineHeight * 1.6) + 2);
        CRect box{centreX - hintWidth / 2 - margin, top - 1, centreX + hintWidth / 2 + margin,
                  top + rows * lineHeight + 1};
        // A hint is left out, not moved, when it is wider than its arena or meets an arena name or
        // an earlier hint. The test labels are not in this list.
        if (box.Width() > area.Width() ||
            std::any_of(placed.rbegin(), placed.rend(),
                        [&box](const CRect& other) { return Intersects(box, other); }))
            continue;
        placed.push_back(box);
        PaintBox(canvas, box);
        for (int row = 0; row < rows; ++row)
            CentredText(
                canvas,
                {box.left, box.top + 1 + row * lineHeight, box.right, box.top + 1 + (row + 1) * lineHeight},
                lines[std::size_t(row)]);
    }
}

void CVideoLabels::OnLabelsHover(CMyPict& picture, cv::Point point)
{
    const CTestViewContext* e = Experiment();
    int protocolId = -1;
    int arena = -2;
    const CProtocol* protocol = nullptr;
    const bool editing = picture.GetMode() == kPictVideoUsesEdit;
    // When only viewing, the mouse must be over a test's label; when editing, anywhere on an arena
    // will do, so free arenas get a tip too.
    if (e && !editing && picture.GetMode() == kPictVideoUses &&
        picture.m_videoUses.HitTest({point.x, point.y}, protocolId, arena))
        protocol = protocolId >= 0 ? e->FindProtocol(protocolId) : nullptr;
    else if (e && editing && picture.m_arenas.HitTest({point.x, point.y}, protocolId, arena))
        protocol = protocolId >= 0 ? e->FindProtocol(protocolId) : nullptr;
    if (!protocol)
    {
        // m_strTip is non-empty while a tip from here is up, so moving over empty space hides it
        // once and leaves other tips alone.
        if (!m_strTip.empty())
            picture.HideTip();
        m_strTip.clear();
        return;
    }
    // An arena with no tests gives no titles, and a single space stands in so the tip still has a
    // body under its heading.
    wxString titles = ShownVideo(picture, *e)->GetTestTitles(protocolId, arena, MakeVideoTestLookup(*e));
    if (titles.empty())
        titles = " ";
    const wxString title =
        FormatLang(IDS_VIDEO_USE_TIP_FMT, protocol->m_Name, protocol->m_Zones.GetArenaName(arena));
    picture.ShowTip(title, titles, picture.m_ptLastMouse);
    m_strTip = title + "\n" + titles;
}

bool CVideoLabels::OnLabelsClick(CMyPict& picture, cv::Point point)
{
    IPictCompanion* companion = picture.GetTarget();
    if (picture.GetMode() != kPictVideoUsesEdit || companion == nullptr)
        return false;
    for (const tVideoUsing& record : picture.m_videoUses.GetUses())
    {
        const CRect& label = record.m_LabelRect;
        // The right and bottom edges are outside: a label that ends at 150 and is 17 high reacts
        // from 150 to 166.
        if (point.x >= label.right && point.x < label.right + label.Height() && point.y >= label.top &&
            point.y < label.bottom)
        {
            // The method returns right after this call, so the loop does not go on over a list
            // that the removal may have changed. True tells the caller that the click was used.
            companion->OnPictRemoveTest(picture, record.m_nValue3);
            picture.Refresh(true);
            return true;
        }
    }
    return false;
}
