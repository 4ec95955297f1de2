/*
 * Paints a picture control: an image, the overlays on top of it, and messages in client pixels.
 * OnPaint wraps the window in a canvas and calls PaintClient, which maps the image to the client
 * and has DrawScene draw the layers, either straight through that mapping or, via
 * RenderSceneImage, into a bitmap at image size. DrawScene works in image pixels, and its order
 * matters because later layers cover earlier ones. Two results survive between paints: the trace
 * layer with its key, and the zone recording with its rendered layer. Both are dropped or redrawn
 * when what they were made from changes.
 */
#include "core/AppCore.h"
#include "core/Localisation.h"
#include "experiment/DisplayOptions.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "platform/MatCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/ui/GcCanvas.h"
#include "protocol/RecBehavior.h"
#include "video/ui/MyPict.h"
#include "video/ui/SceneParts.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawRect.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace
{

using platform::Colour;

// Stands in for a test view's options when the host has none. The single static instance lets
// callers hold a reference or pointer to it beyond the call.
const tDisplayOptions& DefaultDisplayOptions()
{
    static const tDisplayOptions options;
    return options;
}

// Subtracts each channel from 255, so (200, 30, 30) becomes (55, 225, 225). The detection view
// uses the pair to tell the chosen animal from everything else.
Colour Complement(Colour c)
{
    return platform::MakeColour(255 - platform::ColourRed(c), 255 - platform::ColourGreen(c),
                                255 - platform::ColourBlue(c));
}

using scene::SelectStylePen;

// Copies the points of the half-open range [from, to), so the point at `to` is left out. Both ends
// must lie within the trace.
platform::Canvas::Ring TraceRing(const CPictTrace& trace, int from, int to)
{
    platform::Canvas::Ring ring;
    // A negative difference cast to size_t would ask for an enormous reserve; clamped to 0, a
    // reversed range simply yields an empty ring.
    ring.reserve(static_cast<size_t>(std::max(0, to - from)));
    for (int i = from; i < to; ++i)
    {
        const cv::Point p = trace.GetPoint(i);
        ring.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    }
    return ring;
}

// The default interface font's height in pixels.
double InterfaceFontHeight()
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int pixels = font.GetPixelSize().y;
    // The size can come back as zero or less; 15 then keeps text visible and the line advance in
    // DrawMessage above zero.
    return pixels > 0 ? pixels : 15;
}

} // namespace

// --- Paint -------------------------------------------------------------------------------------

void CMyPict::OnPaint(wxPaintEvent&)
{
    // wxWidgets wants a paint DC created in the paint handler, even if nothing is drawn, and the
    // buffered one shows the finished picture in one step at its destruction. The canvas is
    // declared after it and so is destroyed first.
    wxAutoBufferedPaintDC dc(this);
    platform::GcCanvas canvas(dc);
    PaintClient(canvas, GetClientSize());
}

// With an image, draws the margins, the scene and then the items fixed to the client: rubber band,
// dropped-frame icon and message. Without one, the client is filled with the background and at
// most one message is shown.
void CMyPict::PaintClient(platform::Canvas& canvas, const wxSize& client)
{
    canvas.ResetTransform();
    // This null pen and the background brush are what FillAroundImage and the rectangle for the
    // empty picture draw with, so they have to be set before either.
    canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.SetSolidBrush(m_crBackground);
    // Taken before m_image is tested and held until the paint ends. RenderSceneImage creates
    // another while this one is alive, so nesting has to work.
    const CBorrowedFrame borrowed(*this);
    const bool hasImage = m_szImage.x > 0 && m_szImage.y > 0 && !m_image.empty();
    if (hasImage)
    {
        const platform::Affine toClient = GetImageToClient();
        FillAroundImage(canvas, client, toClient);
        // The part of the image that the client shows, grown by a pixel.
        const platform::Affine back = toClient.Inverse();
        const platform::PointD a = back.Apply({-1.0, -1.0});
        const platform::PointD b = back.Apply({client.x + 1.0, client.y + 1.0});
        // Clamped to the image. With a plain scale of 2 and a client 800 wide, the corners map
        // back to -0.5 and 400.5, giving 0 to 402 on an image at least that wide. DrawScene hands
        // this rectangle to the label drawing; it does not clip the other layers.
        const CRect rect{std::max(0, static_cast<int>(std::floor(a.x))),
                         std::max(0, static_cast<int>(std::floor(a.y))),
                         std::min(m_szImage.x, static_cast<int>(std::ceil(b.x)) + 1),
                         std::min(m_szImage.y, static_cast<int>(std::ceil(b.y)) + 1)};
        if (AppCore().m_Settings.PictHighQuality)
        {
            // Overlays are drawn through the scaling transform here, so lines and text are
            // rasterised at client resolution instead of being enlarged with the image.
            canvas.PushTransform();
            canvas.Transform(toClient);
            DrawScene(canvas, rect, true);
            canvas.PopTransform();
        }
        else
        {
            // Drawn once at image resolution, then enlarged by one copy.
            const cv::Mat scene = RenderSceneImage();
            canvas.PushTransform();
            canvas.Transform(toClient);
            canvas.DrawOpaqueImage(
                scene, {0, 0, static_cast<double>(m_szImage.x), static_cast<double>(m_szImage.y)});
            canvas.PopTransform();
        }
        // What follows is placed in client pixels and must not be scaled with the image.
        canvas.ResetTransform();
        DrawRubberBand(canvas);
        // One to nine dropped frames give the warning icon, ten or more the error icon. The icon
        // is 48 wide and placed by its centre, so 10 + 24 puts its left edge at 10.
        if (m_nDroppedFrames >= 1)
            DrawMessageIcon(canvas, m_nDroppedFrames < 10 ? 2 : 3, 10 + 24, 10);
        if (!m_strMessage.empty())
            DrawMessage(canvas, client, true, m_strMessage, m_nMessageKind);
        return;
    }
    canvas.DrawRectangle(0, 0, client.x, client.y);
    // On the main picture a missing test takes precedence over m_strMessage, which is then not
    // shown.
    if (IsMainPicture() && PictCurrentTest() == nullptr)
        DrawMessage(canvas, client, false, LangString(IDS_NO_TEST_SELECTED), 1);
    else if (!m_strMessage.empty())
        DrawMessage(canvas, client, false, m_strMessage, m_nMessageKind);
}

