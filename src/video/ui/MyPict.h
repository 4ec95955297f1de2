#pragma once

// The picture control: shows one video frame or still image with the arena, the zones, the
// traces, the blobs and the markers drawn over it, fitted to the window or at a zoom step, and is
// the surface on which zones and arenas are edited. What the mouse does depends on the mode and on
// the companion window given with it. The control keeps its own copies of what it shows, so
// painting never touches engine data. User-interface thread only.

#include "core/AppSettings.h"
#include "experiment/SourceView.h"
#include "platform/Canvas.h"
#include "video/VideoEngine.h"
#include "video/ui/PictHost.h"
#include "zones/ArenaRects.h"
#include "zones/DrawObj.h"
#include "zones/DrawTool.h"
#include "zones/LstZones.h"

#include <opencv2/core.hpp>
#include <wx/window.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CAdjustArena;
class CDrawRect;
class CMyToolTipCtrl;
namespace platform
{
class GcCanvas;
class RecordingCanvas;
} // namespace platform
class CTestRecord;
class CTestTrack;
class wxListCtrl;
class wxMenu;
class wxItemContainer;
struct tDisplayOptions;

// A simplified polyline of the track: a straight run of samples keeps only its two ends.
class CPictTrace
{
public:
    static constexpr int kGrowBy = 100;

    // Merges C into the last point when the last two and C lie on one line with C beyond.
    void AddPoint(int x, int y, int frame);
    void Clear();

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return static_cast<int>(m_points.size()); }
    cv::Point GetPoint(int index) const { return m_points[static_cast<size_t>(index)]; }
    int GetFrame(int index) const { return m_frames[static_cast<size_t>(index)]; }
    // The first point whose frame is not below frame; the count when none.
    int FindFrame(int frame) const;

private:
    int m_nCount = 0;
    std::vector<cv::Point> m_points;
    std::vector<int> m_frames;
};

// Modes of the picture.
enum : int
{
    kPictDisplay = 0,
    kPictZones = 1,
    kPictPickPoint = 2,
    kPictArenaAdjust = 3,
    kPictDrawRect = 4,
    // Shows the zones of its layer; the mouse does nothing.
    kPictShowZones = 5,
    kPictArenaOther = 6,
    kPictMovableZones = 7,
    kPictMovableDisplay = 8,
    kPictBehaviorScoring = 9,
    kPictTestAnalysis = 10,
    kPictVideoUses = 12,
    kPictVideoUsesEdit = 13
};

// What WM_APP+5 tells the parent (wParam).
enum : int
{
    kPictZonesDuplicated = 0,
    kPictZonesMoved = 1,
    kPictEditDone = 2,
    kPictPolygonCancelled = 3
};

