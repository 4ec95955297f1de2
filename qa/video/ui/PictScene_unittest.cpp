#include "PictTestUtil.h"

#include "BehaviourProtocol.h"

#include "core/AppCore.h"
#include "detect/TestTrack.h"
#include "experiment/Experiment.h"
#include "platform/MatCanvas.h"
#include "platform/ui/GcCanvas.h"
#include "protocol/Behavior.h"
#include "protocol/RecBehavior.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/dcmemory.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace
{

const cv::Vec3b kWhite(255, 255, 255);

std::filesystem::path GoldenPath(const std::string& name)
{
    return std::filesystem::path(MORVENA_SOURCE_ROOT) / "qa" / "fixtures" / "picture" / (name + ".png");
}

// At most 1 % of the pixels more than 24 levels off in some channel; MORVENA_WRITE_GOLDEN=1 writes
// the image as the new reference instead.
void ExpectGolden(const cv::Mat& image, const std::string& name, double share = 0.01)
{
    const std::filesystem::path path = GoldenPath(name);
    if (const char* write = std::getenv("MORVENA_WRITE_GOLDEN"); write && std::string(write) == "1")
    {
        std::filesystem::create_directories(path.parent_path());
        cv::imwrite(path.string(), image);
        return;
    }
    const cv::Mat golden = cv::imread(path.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(golden.empty()) << path;
    ASSERT_EQ(golden.size(), image.size()) << name;
    cv::Mat diff;
    cv::absdiff(golden, image, diff);
    int off = 0;
    for (int y = 0; y < diff.rows; ++y)
        for (int x = 0; x < diff.cols; ++x)
        {
            const cv::Vec3b d = diff.at<cv::Vec3b>(y, x);
            if (std::max({d[0], d[1], d[2]}) > 24)
                ++off;
        }
    EXPECT_LE(off, share * image.total()) << name << ": " << off << " pixels off";
    if (const char* dir = std::getenv("MORVENA_GOLDEN_DIFF_DIR"); dir && off > share * image.total())
        cv::imwrite((std::filesystem::path(dir) / (name + "-actual.png")).string(), image);
}

// A synthetic frame: a grey gradient with a dark animal at (200, 120).
cv::Mat SyntheticFrame()
{
    cv::Mat frame(240, 320, CV_8UC3);
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x)
            frame.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(120 + x / 8),
                                                  static_cast<uchar>(130 + y / 8), static_cast<uchar>(140));
    cv::ellipse(frame, {200, 120}, {14, 8}, 20, 0, 360, cv::Scalar(30, 30, 30), cv::FILLED);
    return frame;
}

struct PictScene : PictFixture
{
    PictScene() : PictFixture({320, 240}, false)
    {
        frame = SyntheticFrame();
        picture->SetImage(&frame, 10, true);
        experiment.m_CurrentTest.m_Id = 1;
        experiment.m_CurrentTest.m_IdProtocol = 5;
        tDisplayOptions& o = experiment.m_DisplayOptions;
        o.m_bShowCenterTrace = 0;
        o.m_bShowCenterTmpTrace = 0;
        o.m_bShowCenter = 0;
        o.m_bShowBlobs = 0;
        o.m_bShowAnimal = 0;
        o.m_bShowZoneFill = 0;
        o.m_bShowBehaviorsTracking = 0;
        o.m_nAnimalColor = 0x00FF00;
        for (auto& style : o.m_Styles)
            style = {0, 2, 0x0000FF};
        host.m_pExperiment = &experiment;
    }

    CDrawRect* AddRect(CLstZones& layer, const CRect& r, int id, ZoneKind shape, COLORREF colour)
    {
        auto zone = std::make_unique<CDrawRect>(r);
        zone->m_nShape = shape;
        zone->SetId(id);
        zone->SetName(wxString::Format("Z%d", id));
        zone->m_LogPen.LineColor = colour;
        return layer.AddZone(std::move(zone));
    }