// Fills up to four strips around the image with the pen and brush the caller has set.
void CMyPict::FillAroundImage(platform::Canvas& canvas, const wxSize& client,
                              const platform::Affine& toClient)
{
    // The image is opaque: only the client pixels it does not wholly cover take the background,
    // a frame's worth of filling saved on every paint. Its edge pixels get both, as before.
    if (toClient.b != 0 || toClient.c != 0 || toClient.a <= 0 || toClient.d <= 0)
    {
        canvas.DrawRectangle(0, 0, client.x, client.y);
        return;
    }
    // Pixel centres lie on whole numbers, so the image runs from -0.5 to size - 0.5, and adding
    // 0.5 turns the mapped result into an edge coordinate. For a width of 100 and x' = 2x + 10,
    // the edges are 9.5 and 209.5. Rounded inwards to 10 and 209, they leave the half-covered
    // columns 9 and 209 in the strips.
    const platform::PointD a = toClient.Apply({-0.5, -0.5});
    const platform::PointD b = toClient.Apply({m_szImage.x - 0.5, m_szImage.y - 0.5});
    // Clamping comes before the conversion to int, so an image zoomed far beyond the window still
    // gives edges within 0 to size.
    const auto inside = [](double v, int size) { return std::clamp(v, 0.0, static_cast<double>(size)); };
    const int left = static_cast<int>(std::ceil(inside(a.x + 0.5, client.x)));
    const int top = static_cast<int>(std::ceil(inside(a.y + 0.5, client.y)));
    // Right never falls below left, nor bottom below top. An image narrower than a pixel or
    // outside the client therefore leaves strips that still do not overlap.
    const int right = std::max(left, static_cast<int>(std::floor(inside(b.x + 0.5, client.x))));
    const int bottom = std::max(top, static_cast<int>(std::floor(inside(b.y + 0.5, client.y))));
    const auto fill = [&](int l, int t, int r, int btm)
    {
        if (r > l && btm > t)
            canvas.DrawRectangle(l, t, r, btm);
    };
    // Top and bottom strips take the full width and the side strips just the height between them,
    // so no pixel is filled twice.
    fill(0, 0, client.x, top);
    fill(0, bottom, client.x, client.y);
    fill(0, top, left, bottom);
    fill(right, top, client.x, bottom);
}

// Returns the scene as an 8-bit, three-channel bitmap at image size, or an empty Mat when there is
// no image. Zoom, rubber band and message are not part of it, as PaintClient adds those.
cv::Mat CMyPict::RenderSceneImage()
{
    const CBorrowedFrame borrowed(*this);
    if (m_szImage.x <= 0 || m_szImage.y <= 0 || m_image.empty())
        return {};
    cv::Mat scene(m_szImage.y, m_szImage.x, CV_8UC3, cv::Scalar::all(0));
    platform::MatCanvas canvas(scene);
    DrawScene(canvas, CRect{0, 0, m_szImage.x, m_szImage.y}, false);
    return scene;
}

// --- Scene -------------------------------------------------------------------------------------

void CMyPict::TintLayer(platform::Canvas& canvas, const cv::Mat& layer, Colour colour, int alpha, int left,
                        int top)
{
    scene::TintMask(canvas, layer, colour, alpha, left, top);
}