class CMyPict : public wxWindow,
                public IEnginePicture,
                public CZonePicture,
                public CZoneSelection,
                public CToolPicture,
                public ISourcePicture
{
public:
    static constexpr int kZoomSteps = 14;
    static constexpr int kZoomPercent[kZoomSteps] = {10,  20,  50,  75,  100, 125, 150,
                                                     200, 250, 300, 400, 500, 600, 800};
    static constexpr int kScrollPage = 100;
    static constexpr int kTempTraceLength = 30;
    static constexpr platform::Colour kBlankColour = platform::MakeColour(210, 210, 210);
    static constexpr int kIdZoomFit = 32932;
    static constexpr int kIdZoomIn = 32937;
    static constexpr int kIdZoomOut = 32938;
    static constexpr int kIdZoomFirst = 32941;
    static constexpr int kIdZoomLast = 32971;
    static constexpr int kIdCancelTool = 32789;
    static constexpr int kIdDelete = 32791;

    // scrollBars: the window has scroll bars (and so pans with the right button).
    CMyPict(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, bool scrollBars = true);
    ~CMyPict() override;

    // --- Images, traces and blobs -------------------------------------------------------------
    void SetImage(const cv::Mat* frame, int frameNumber, bool clearMessage);
    // width or height below 1: 800 x 600.
    void SetBlankImage(const wxString& text, int kind, int width, int height);
    void SetMessageText(const wxString& text, int kind);
    // The engine's latest frame, processed image, blobs and sample. The caller holds the snapshot's
    // lock for the whole call and invalidates afterwards.
    // A large frame is not kept: it stays in the snapshot, and every paint takes it from there under
    // the snapshot's lock, so the engine's next frame never finds this picture holding the one
    // before (an 8K frame and its mask are 268 MB).
    void ShowBufferedFrame(CFrameSnapshot& snapshot);
    // The image shown, the snapshot's large frame included; empty without one.
    cv::Mat ShownImage();
    void SetMaskAndBlob(const cv::Mat* mask, const tMyPoint* point);
    void ShowPointContour(const tMyPoint* point);
    // part 0 the whole image, 1..4 a quadrant (halves rounded down), 5 the drawn rectangle.
    void SetReferenceImage(cv::Mat& dst, bool grey, int part) const;
    void SetTrack(const CTestTrack* track);
    void FreeTrackArrays();
    // A sample's centre and head go to the traces.
    void AddTrackSample(const tMyPoint& sample);

    // --- Modes ---------------------------------------------------------------------------------
    void SetMode(int mode, IPictCompanion* target, bool reset);
    int GetMode() const override { return m_nMode; }
    IPictCompanion* GetTarget() const { return m_pTarget; }
    bool GetDrawnRect(CRect* out) const;
    void ClearDrawnRect() override;
    CDrawRect* GetDrawnObj() const { return m_pDrawnObj.get(); }
    CLstZones* GetZones() const;
    CAdjustArena* GetAdjustArena() const;
    bool IsArenaAdjustMode() const override;
    bool IsMainPicture() const { return m_nOwnerKind == 0; }

    // --- Scene (image coordinates) ------------------------------------------------------------
    // Draws the scene at image scale: one unit of the canvas's transform is one image pixel.
    // onScreen: the window's paint (the labels' tooltips follow it). Nothing without an image.
    void DrawScene(platform::Canvas& canvas, const CRect& rect, bool onScreen);
    // The scene at image size, 8-bit BGR; empty without an image.
    cv::Mat RenderSceneImage();
    // The centred message, in client coordinates of a client of the given size.
    void DrawMessage(platform::Canvas& canvas, const wxSize& client, bool onImage, const wxString& text,
                     int kind);
    // The behaviour marker of size s pointing at (x, y), with the current pen and brush.
    static void DrawPinMarker(platform::Canvas& canvas, int size, int x, int y);
    // Paints what the window shows into a canvas over its client area.
    void PaintClient(platform::Canvas& canvas, const wxSize& client);
    // Whether the image shown stays in the engine's snapshot (a large frame).
    bool PaintsFromSnapshot() const { return m_pLender != nullptr; }
    // The trace cache must be drawn again before the next paint.
    void DropTraceCache() { m_traceCache.release(); }

    // --- Editing -------------------------------------------------------------------------------
    void Select(CDrawObj* zone, bool add) override;
    bool IsSelected(const CDrawObj* zone) const override;
    void ClearSelection() override;
    const std::vector<CDrawObj*>& GetSelection() const { return m_selection; }
    // The selection becomes the zones held as item data by the list's selected items, in the
    // list's order; the highlighted zone is cleared.
    void SelectListItems(const wxListCtrl& list);
    bool CanModifySelection() const override;
    void UnrotateArenaPoint(CPoint& point) const;
    void RotateArenaByDrag(wxPoint point);
    void MoveSelection(int dx, int dy);
    // key: WXK_LEFT, WXK_UP, WXK_RIGHT, WXK_DOWN; false for any other key.
    bool MoveSelectionByKey(int key, bool shift);
    void DuplicateSelection(int offset);
    void DeleteSelection();
    void CancelCurrentTool();
    // hint 0 or 1 everything, 2 the objects (the selection when null), 3 those objects leave the
    // selection.
    void OnUpdate(int hint, const std::vector<CDrawObj*>* objects);

    // --- Zoom and coordinates -----------------------------------------------------------------
    double GetZoom() const;
    double GetFitZoom() const;
    // The same for a client of another size (a snapshot, a test).
    double GetFitZoomFor(const wxSize& client) const;
    // Image pixels to client pixels (centres as the canvas names them).
    platform::Affine GetImageToClient() const;
    cv::Point ClientToImage(wxPoint point) const;
    wxPoint ImageToClient(cv::Point point) const;
    void GetLogicalClientRect(CRect& out) const;
    void Zoom(bool in);
    void SetZoomStep(int index);
    void SetFitToWindow();
    void ResetZoom();
    void UpdateScrollBars();
    bool IsFitToWindow() const { return m_bFitToWindow; }
    int GetZoomStep() const { return m_nZoomStep; }
    // Scroll state of one direction (wxHORIZONTAL or wxVERTICAL).
    int GetScrollPosition(int orient) const;
    int GetScrollMaximum(int orient) const;
    void SetScrollPosition(int orient, int position);
    // The linked picture follows this one's zoom and scroll.
    void SetLinkedPict(CMyPict* linked) { m_pLinkedPict = linked; }
    void SyncFromLinked(int step, int hpos, int vpos);
    void FillZoomSubmenu(wxMenu& menu) const;
    // Runs a zoom command of the menu; false for another id.
    bool OnZoomCommand(int id);

    // --- IEnginePicture / CZonePicture ---------------------------------------------------------
    void SetShowBlobArea(bool show) override { m_bShowBlobArea = show; }
    void InvalidatePicture() override { Refresh(false); }
    int GetImageWidth() const override { return m_szImage.x; }
    int GetImageHeight() const override { return m_szImage.y; }
    double GetZoomFactor() const override { return GetZoom(); }
    double GetAdjustAngle() const override;
    void Repaint() override { Refresh(false); }

    // --- CToolPicture ---------------------------------------------------------------------------
    CZonePicture& GetZonePicture() override { return *this; }
    CZoneSelection& GetZoneSelection() override { return *this; }
    const std::vector<CDrawObj*>& GetSelectedZones() const override { return m_selection; }
    CLstZones* GetToolZones() const override { return GetZones(); }
    CDrawObj* GetDrawnZone() const override;
    CPoint ClientToToolImage(CPoint client) const override;
    void RotateArenaByDrag(CPoint client) override;
    void CaptureToolMouse() override;
    void ReleaseToolMouse() override;
    bool HasToolCapture() const override;
    void SetToolCursor(ToolCursor cursor) override;
    void SetZoneCursor(ZoneCursor cursor) override;
    void SetRubberBand(const CRect& band) override;
    void PostToParent(int wParam) override { PostToParent(wParam, 0); }

    // --- ISourcePicture: what the experiment shows of its current test or video --------------
    void ClearSourceMessage() override { SetMessageText(wxString(), 0); }
    void ClearSourceImage() override { SetImage(nullptr, -1, false); }
    void FitSourceToWindow() override { SetFitToWindow(); }
    void ShowBlankImage(int width, int height, const wxString& text, int value) override
    {
        SetBlankImage(text, value, width, height);
    }
    void SetSourceMessage(const wxString& text, int value) override { SetMessageText(text, value); }
    void ResetSourceEditing() override { SetMode(kPictDisplay, nullptr, true); }
    void SetSourceTrack(const CTestTrack* track) override { SetTrack(track); }
    void ShowSourcePoint(const tMyPoint* point) override { ShowPointContour(point); }
    void InvalidateSource() override { Refresh(false); }

    // --- Tooltip and cursor ----------------------------------------------------------------------
    // The picture's tip near a client point: a bold title (may be empty) over the description.
    void ShowTip(const wxString& title, const wxString& description, wxPoint client);
    void HideTip();
    const CMyToolTipCtrl& GetTip() const { return *m_pTooltip; }
    // The cursor the mode asks for: the default one, the point pick's, or none when the drawing
    // tools choose it (modes 1, 3, 4, 6, 7 and 8).
    const wxCursor* ModeCursor() const;
    void RestoreModeCursor();

    // The window that receives WM_APP+5; the parent unless set.
    void SetNotifyWindow(wxEvtHandler* window) { m_pNotify = window; }
    void SetLabels(IPictLabels* labels) { m_pLabels = labels; }
    // The engine whose detection follows arena edits; the host's engine when not set.
    void SetEngine(CVideoEngine* engine) { m_pEngine = engine; }
    CVideoEngine* GetEngine() const;

    // Fields, as the owners set them directly.
    CLstZones* m_pZones = nullptr;
    CAdjustArena* m_pAdjustArena = nullptr;
    IPictCompanion* m_pTarget = nullptr;
    bool m_bDetectionView = false;
    int m_nOwnerKind = 2;
    bool m_bShowBlobArea = false;
    bool m_bTracesInDrawMode = false;
    bool m_bDrawArenaOutline = false;
    tMyPoint m_curPoint;
    wxSize m_szImage{0, 0};
    CBlobArray m_blobs;
    cv::Mat m_image;
    cv::Mat m_mask;
    int m_nFrame = -1;
    cv::Point m_ptHead{-1, -1};
    int m_nDroppedFrames = 0;
    std::array<CPictTrace, 2> m_traces;
    int m_nLastTraceSample = -1;
    int m_nMode = kPictDisplay;
    bool m_bShowOverlays = true;
    wxString m_strMessage;
    int m_nMessageKind = 1;
    bool m_bLButtonDown = false;
    CDrawObj* m_pHighlightObj = nullptr;
    bool m_bHighlightFlag = false;
    bool m_bFitToWindow = true;
    int m_nZoomStep = 4;
    double m_dPrevZoom = -1.0;
    bool m_bTrackingMouse = false;
    wxPoint m_ptRotateLast;
    wxPoint m_ptRotateCenter;
    double m_dRotateRest = 0;
    wxPoint m_ptPanLast;
    // Where the right button went down; the menu's 3-pixel threshold is measured from it.
    wxPoint m_ptPanStart;
    bool m_bPanning = false;
    bool m_bContextMenuOk = true;
    wxPoint m_ptLastMouse{-1, -1};
    cv::Point m_ptContextMenu{-1, -1};
    platform::Colour m_crBackground = platform::MakeColour(100, 100, 100);
    // Owned by the window: a child of the picture.
    CMyToolTipCtrl* m_pTooltip = nullptr;
    // What the zones drew at the last window paint, and once it repeated, its layer.
    std::unique_ptr<platform::RecordingCanvas> m_zoneRecording;
    cv::Mat m_zoneLayer;
    CMyPict* m_pLinkedPict = nullptr;
    CLstArenas m_arenas;
    CLstVideoUse m_videoUses;
    int m_nUseProtocol = -1;
    int m_nUseArena = -2;

    // Called when the right button is released with the menu still allowed (the menu's owner
    // opens it); the point is in client coordinates.
    std::function<void(CMyPict&, wxPoint)> m_onContextMenu;

private:
    // While one lives, m_image and m_mask hold the snapshot's large frame and mask (the mask only
    // when the picture has none of its own), with the snapshot's lock held; let go after.
    class CBorrowedFrame
    {
    public:
        explicit CBorrowedFrame(CMyPict& picture);
        ~CBorrowedFrame();
        CBorrowedFrame(const CBorrowedFrame&) = delete;
        CBorrowedFrame& operator=(const CBorrowedFrame&) = delete;

    private:
        CMyPict& m_picture;
        CRecursiveLockGuard m_guard;
        bool m_bImage = false;
        bool m_bMask = false;
    };
    // The snapshot that holds the large frame shown, null when the picture holds its image.
    CFrameSnapshot* m_pLender = nullptr;

    struct tScroll
    {
        int pos = 0;
        int max = 0;
        int page = kScrollPage;
        bool shown = false;
    };

    // Paint.
    void OnPaint(wxPaintEvent& event);
    void DrawDetectionView(platform::Canvas& canvas, bool& oneChosen);
    void DrawBlobs(platform::Canvas& canvas, bool oneChosen);
    void DrawZoneOccupancy(platform::Canvas& canvas, CLstZones& zones, const CTestRecord* test);
    void DrawBehaviourMarkers(platform::Canvas& canvas, const CTestRecord& test);
    void DrawWholeTraces(platform::Canvas& canvas, const tDisplayOptions& options, bool analysing);
    void DrawTempTrace(platform::Canvas& canvas, const CPictTrace& trace, const tStyle& style);
    void DrawCentreMarker(platform::Canvas& canvas, cv::Point centre, const tStyle& style);
    // Tints the scene with the colour where the 8-bit layer is not zero.
    // The zones' drawing on the window, from a layer while they draw the same as before.
    void DrawZonesThroughLayer(platform::GcCanvas& window,
                               const std::function<void(platform::Canvas&)>& draw);
    // The client's background where the image does not cover it.
    void FillAroundImage(platform::Canvas& canvas, const wxSize& client, const platform::Affine& toClient);
    void TintLayer(platform::Canvas& canvas, const cv::Mat& layer, platform::Colour colour, int alpha,
                   int left = 0, int top = 0);
    // Icons of the messages: 1 information, 2 warning, 3 error, 4 source missing; 48 x 48.
    static void DrawMessageIcon(platform::Canvas& canvas, int kind, int centreX, int top);
    bool TraceCacheKeyChanged(const tDisplayOptions& options) const;

    // Zoom.
    void ApplyScroll(int orient, int position, bool passOn);
    void NotifyZoom();
    int ClampScroll(const tScroll& s, int position) const;
    void ShowScrollState(int orient);
    void OnScroll(wxScrollWinEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    bool PanTo(wxPoint point);
    void OnSize(wxSizeEvent& event);

    // Editing.
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMenuCommand(wxCommandEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Image point of a client point, turned back about the arena centre.
    CPoint ToUnrotatedImage(wxPoint point) const;
    // Mode 4: select tool on the rectangle's 5-pixel band, the rectangle tool elsewhere.
    void ChooseDrawRectShape(CPoint image);
    // After an arena or movable-zone move: the zones follow the adjustment.
    void FollowArenaEdit(bool drag);
    // One re-detection of the frame shown after an edit.
    void RedetectAfterEdit();
    void PostToParent(int wParam, int lParam, bool send = false);
    void DrawRubberBand(platform::Canvas& canvas);
    static unsigned KeyFlags(const wxMouseState& state);

    std::unique_ptr<CDrawRect> m_pDrawnObj;
    CRect m_rcRubberBand;
    std::vector<CDrawObj*> m_selection;
    IPictLabels* m_pLabels = nullptr;
    wxEvtHandler* m_pNotify = nullptr;
    CVideoEngine* m_pEngine = nullptr;
    tScroll m_scroll[2];
    bool m_bScrollBars = true;
    // The trace cache: both traces drawn on a transparent BGRA layer of image size, extended as
    // points come, and its key.
    cv::Mat m_traceCache;
    struct tTraceKey
    {
        wxSize size;
        tStyle centre;
        tStyle head;
        int showCentre = 0;
        int showHead = 0;
        // What the layer holds of each trace: its point count and last point.
        int counts[2] = {0, 0};
        cv::Point last[2] = {{-1, -1}, {-1, -1}};
    } m_traceKey;
};

// The fourteen steps as "%d %%", item data 0; the owner adds the fit entry before them.
void FillZoomCombo(wxItemContainer& combo);