    // One zone of every kind: rectangle, rounded, ellipse, line, ruler, polygon, combined; an arena.
    void FillEveryKind(CLstZones& layer)
    {
        layer.m_Width = 320;
        layer.m_Height = 240;
        CDrawRect* arena = AddRect(layer, {20, 20, 300, 220}, 1, ZoneKind::Rectangle, 0x00FFFF);
        arena->SetArena(true);
        AddRect(layer, {40, 40, 100, 90}, 2, ZoneKind::Rectangle, 0x0000FF);
        AddRect(layer, {120, 40, 180, 90}, 3, ZoneKind::RoundRect, 0x00FF00);
        AddRect(layer, {200, 40, 280, 90}, 4, ZoneKind::Ellipse, 0xFF0000);
        AddRect(layer, {40, 110, 100, 150}, 5, ZoneKind::Line, 0xFF00FF);
        CDrawRect* ruler = AddRect(layer, {40, 200, 140, 200}, 6, ZoneKind::Ruler, 0xFFFFFF);
        ruler->SetRuler(true);
        auto poly = std::make_unique<CDrawPoly>(CRect{});
        for (const CPoint& p : {CPoint{130, 110}, CPoint{180, 120}, CPoint{160, 170}, CPoint{125, 160}})
            poly->AddVertex(p, nullptr);
        poly->SetId(7);
        poly->m_LogPen.LineColor = 0x008080;
        layer.AddZone(std::move(poly));
        auto combined = std::make_unique<CDrawBoolean>(CRect{});
        combined->SetId(8);
        // A new combined zone takes a random colour.
        combined->m_LogBrush.BkgColor = 0x404040;
        layer.AddZone(std::move(combined))->SetMembers({2, 3}, CDrawBoolean::kUnion);
        layer.SetRuler(100, 1);
    }

    cv::Mat frame;
    CExperiment experiment;
    CLstZones zones;
};