// Draws in image pixels; the caller has already set any mapping to the client. The onScreen flag
// affects just the route the zones take. The video modes return after their labels, and pictures
// other than the main one stop before markers and traces.
void CMyPict::DrawScene(platform::Canvas& canvas, const CRect& rect, bool onScreen)
{
    if (m_szImage.x <= 0 || m_szImage.y <= 0 || m_image.empty())
        return;
    const int w = m_szImage.x, h = m_szImage.y;
    const bool main = IsMainPicture();
    IPictHost& host = PictHost();
    CTestViewContext* experiment = host.GetTestView();
    const tDisplayOptions& options = experiment ? experiment->DisplayOptions() : DefaultDisplayOptions();
    CTestRecord* test = PictCurrentTest();
    const bool paneTask = host.IsPaneTask();
    const bool analysing = host.IsAnalysing();

    // 1-2: the frame.
    if (main && !options.m_bShowVideo)
    {
        // With the video hidden, a plain rectangle takes the frame's place, so the overlays still
        // have a clean ground and nothing of the last paint shows through.
        canvas.SetPen(0, 1, platform::PS_NULL);
        canvas.SetSolidBrush(kBlankColour);
        canvas.DrawRectangle(0, 0, w, h);
    }
    else
        canvas.DrawOpaqueImage(m_image, {0, 0, static_cast<double>(w), static_cast<double>(h)});

    // 4: the video pages show the tests' labels only.
    if (m_nMode == kPictVideoUses || m_nMode == kPictVideoUsesEdit)
    {
        if (m_pLabels != nullptr)
            m_pLabels->DrawLabels(*this, canvas, rect);
        return;
    }
    if (!m_bShowOverlays)
        return;

    // 6-7: detection colouring and blobs.
    bool oneChosen = false;
    // DrawDetectionView reports through oneChosen whether a single animal was picked out, and
    // DrawBlobs colours its boxes by it. It must therefore run first; if it is skipped or returns
    // early, the flag stays false.
    if (main && m_bDetectionView)
        DrawDetectionView(canvas, oneChosen);
    if (main && !m_blobs.empty() && !paneTask)
        DrawBlobs(canvas, oneChosen);

    // 8: the overlays turn with the test's arena.
    CLstZones* zones = GetZones();
    const CAdjustArena* adjust = GetAdjustArena();
    bool turned = false;
    platform::Affine turn;
    if ((main || m_bDrawArenaOutline) && test != nullptr && adjust != nullptr && adjust->GetAngle() != 0)
    {
        // `turned` records that a transform was pushed, so the pops further down stay matched with
        // it.
        turn = scene::ArenaTurn(*adjust);
        canvas.PushTransform();
        canvas.Transform(turn);
        turned = true;
    }

    // 9: the highlighted zone, on a layer turned as the scene and tinted upright.
    if (m_pHighlightObj != nullptr)
    {
        // The zone is filled white on a black layer of image size, and one channel of that serves
        // as the tint mask.
        cv::Mat layer = cv::Mat::zeros(h, w, CV_8UC3);
        {
            platform::MatCanvas work(layer);
            // Applied even when nothing is turned, so it relies on a default Affine leaving points
            // where they are.
            work.Transform(turn);
            const CDrawObj* arena = zones ? zones->FindArenaObject() : nullptr;
            const CRect bounds = arena ? arena->GetArenaRect() : CRect{0, 0, w, h};
            m_pHighlightObj->FillArea(work, 0xFFFFFF, m_bHighlightFlag, bounds, main ? test : nullptr);
        }
        cv::Mat channel;
        cv::extractChannel(layer, channel, 0);
        // The layer is turned already: it is tinted upright.
        if (turned)
            canvas.PopTransform();
        TintLayer(canvas, channel, platform::MakeColour(0, 0, 100), 80);
        if (turned)
        {
            // The turn goes back on because the zones and the arena outline below are still drawn
            // with it.
            canvas.PushTransform();
            canvas.Transform(turn);
        }
    }

    // 10: zones that hold the animal.
    if (main && zones != nullptr && options.m_bShowZoneFill && !paneTask && !analysing)
        DrawZoneOccupancy(canvas, *zones, test);

    // 11-12: zones and the arena outline.
    const int mode = m_nMode;
    const bool editing = mode == 1 || mode == 3 || mode == 5 || mode == 6 || mode == 7 || mode == 8;
    // Takes its target as a parameter so the same drawing can go to the canvas or to a recorder.
    // It uses zones without a test, so it may run only after the null check below.
    const auto drawZones = [&](platform::Canvas& target)
    {
        if (editing || (main && options.m_bShowArena))
            zones->Draw(target, this, mode, !main, GetZoom(), main ? test : nullptr);
        if (m_bDrawArenaOutline)
            if (CDrawObj* arena = zones->FindArenaObject())
            {
                // The arena's brush setting is switched off for this one call and then put back,
                // because the object is shared and outlives the paint.
                const int brush = arena->m_bBrush;
                arena->m_bBrush = 0;
                arena->Draw(target, main ? test : nullptr);
                arena->m_bBrush = brush;
            }
    };
    if (zones != nullptr)
    {
        // The cached layer needs a window canvas. Bitmaps from RenderSceneImage, and any other
        // kind of canvas, get their zones drawn directly.
        if (auto* window = onScreen ? dynamic_cast<platform::GcCanvas*>(&canvas) : nullptr)
            DrawZonesThroughLayer(*window, drawZones);
        else
            drawZones(canvas);
    }

    // 13.
    if (turned)
        canvas.PopTransform();

    // 14: the drawn rectangle.
    if ((mode == kPictPickPoint || mode == kPictDrawRect || mode == 11) && m_pDrawnObj &&
        m_pDrawnObj->m_Position.Width() != 0 && m_pDrawnObj->m_Position.Height() != 0)
    {
        // Drawn after the turn has been popped, so this object stays upright even when the arena
        // is turned. One with no width or no height is skipped.
        m_pDrawnObj->Draw(canvas, nullptr);
        m_pDrawnObj->DrawTracker(canvas, 1, GetZoom());
    }

    // 15: the rest is the main picture's.
    if (!main)
        return;

    // 16: behaviour markers.
    if (options.m_bShowBehaviorsTracking && !paneTask && !m_bDetectionView && !analysing && test != nullptr)
        DrawBehaviourMarkers(canvas, *test);

    // 17: whole traces.
    const bool showCentre = options.m_bShowCenterTrace && m_traces[0].GetCount() > 0;
    const bool showHead = options.m_bShowHeadTrace && m_traces[1].GetCount() > 0;
    // Whole traces are hidden while analysing if the setting says so, in rectangle drawing unless
    // m_bTracesInDrawMode is set, and in the detection view outside analysis. The temporary traces
    // below do not look at this flag.
    const bool hidden = (analysing && AppCore().m_Settings.HideTrackOnAnalysis) ||
                        (mode == kPictDrawRect && !m_bTracesInDrawMode) || (m_bDetectionView && !analysing);
    if (!hidden && (showCentre || showHead))
        DrawWholeTraces(canvas, options, analysing);

    // 18-19: temporary traces.
    if (!paneTask && (!m_bDetectionView || analysing))
    {
        if (options.m_bShowCenterTmpTrace)
            DrawTempTrace(canvas, m_traces[0], options.m_Styles[tDisplayOptions::kCenterTmpTrace]);
        if (options.m_bShowHeadTmpTrace)
            DrawTempTrace(canvas, m_traces[1], options.m_Styles[tDisplayOptions::kHeadTmpTrace]);
    }

    // 20-21: centre and head markers.
    if (options.m_bShowCenter && !m_blobs.empty() && !paneTask)
        for (const tMyBlob& blob : m_blobs)
            if (blob.X >= 0)
                DrawCentreMarker(canvas, {blob.X, blob.Y}, options.m_Styles[tDisplayOptions::kCenter]);
    // A negative head coordinate means no marker, and a head is not shown without at least one
    // blob.
    if (experiment != nullptr && experiment->IsHeadDetectionEnabled() && options.m_bShowHead && !paneTask &&
        m_ptHead.x >= 0 && m_ptHead.y >= 0 && !m_blobs.empty())
        DrawCentreMarker(canvas, m_ptHead, options.m_Styles[tDisplayOptions::kHead]);
}

// For an unchanged set of zones, the first paint records and replays them, the second renders the
// recording to a layer and copies it, and later ones just copy. Any difference starts this again,
// so zones being dragged never pay for a layer.
void CMyPict::DrawZonesThroughLayer(platform::GcCanvas& window,
                                    const std::function<void(platform::Canvas&)>& draw)
{
    // Stroking fifty zones of hundreds of vertices costs the window most of a frame, and they
    // rarely change: what they would draw is recorded, and drawn once on a layer while it stays
    // the same.
    auto recording = std::make_unique<platform::RecordingCanvas>(window);
    draw(*recording);
    recording->GiveStateBack();
    // Nothing to draw: the old recording and layer go too, so they hold no memory and zones that
    // return start afresh.
    if (recording->IsEmpty())
    {
        m_zoneRecording.reset();
        m_zoneLayer.release();
        return;
    }
    const platform::PixelRect bounds = window.GetDeviceBounds();
    if (!m_zoneRecording || !m_zoneRecording->SameAs(*recording))
    {
        // Zones that change from one paint to the next (a drag) are drawn as they are.
        recording->Replay(window);
        // The replay has to come before this move, which leaves `recording` empty. Releasing the
        // layer matters as much: the later check compares sizes alone and would accept a layer
        // made from the old zones.
        m_zoneRecording = std::move(recording);
        m_zoneLayer.release();
        return;
    }
    // The layer spans the device from 0 to right and bottom, so resizing the window renders it
    // again from the same recording.
    if (m_zoneLayer.empty() || m_zoneLayer.cols != bounds.right || m_zoneLayer.rows != bounds.bottom)
        m_zoneLayer = window.RenderLayer(*m_zoneRecording);
    if (m_zoneLayer.empty())
        return;
    // The layer already holds finished device pixels, so it is copied with full alpha and no
    // transform. Both are restored for the layers that follow.
    const int alpha = window.GetAlpha();
    window.SetAlpha(255);
    window.PushTransform();
    window.ResetTransform();
    window.DrawPremultipliedImage(
        m_zoneLayer, {0, 0, static_cast<double>(m_zoneLayer.cols), static_cast<double>(m_zoneLayer.rows)});
    window.PopTransform();
    window.SetAlpha(alpha);
}

// Splits the detection mask into two tints. Copy a loses the boxes of blobs that are not selected
// and takes the animal colour; copy b loses the box of the chosen blob and takes the complement.
// With one blob chosen out of three, a keeps that one and b the other two. The mask must match the
// image in size, or nothing is drawn.
void CMyPict::DrawDetectionView(platform::Canvas& canvas, bool& oneChosen)
{
    if (m_mask.empty() || m_mask.size() != m_image.size())
        return;
    const tDisplayOptions* options =
        PictHost().GetTestView() ? &PictHost().GetTestView()->DisplayOptions() : &DefaultDisplayOptions();
    cv::Mat a = m_mask.clone(), b = m_mask.clone();
    const cv::Rect all(0, 0, m_mask.cols, m_mask.rows);
    bool seen = false;
    for (const tMyBlob& blob : m_blobs)
    {
        // Right and Bottom are exclusive. The box is cut to the mask because OpenCV throws on a
        // region reaching outside the matrix, and an empty result is skipped.
        const cv::Rect box =
            cv::Rect(blob.Left, blob.Top, blob.Right - blob.Left, blob.Bottom - blob.Top) & all;
        if (!blob.Selected)
        {
            if (!box.empty())
                a(box).setTo(0);
        }
        else if (!seen)
        {
            if (!box.empty())
                b(box).setTo(0);
            seen = true;
        }
        else
        {
            // A second chosen blob: nothing shows in the animal colour.
            a.setTo(0);
            m_mask.copyTo(b);
            seen = false;
        }
    }
    oneChosen = seen;
    const Colour animal = static_cast<Colour>(options->m_nAnimalColor);
    // Mask pixels outside all the boxes are in both copies when at most one blob is chosen, so the
    // complement is laid over the animal colour there.
    TintLayer(canvas, a, animal, 100);
    TintLayer(canvas, b, Complement(animal), 100);
}