TEST_F(PictScene, EveryZoneKindInTheZoneEditor)
{
    FillEveryKind(zones);
    picture->m_pZones = &zones;
    picture->SetMode(kPictZones, nullptr, false);
    const cv::Mat scene = picture->RenderSceneImage();
    ExpectGolden(scene, "zones");
    // The zones are over the frame, the frame under them.
    EXPECT_EQ(scene.at<cv::Vec3b>(40, 70), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(scene.at<cv::Vec3b>(5, 5), frame.at<cv::Vec3b>(5, 5));
}

TEST_F(PictScene, AnOrdinaryPictureShowsOnlyTheFrameOutsideTheEditingModes)
{
    FillEveryKind(zones);
    picture->m_pZones = &zones;
    picture->m_blobs.push_back({190, 110, 210, 130, 200, 120, 100, true});
    experiment.m_DisplayOptions.m_bShowBlobs = 1;
    picture->SetMode(kPictDisplay, nullptr, false);
    cv::Mat scene = picture->RenderSceneImage();
    EXPECT_EQ(cv::norm(scene, frame, cv::NORM_INF), 0);
}

TEST_F(PictScene, TheMainPictureTurnsItsZonesWithTheArena)
{
    CProtocol& protocol = experiment.m_CurrentTest.m_Protocol;
    FillEveryKind(protocol.m_Zones);
    CAdjustArena& adjust = experiment.m_CurrentTest.m_EffectiveAdjust;
    adjust.SetZoneLayer(&protocol.m_Zones);
    adjust.ComputeAdjustScale({20, 20, 300, 220});
    adjust.SetAngle(15);
    picture->m_nOwnerKind = 0;
    const cv::Mat scene = picture->RenderSceneImage();
    ExpectGolden(scene, "arena15");
    // The middle of the arena's top edge, (160, 20), turned 15 degrees about (160, 120).
    const double t = 15 * 3.1415926 / 180;
    const int x = static_cast<int>(160 - (20 - 120) * std::sin(t));
    const int y = static_cast<int>(120 + (20 - 120) * std::cos(t));
    bool yellow = false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
        {
            const cv::Vec3b p = scene.at<cv::Vec3b>(y + dy, x + dx);
            yellow |= p[0] < 80 && p[1] > 180 && p[2] > 180;
        }
    EXPECT_TRUE(yellow) << x << "," << y;
    // The unturned corner has no arena outline any more.
    EXPECT_EQ(scene.at<cv::Vec3b>(20, 20), frame.at<cv::Vec3b>(20, 20));
}

// The window's canvas draws the same scene, antialiased otherwise: a looser bound.
TEST_F(PictScene, TheWindowCanvasDrawsTheSameScene)
{
    CProtocol& protocol = experiment.m_CurrentTest.m_Protocol;
    FillEveryKind(protocol.m_Zones);
    CAdjustArena& adjust = experiment.m_CurrentTest.m_EffectiveAdjust;
    adjust.SetZoneLayer(&protocol.m_Zones);
    adjust.ComputeAdjustScale({20, 20, 300, 220});
    adjust.SetAngle(15);
    picture->m_nOwnerKind = 0;
    ASSERT_EQ(picture->GetClientSize(), wxSize(320, 240));
    wxBitmap bitmap(320, 240, 24);
    {
        wxMemoryDC dc(bitmap);
        platform::GcCanvas canvas(dc);
        picture->PaintClient(canvas, {320, 240});
    }
    const wxImage painted = bitmap.ConvertToImage();
    cv::Mat scene(240, 320, CV_8UC3);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            scene.at<cv::Vec3b>(y, x) = {painted.GetBlue(x, y), painted.GetGreen(x, y), painted.GetRed(x, y)};
    ExpectGolden(scene, "arena15", 0.04);
}

// Zones that draw the same as at the last paint come from a layer: it must look as if they were
// drawn (within a level where strokes overlap), and any change must show at the next paint.
TEST_F(PictScene, TheWindowsZoneLayerLooksDrawnAndFollowsEveryChange)
{
    FillEveryKind(experiment.m_CurrentTest.m_Protocol.m_Zones);
    CLstZones& zones = experiment.m_CurrentTest.m_Protocol.m_Zones;
    picture->m_nOwnerKind = 0;
    const auto paint = [&]
    {
        wxBitmap bitmap(320, 240, 24);
        {
            wxMemoryDC dc(bitmap);
            platform::GcCanvas canvas(dc);
            picture->PaintClient(canvas, {320, 240});
        }
        const wxImage painted = bitmap.ConvertToImage();
        return cv::Mat(240, 320, CV_8UC3, painted.GetData()).clone();
    };
    // The first paint draws the zones, the next ones lay their layer.
    const cv::Mat drawn = paint();
    const cv::Mat layered = paint();
    EXPECT_LE(cv::norm(drawn, layered, cv::NORM_INF), 1);
    EXPECT_LE(cv::norm(drawn, paint(), cv::NORM_INF), 1);
    EXPECT_GT(cv::norm(drawn, frame, cv::NORM_INF), 100) << "the zones are there";

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    CDrawObj* ellipse = zones.FindObjectById(4);
    ASSERT_NE(ellipse, nullptr);
    const Change changes[] = {
        {"moved", [&] { ellipse->m_Position.OffsetRect(-150, 60); }},
        {"recoloured", [&] { ellipse->m_LogPen.LineColor = 0xFFFFFF; }},
        {"hidden", [&] { experiment.m_DisplayOptions.m_bShowArena = 0; }},
        {"zoomed", [&] { picture->SetZoomStep(7); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        paint();
        const cv::Mat before = paint();
        change.apply();
        // Zones that changed are drawn, as on a first paint; the next paint lays them from the layer.
        const cv::Mat after = paint();
        EXPECT_GT(cv::norm(before, after, cv::NORM_INF), 100);
        EXPECT_LE(cv::norm(after, paint(), cv::NORM_INF), 1) << "and from its layer";
    }
}

TEST_F(PictScene, AWhiteTraceShowsFromTheCacheAndWhileAnalysing)
{
    picture->m_nOwnerKind = 0;
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowCenterTrace = 1;
    o.m_Styles[tDisplayOptions::kCenterTrace] = {0, 3, 0xFFFFFF};
    for (int i = 0; i <= 40; ++i)
        picture->m_traces[0].AddPoint(40 + 6 * i, 60 + (i % 2) * 20, i);
    picture->DropTraceCache();
    // While analysing the traces show only when the settings say so.
    AppCore().m_Settings.HideTrackOnAnalysis = false;
    for (const bool analysing : {false, true})
    {
        host.m_bAnalysing = analysing;
        experiment.m_DisplayOptions.m_bShowCenterTrace = 1;
        const cv::Mat scene = picture->RenderSceneImage();
        EXPECT_EQ(scene.at<cv::Vec3b>(60, 40), kWhite) << analysing;
        EXPECT_EQ(scene.at<cv::Vec3b>(70, 43), kWhite) << analysing;
        if (!analysing)
            ExpectGolden(scene, "white_trace");
    }
    AppCore().m_Settings.HideTrackOnAnalysis = true;
}

TEST_F(PictScene, TheCachedTraceFollowsNewPointsAndAMovedLastPoint)
{
    picture->m_nOwnerKind = 0;
    experiment.m_DisplayOptions.m_bShowCenterTrace = 1;
    experiment.m_DisplayOptions.m_Styles[tDisplayOptions::kCenterTrace] = {0, 1, 0xFFFFFF};
    picture->m_traces[0].AddPoint(20, 50, 0);
    picture->m_traces[0].AddPoint(60, 50, 1);
    EXPECT_EQ(picture->RenderSceneImage().at<cv::Vec3b>(50, 40), kWhite);
    // Straight on: the last point moves, the count stays.
    picture->m_traces[0].AddPoint(100, 50, 2);
    ASSERT_EQ(picture->m_traces[0].GetCount(), 2);
    EXPECT_EQ(picture->RenderSceneImage().at<cv::Vec3b>(50, 90), kWhite);
    // A turn: a new point.
    picture->m_traces[0].AddPoint(100, 150, 3);
    const cv::Mat scene = picture->RenderSceneImage();
    EXPECT_EQ(scene.at<cv::Vec3b>(120, 100), kWhite);
    EXPECT_EQ(scene.at<cv::Vec3b>(50, 40), kWhite);
    // A new track: the old trace goes.
    CTestTrack track;
    picture->SetTrack(&track);
    EXPECT_EQ(picture->RenderSceneImage().at<cv::Vec3b>(50, 40), frame.at<cv::Vec3b>(50, 40));
}

TEST_F(PictScene, TheTemporaryTraceCoversHalfItsLengthAroundTheFrame)
{
    picture->m_nOwnerKind = 0;
    experiment.m_DisplayOptions.m_bShowCenterTmpTrace = 1;
    experiment.m_DisplayOptions.m_Styles[tDisplayOptions::kCenterTmpTrace] = {0, 1, 0x0000FF};
    // 40 points far apart on a zigzag; the frame shown is the last point's.
    for (int i = 0; i < 40; ++i)
        picture->m_traces[0].AddPoint(5 + 7 * i, 100 + (i % 2) * 30, 100 + i);
    picture->m_nFrame = 139;
    const cv::Mat scene = picture->RenderSceneImage();
    const auto red = [&](int i)
    {
        const cv::Point p = picture->m_traces[0].GetPoint(i);
        const cv::Vec3b c = scene.at<cv::Vec3b>(p.y, p.x);
        return c[2] > 200 && c[1] < 60;
    };
    EXPECT_FALSE(red(22));
    EXPECT_TRUE(red(24));
    EXPECT_TRUE(red(38));
    // Point 39 is left out: the segment to it is not drawn, so its pixel keeps the frame.
    const cv::Point last = picture->m_traces[0].GetPoint(39);
    EXPECT_EQ(scene.at<cv::Vec3b>(last.y, last.x), frame.at<cv::Vec3b>(last.y, last.x));
}

// The detection view with one or two chosen blobs and a rejected one, the areas written.
TEST_F(PictScene, DetectionViewTintsOneChosenBlobOnly)
{
    picture->m_nOwnerKind = 0;
    picture->m_bDetectionView = true;
    picture->m_bShowBlobArea = true;
    // A ruler of 100 pixels for 50 mm: 0.25 mm² a pixel; areas in mm².
    CDrawRect* ruler = AddRect(zones, {10, 230, 110, 230}, 1, ZoneKind::Ruler, 0xFFFFFF);
    ruler->SetRuler(true);
    zones.SetRuler(50, 1);
    ruler->m_bShow = 0;
    AppCore().m_Settings.m_Units.nAreaUnit = 0;
    picture->m_pZones = &zones;
    cv::Mat mask = cv::Mat::zeros(240, 320, CV_8U);
    cv::rectangle(mask, {180, 100}, {219, 139}, cv::Scalar(255), cv::FILLED);
    cv::rectangle(mask, {30, 30}, {89, 79}, cv::Scalar(255), cv::FILLED);
    cv::rectangle(mask, {230, 160}, {289, 209}, cv::Scalar(255), cv::FILLED);
    const auto show = [&](bool second)
    {
        picture->m_mask = mask.clone();
        picture->m_blobs.clear();
        picture->m_blobs.push_back({180, 100, 220, 140, 200, 120, 1600, true});
        picture->m_blobs.push_back({30, 30, 90, 80, 60, 55, 3000, second});
        picture->m_blobs.push_back({230, 160, 290, 210, 260, 185, 3000, false});
        return picture->RenderSceneImage();
    };
    const auto greenish = [](const cv::Vec3b& p) { return p[1] > p[2] + 40 && p[1] > p[0] + 40; };
    const cv::Mat one = show(false);
    ExpectGolden(one, "detection_one_blob");
    EXPECT_TRUE(greenish(one.at<cv::Vec3b>(104, 184)));
    EXPECT_FALSE(greenish(one.at<cv::Vec3b>(200, 280)));

    const cv::Mat two = show(true);
    ExpectGolden(two, "detection_two_blobs");
    int animal = 0;
    for (int y = 0; y < two.rows; ++y)
        for (int x = 0; x < two.cols; ++x)
            animal += greenish(two.at<cv::Vec3b>(y, x));
    EXPECT_EQ(animal, 0);
}

TEST_F(PictScene, OccupiedZonesAreFilledAndBehavioursPinned)
{
    picture->m_nOwnerKind = 0;
    CTestRecord& test = experiment.m_CurrentTest;
    CLstZones& layer = test.m_Protocol.m_Zones;
    layer.m_Width = 320;
    layer.m_Height = 240;
    AddRect(layer, {150, 80, 250, 160}, 2, ZoneKind::Rectangle, 0x0000FF);
    AddRect(layer, {20, 20, 80, 80}, 3, ZoneKind::Rectangle, 0xFF0000);
    experiment.m_DisplayOptions.m_bShowZoneFill = 1;
    experiment.m_DisplayOptions.m_nZoneFillColor = 0x640000;
    experiment.m_DisplayOptions.m_nZoneFillTransparency = 55;
    experiment.m_DisplayOptions.m_bShowBehaviorsTracking = 1;
    experiment.m_DisplayOptions.m_bShowArena = 0;
    picture->m_curPoint.ImgX = 200;
    picture->m_curPoint.ImgY = 120;

    // An analysed test whose protocol scores one behaviour, seen from 2 s to 2.5 s.
    experiment.Protocols().Add(MakeProtocolScoringOneBehaviour());
    test.m_DateAnalyse = 1;
    for (int i = 0; i < 100; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 40;
        p.ImgX = 60 + 2 * i;
        p.ImgY = 200;
        test.m_Track.AddPoint(p, false);
    }
    auto list = std::make_unique<CListRecBehavior>(5, 9, 'A', 0);
    list->InsertOccurrence({2000, 2500});
    test.m_RecBehaviors.m_Lists.push_back(std::move(list));

    const cv::Mat scene = picture->RenderSceneImage();
    ExpectGolden(scene, "occupancy_pins");
    // The zone holding the animal is tinted dark blue, the other is not.
    const cv::Vec3b in = scene.at<cv::Vec3b>(100, 170), plain = frame.at<cv::Vec3b>(100, 170);
    EXPECT_LT(in[2], plain[2] - 60);
    EXPECT_LT(in[1], plain[1] - 60);
    EXPECT_EQ(scene.at<cv::Vec3b>(50, 50), frame.at<cv::Vec3b>(50, 50));
    // A 20-pixel pin at the sample of 2 s, (160, 200): its head is 20 pixels above.
    const cv::Vec3b pin = scene.at<cv::Vec3b>(200 - 20 + 8, 160);
    EXPECT_GT(pin[2], 200);
    EXPECT_LT(pin[0], 60);
}

// Records the texts a paint writes.
class CTextCanvas : public platform::MatCanvas
{
public:
    explicit CTextCanvas(cv::Mat image) : platform::MatCanvas(image) {}
    std::vector<std::pair<double, wxString>> lines;

protected:
    void PaintText(double x, double y, const wxString& text) override
    {
        lines.emplace_back(y, text);
        platform::MatCanvas::PaintText(x, y, text);
    }
};

TEST_F(PictScene, MessagesSplitAtLineBreaksAndWrapAtASpace)
{
    cv::Mat client(300, 400, CV_8UC3, cv::Scalar::all(0));
    {
        CTextCanvas canvas(client);
        picture->DrawMessage(canvas, {400, 300}, true, "first\n\nsecond", 0);
        ASSERT_EQ(canvas.lines.size(), 3u);
        EXPECT_EQ(canvas.lines[0].second, "first");
        EXPECT_EQ(canvas.lines[1].second, "  ");
        EXPECT_EQ(canvas.lines[2].second, "second");
        // From the middle down, each line below the one before it.
        EXPECT_EQ(canvas.lines[0].first, 150);
        EXPECT_GT(canvas.lines[1].first, canvas.lines[0].first);
        EXPECT_GT(canvas.lines[2].first, canvas.lines[1].first);
    }
    {
        // With an icon the text starts 29 pixels lower.
        CTextCanvas canvas(client);
        picture->DrawMessage(canvas, {400, 300}, true, "x", 1);
        ASSERT_EQ(canvas.lines.size(), 1u);
        EXPECT_EQ(canvas.lines[0].first, 150 + 29);
    }
    {
        // Too wide for the client: cut at the last space near the cut, every piece fits.
        CTextCanvas canvas(client);
        const wxString text = "The video file of this test cannot be found in the experiment folder anymore";
        picture->DrawMessage(canvas, {400, 300}, true, text, 0);
        ASSERT_GE(canvas.lines.size(), 2u);
        wxString joined;
        for (const auto& [y, line] : canvas.lines)
        {
            EXPECT_LT(canvas.GetTextExtent(line).width, 400 - 20) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(PictScene, DroppedFramesShowAWarningThenAnError)
{
    const auto iconAt = [&](int dropped)
    {
        picture->m_nDroppedFrames = dropped;
        cv::Mat client(240, 320, CV_8UC3, cv::Scalar::all(0));
        platform::MatCanvas canvas(client);
        picture->PaintClient(canvas, {320, 240});
        return client.at<cv::Vec3b>(48, 28);
    };
    const cv::Vec3b none = iconAt(0), warning = iconAt(3), error = iconAt(12);
    EXPECT_EQ(none, frame.at<cv::Vec3b>(48, 28));
    // The warning's yellow triangle and the error's red disc.
    EXPECT_GT(warning[1], 150);
    EXPECT_GT(warning[2], 200);
    EXPECT_LT(error[1], 80);
    EXPECT_GT(error[2], 150);
}

// Only the client left uncovered by the image is filled, so the result must equal a whole fill
// with the image over it, edge pixels of a fractional zoom included.
TEST_F(PictScene, TheBackgroundShowsOnlyAroundTheImage)
{
    picture->m_bShowOverlays = false;
    const cv::Mat small(200, 300, CV_8UC3, cv::Scalar(10, 200, 30));
    struct Case
    {
        const cv::Mat* image;
        int step; // -1: fitted
    };
    const Case cases[] = {{&frame, 3}, {&frame, -1}, {&small, -1}, {&small, 7}, {&frame, 0}};
    for (const Case& c : cases)
    {
        picture->SetImage(c.image, 10, true);
        if (c.step < 0)
            picture->SetFitToWindow();
        else
            picture->SetZoomStep(c.step);
        cv::Mat painted(240, 320, CV_8UC3, cv::Scalar(1, 2, 3));
        {
            platform::MatCanvas canvas(painted);
            picture->PaintClient(canvas, {320, 240});
        }
        cv::Mat expected(240, 320, CV_8UC3, cv::Scalar(1, 2, 3));
        {
            platform::MatCanvas canvas(expected);
            canvas.SetPen(0, 1, platform::PS_NULL);
            canvas.SetSolidBrush(picture->m_crBackground);
            canvas.DrawRectangle(0, 0, 320, 240);
            canvas.Transform(picture->GetImageToClient());
            canvas.DrawOpaqueImage(*c.image, {0, 0, double(c.image->cols), double(c.image->rows)});
        }
        EXPECT_EQ(cv::norm(painted, expected, cv::NORM_INF), 0)
            << c.image->cols << " step " << c.step << " zoom " << picture->GetZoom();
    }
}

TEST(PictPin, SizesAndPlace)
{
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(0));
    platform::MatCanvas canvas(image);
    canvas.SetPen(0x0000FF, 1);
    canvas.SetSolidBrush(0x0000FF);
    CMyPict::DrawPinMarker(canvas, 36, 50, 80);
    // Its point at the place, its head centred 36 above with a white eye.
    EXPECT_GT(image.at<cv::Vec3b>(75, 50)[2], 200);
    EXPECT_EQ(image.at<cv::Vec3b>(44, 50), kWhite);
    EXPECT_GT(image.at<cv::Vec3b>(44, 36)[2], 200);
    EXPECT_EQ(image.at<cv::Vec3b>(44, 30), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(image.at<cv::Vec3b>(85, 50), cv::Vec3b(0, 0, 0));
}

} // namespace