// In the detection view, blobs get boxes, with diagonals through those not selected, and
// optionally their area. In the normal view, selected blobs alone are drawn: a box if m_bShowBlobs
// is set, and the tinted mask if m_bShowAnimal is.
void CMyPict::DrawBlobs(platform::Canvas& canvas, bool oneChosen)
{
    CTestViewContext* experiment = PictHost().GetTestView();
    const tDisplayOptions& options = experiment ? experiment->DisplayOptions() : DefaultDisplayOptions();
    const tStyle& style = options.m_Styles[tDisplayOptions::kBlobs];
    const Colour colour = static_cast<Colour>(style.nColor);
    const Colour other = Complement(colour);
    const bool detection = m_bDetectionView;
    const CLstZones* zones = GetZones();
    // Converts lengths from pixels, so areas use its square: 400 pixels at 0.5 give 100. Without
    // zones it is 0, and so is the area shown.
    const double scale = zones ? zones->GetRulerScale() : 0.0;
    for (const tMyBlob& blob : m_blobs)
    {
        const bool box = detection ? blob.Left < blob.Right : options.m_bShowBlobs && blob.Left < blob.Right;
        if (box && (detection || blob.Selected))
        {
            // In the detection view just the chosen blob gets the style's own colour, and only
            // while oneChosen holds; other boxes get the complement, matching the tints of
            // DrawDetectionView.
            SelectStylePen(canvas, style, detection && !(blob.Selected && oneChosen) ? other : colour);
            canvas.SetNullBrush();
            canvas.DrawRectangle(blob.Left, blob.Top, blob.Right, blob.Bottom);
            if (detection && !blob.Selected)
            {
                // Right and Bottom are exclusive, so the diagonals end one pixel before them,
                // inside the box.
                canvas.DrawLine(blob.Left, blob.Top, blob.Right - 1, blob.Bottom - 1);
                canvas.DrawLine(blob.Right - 1, blob.Top, blob.Left, blob.Bottom - 1);
            }
        }
        if (detection && blob.Area > 0 && m_bShowBlobArea)
        {
            const wxString text = AppCore().m_Settings.FormatArea(blob.Area * scale * scale, true);
            // The font has to be set before the text is measured, since the label is centred on
            // the blob by that extent and its white box is two pixels larger on each side.
            canvas.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName(),
                           InterfaceFontHeight());
            const platform::SizeD extent = canvas.GetTextExtent(text);
            const double cx = (blob.Left + blob.Right) / 2.0, cy = (blob.Top + blob.Bottom) / 2.0;
            const double l = std::floor(cx - extent.width / 2), t = std::floor(cy - extent.height / 2);
            canvas.SetPen(colour, 1);
            canvas.SetSolidBrush(0xFFFFFF);
            canvas.DrawRectangle(l - 2, t - 2, l + extent.width + 2, t + extent.height + 2);
            canvas.SetTextColour(0);
            canvas.DrawText(l, t, text);
        }
        if (!detection && blob.Selected && options.m_bShowAnimal && !m_mask.empty())
        {
            const cv::Rect box =
                cv::Rect(blob.Left, blob.Top, blob.Right - blob.Left, blob.Bottom - blob.Top) &
                cv::Rect(0, 0, m_mask.cols, m_mask.rows);
            // The region is a view into the mask, not a copy, so its offset is passed along to put
            // the tint back at the right place.
            if (!box.empty())
                TintLayer(canvas, m_mask(box), static_cast<Colour>(options.m_nAnimalColor), 100, box.x,
                          box.y);
        }
    }
}

// Tints the shown zones that hold the animal, leaving out rulers and arenas. From LocateAnimal, 0
// means fill, 2 means undecided, and anything else leaves the zone alone. The canvas must still
// carry the arena's turn.
void CMyPict::DrawZoneOccupancy(platform::Canvas& canvas, CLstZones& zones, const CTestRecord* test)
{
    IPictHost& host = PictHost();
    const tDisplayOptions& options = host.GetTestView()->DisplayOptions();
    const CAdjustArena* adjust = GetAdjustArena();
    // Earlier samples are consulted just for a test that is neither being analysed nor recorded.
    const bool lookBack = !host.IsAnalysing() && !host.IsRecording() && test != nullptr;
    // The search back starts one sample before this index: at 5 it tries 4, 3 and so on down to 0.
    // With no test it is -1 and there is no search.
    const int current = test ? test->m_Track.FindIndexByFrame(m_nFrame) : -1;
    for (const auto& owned : zones.GetZones())
    {
        CDrawObj* zone = owned.get();
        if (!zone->m_bShow || zone->IsRuler() || zone->IsArena())
            continue;
        int state = zone->LocateAnimal(m_curPoint.ImgX, m_curPoint.ImgY, m_curPoint.HeadX, m_curPoint.HeadY,
                                       m_curPoint.Contour, adjust, test);
        // Undecided: the track's earlier samples, newest first, until one decides.
        if (state == 2 && lookBack && current > 0)
            for (int i = current - 1; i >= 0 && state == 2; --i)
                if (const tMyPoint* p = test->m_Track.GetPointAt(i))
                    state =
                        zone->LocateAnimal(p->ImgX, p->ImgY, p->HeadX, p->HeadY, p->Contour, adjust, test);
        // A zone that stays undecided after the whole search is still 2 here and gets no fill.
        if (state != 0)
            continue;
        const Colour colour = scene::ZoneFillColour(options, *zone, test);
        // Drawn white on a layer turned as the scene, then tinted through the same turn.
        const CRect bounds = zone->GetRotatedBounds(0, CPoint{0, 0}).Normalized();
        // The layer covers the zone alone, grown by 2 pixels on each side and cut to the image.
        // Bounds from 10 to 50 give a start of 8 and a width of 44, up to 52.
        const cv::Rect area =
            cv::Rect(bounds.left - 2, bounds.top - 2, bounds.Width() + 4, bounds.Height() + 4) &
            cv::Rect(0, 0, m_szImage.x, m_szImage.y);
        if (area.empty())
            continue;
        cv::Mat layer = cv::Mat::zeros(area.size(), CV_8UC3);
        {
            platform::MatCanvas work(layer);
            // Shifts image coordinates into the small layer; the tint is placed at area.x, area.y
            // to undo it. The layer itself is upright, and the turn comes from the canvas when it
            // is tinted.
            work.Translate(-area.x, -area.y);
            zone->FillArea(work, 0xFFFFFF, false, CRect{0, 0, m_szImage.x, m_szImage.y}, test);
        }
        cv::Mat channel;
        cv::extractChannel(layer, channel, 0);
        // The option is a transparency and the tint takes an opacity: 0 gives 255, and 155 gives
        // 100.
        TintLayer(canvas, channel, colour, 255 - options.m_nZoneFillTransparency, area.x, area.y);
    }
}

// The tip is at (x, y) and the head is a circle of diameter s centred s above it, in the caller's
// pen and brush. For s = 24 the head spans y - 36 to y - 12, the triangle's base lies at y - 20
// from x - 11 to x + 11, and the white hole spans y - 30 to y - 18.
void CMyPict::DrawPinMarker(platform::Canvas& canvas, int s, int x, int y)
{
    canvas.DrawEllipse(platform::RectD{static_cast<double>(x - s / 2), static_cast<double>(y - s - s / 2),
                                       static_cast<double>(x + s / 2), static_cast<double>(y - s + s / 2)});
    canvas.DrawPolygon({{static_cast<double>(x), static_cast<double>(y)},
                        {static_cast<double>(x + s / 2 - 1), static_cast<double>(y - s + s / 6)},
                        {static_cast<double>(x - s / 2 + 1), static_cast<double>(y - s + s / 6)}});
    const platform::CanvasBrush brush = canvas.GetBrush();
    canvas.SetSolidBrush(0xFFFFFF);
    const int q = s / 4;
    canvas.DrawEllipse(platform::RectD{static_cast<double>(x - q), static_cast<double>(y - s - q),
                                       static_cast<double>(x - q + s / 2),
                                       static_cast<double>(y - s - q + s / 2)});
    // Only a solid brush is put back; after another kind, the canvas keeps the white one.
    if (brush.kind == platform::CanvasBrush::Kind::Solid)
        canvas.SetSolidBrush(brush.colour);
}

void CMyPict::DrawBehaviourMarkers(platform::Canvas& canvas, const CTestRecord& test)
{
    if (CTestViewContext* experiment = PictHost().GetTestView())
        scene::DrawBehaviourMarkers(canvas, *experiment, test);
}

// Tells whether the trace layer must be started again instead of added to. Size, styles and show
// flags affect pixels already drawn, and a trace shorter than what was drawn, say 80 points after
// 120, cannot be undone on the layer. Growth does not count, as DrawWholeTraces appends it.
bool CMyPict::TraceCacheKeyChanged(const tDisplayOptions& options) const
{
    const tTraceKey& k = m_traceKey;
    return k.size != m_szImage || !(k.centre == options.m_Styles[tDisplayOptions::kCenterTrace]) ||
           !(k.head == options.m_Styles[tDisplayOptions::kHeadTrace]) ||
           k.showCentre != options.m_bShowCenterTrace || k.showHead != options.m_bShowHeadTrace ||
           k.counts[0] > m_traces[0].GetCount() || k.counts[1] > m_traces[1].GetCount();
}

// Keeps both traces on a layer of image size and adds just the new points on each call, so the
// cost of a paint does not grow with the length of the trace. Points that arrive while traces are
// hidden are caught up on the next call.
void CMyPict::DrawWholeTraces(platform::Canvas& canvas, const tDisplayOptions& options, bool analysing)
{
    if (!analysing && PictHost().IsPaneTask())
        return;
    const tStyle styles[2] = {options.m_Styles[tDisplayOptions::kCenterTrace],
                              options.m_Styles[tDisplayOptions::kHeadTrace]};
    const bool shown[2] = {options.m_bShowCenterTrace != 0, options.m_bShowHeadTrace != 0};
    if (m_traceCache.empty() || TraceCacheKeyChanged(options))
    {
        // A transparent layer, so a trace of any colour (white too) shows; its colours come out
        // multiplied by its alpha.
        m_traceCache = cv::Mat(m_szImage.y, m_szImage.x, CV_8UC4, cv::Scalar::all(0));
        // The drawn counts are not in this list and return to their defaults, so the loop below
        // draws both traces from their first point.
        m_traceKey = {m_szImage, styles[0], styles[1], options.m_bShowCenterTrace, options.m_bShowHeadTrace};
    }
    // What came since the layer was drawn, also while analysing: a trace grows by its last points,
    // and its last point may have moved on along its line.
    platform::MatCanvas layer(m_traceCache);
    layer.SetNullBrush();
    for (int k = 0; k < 2; ++k)
    {
        const CPictTrace& trace = m_traces[k];
        const int count = trace.GetCount();
        const int drawn = m_traceKey.counts[k];
        // With an unchanged count, the last point can still have been moved; comparing it with the
        // stored one catches that.
        const bool moved = count > 0 && drawn == count && trace.GetPoint(count - 1) != m_traceKey.last[k];
        if (shown[k] && count >= 2 && (count != drawn || moved))
        {
            SelectStylePen(layer, styles[k]);
            // Starts two points back so that new lines join the old ones. With 100 drawn and 103
            // present, points 98 to 102 are drawn; with a moved last point and 100 present, the
            // segment from 98 to 99 is drawn again.
            layer.DrawPolyline(TraceRing(trace, std::max(0, drawn - 2), count));
        }
        // Updated even for a trace that is not shown. Showing it later changes the key, which
        // redraws the layer in full, so no points are lost.
        m_traceKey.counts[k] = count;
        m_traceKey.last[k] = count > 0 ? trace.GetPoint(count - 1) : cv::Point(-1, -1);
    }
    canvas.DrawPremultipliedImage(m_traceCache,
                                  {0, 0, static_cast<double>(m_szImage.x), static_cast<double>(m_szImage.y)});
}

// Draws the stretch of trace around the current frame, straight onto the canvas, because it shifts
// with each frame and gains nothing from the cached layer.
void CMyPict::DrawTempTrace(platform::Canvas& canvas, const CPictTrace& trace, const tStyle& style)
{
    const int count = trace.GetCount();
    if (count == 0)
        return;
    const int i = trace.FindFrame(m_nFrame);
    // Half of kTempTraceLength goes to either side, cut at the ends of the trace. If the length
    // were 50, sample 10 of 200 would give 0 to 35, and TraceRing stops before the latter.
    const int from = std::max(i - kTempTraceLength / 2, 0);
    const int to = std::min(count - 1, i + kTempTraceLength / 2);
    if (to - from < 1)
        return;
    SelectStylePen(canvas, style);
    canvas.SetNullBrush();
    canvas.DrawPolyline(TraceRing(trace, from, to));
}

void CMyPict::DrawCentreMarker(platform::Canvas& canvas, cv::Point c, const tStyle& style)
{
    scene::DrawStyleMarker(canvas, c, style);
}

void CMyPict::DrawRubberBand(platform::Canvas& canvas)
{
    // A drag up or to the left leaves the corners swapped; normalising puts them in order before
    // the empty test. The band is in client pixels, so PaintClient resets the transform first.
    const CRect band = m_rcRubberBand.Normalized();
    if (band.IsRectEmpty())
        return;
    canvas.SetNullBrush();
    canvas.SetPen(platform::MakeColour(255, 255, 255), 1, platform::PS_SOLID);
    canvas.DrawRectangle(band.left, band.top, band.right, band.bottom);
    // Black dots over the solid white line keep the band visible on dark and light images alike.
    canvas.SetPen(0, 1, platform::PS_DOT);
    canvas.DrawRectangle(band.left, band.top, band.right, band.bottom);
}

// --- Message -----------------------------------------------------------------------------------

void CMyPict::DrawMessageIcon(platform::Canvas& canvas, int kind, int centreX, int top)
{
    // The icon fills a 48 by 48 box, centred on centreX and hanging from top. A kind outside 1 to
    // 4 draws nothing. Pen and brush are left changed, so callers set their own afterwards.
    const double l = centreX - 24, t = top, r = centreX + 24, b = top + 48;
    const double cx = centreX, cy = top + 24;
    canvas.SetNullBrush();
    switch (kind)
    {
    case 1: // information
        canvas.SetPen(platform::MakeColour(255, 255, 255), 2);
        canvas.SetSolidBrush(platform::MakeColour(40, 110, 200));
        canvas.DrawEllipse(platform::RectD{l + 2, t + 2, r - 2, b - 2});
        canvas.SetPen(0, 1, platform::PS_NULL);
        canvas.SetSolidBrush(platform::MakeColour(255, 255, 255));
        canvas.DrawEllipse(platform::RectD{cx - 3, t + 10, cx + 4, t + 17});
        canvas.DrawRectangle(cx - 3, t + 20, cx + 4, b - 9);
        break;
    case 2: // warning
        canvas.SetPen(platform::MakeColour(120, 90, 0), 2);
        canvas.SetSolidBrush(platform::MakeColour(250, 200, 30));
        canvas.DrawPolygon({{cx, t + 3}, {r - 2, b - 4}, {l + 2, b - 4}});
        canvas.SetPen(0, 1, platform::PS_NULL);
        canvas.SetSolidBrush(platform::MakeColour(30, 30, 30));
        canvas.DrawRectangle(cx - 2, t + 15, cx + 3, t + 32);
        canvas.DrawRectangle(cx - 2, t + 35, cx + 3, t + 40);
        break;
    case 3: // error
        canvas.SetPen(platform::MakeColour(255, 255, 255), 2);
        canvas.SetSolidBrush(platform::MakeColour(200, 30, 30));
        canvas.DrawEllipse(platform::RectD{l + 2, t + 2, r - 2, b - 2});
        canvas.SetPen(platform::MakeColour(255, 255, 255), 5);
        canvas.DrawLine(cx - 9, cy - 9, cx + 9, cy + 9);
        canvas.DrawLine(cx + 9, cy - 9, cx - 9, cy + 9);
        break;
    case 4: // a source that is not there
        canvas.SetPen(platform::MakeColour(60, 60, 60), 2);
        canvas.SetSolidBrush(platform::MakeColour(150, 150, 150));
        canvas.DrawRoundedRectangle(platform::RectD{l + 3, t + 12, r - 3, b - 8}, 8, 8);
        canvas.SetSolidBrush(platform::MakeColour(60, 60, 60));
        canvas.DrawEllipse(platform::RectD{cx - 9, cy - 7, cx + 10, cy + 12});
        canvas.SetPen(platform::MakeColour(200, 30, 30), 4);
        canvas.DrawLine(l + 4, b - 4, r - 4, t + 4);
        break;
    default:
        break;
    }
}

// Writes centred text from the middle of the client downwards, wrapped to its width, below an
// optional icon. The text is split with wxSplit's escape character turned off, so backslashes in
// it are kept as they are.
void CMyPict::DrawMessage(platform::Canvas& canvas, const wxSize& client, bool onImage, const wxString& text,
                          int kind)
{
    if (m_nMode == kPictVideoUsesEdit)
        return;
    canvas.PushTransform();
    canvas.ResetTransform();
    const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    platform::CanvasFont font;
    font.face = gui.GetFaceName();
    // The cast drops the fraction: the fallback height of 15 gives 19.5 and so 19.
    font.pixelHeight = static_cast<int>(InterfaceFontHeight() * 1.3);
    font.weight = 700;
    canvas.SetFont(font);
    canvas.SetTextColour(onImage ? platform::MakeColour(20, 20, 20) : platform::MakeColour(200, 200, 200));
    double top = client.y / 2;
    if (kind != 0)
    {
        // The icon reaches 24 pixels below the middle, which leaves a gap of 5. In a client 600
        // high it spans 276 to 324 and the text starts at 329.
        top += 29;
        if (kind >= 1 && kind <= 4)
            DrawMessageIcon(canvas, kind, client.x / 2, client.y / 2 - 24);
    }
    // Lines at "\n"; an empty line between two lines keeps its height.
    wxArrayString lines = wxSplit(text, '\n', '\0');
    for (size_t n = 0; n < lines.size(); ++n)
    {
        wxString rest = lines[n];
        if (rest.empty() && n > 0 && n + 1 < lines.size())
            rest = "  ";
        do
        {
            // Clients narrower than 41 pixels get no wrapping, since 20 are taken off the width
            // below and hardly any room would be left.
            wxString piece = rest;
            if (client.x >= 41 && canvas.GetTextExtent(piece).width > client.x)
            {
                // The longest prefix narrower than the client less 20 pixels, cut at a space near its end.
                size_t length = piece.length();
                // Length never drops below 1, so each pass takes at least one character off a line
                // that is too wide. Without that, the outer loop would not end.
                while (length > 1 && canvas.GetTextExtent(piece.Left(length)).width >= client.x - 20)
                    --length;
                if (length < piece.length() && length >= 20)
                {
                    // A space counts only within the last 10 characters. With 50 that fit, a space
                    // at 45 cuts there, while one at 30 is ignored and the word is broken at 50.
                    // Requiring at least 20 characters keeps the subtraction from wrapping below
                    // zero.
                    const size_t from = length - 10;
                    const size_t space = piece.Left(length).find_last_of(' ');
                    if (space != wxString::npos && space >= from && space > 0)
                        length = space;
                }
                piece = piece.Left(length);
            }
            rest = rest.Mid(piece.length());
            const platform::SizeD extent = canvas.GetTextExtent(piece);
            canvas.DrawText(std::floor((client.x - extent.width) / 2), top, piece);
            // The font's own height is the minimum, so even a piece that measures nothing moves
            // the next line down.
            top += std::max(extent.height, canvas.GetFontMetrics().height) + 5;
            // Drops the space at which the line was cut, which would otherwise push the next piece
            // off centre.
            if (!rest.empty() && rest[0] == ' ' && piece.length() > 0)
                rest = rest.Mid(1);
        } while (!rest.empty());
    }
    canvas.PopTransform();
}
