#include "video/ui/MyPict.h"

#include "platform/ui/ImageConvert.h"

#include <wx/dcbuffer.h>

#include <algorithm>

namespace
{
constexpr double kMaxZoom = 800.0;
} // namespace

CMyPict::CMyPict(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE)
{
    // The paint covers the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMyPict::OnPaint, this);
}

void CMyPict::ShowBufferedFrame(CFrameSnapshot& snapshot)
{
    m_nDroppedFrames = snapshot.m_nDropped;
    m_nFrame = snapshot.m_nFrame;
    const cv::Mat& source = snapshot.m_source;
    if (source.empty() || source.data == nullptr)
    {
        m_image.release();
        m_mask.release();
        m_szImage = wxSize(0, 0);
        m_ptHead = cv::Point(-1, -1);
        m_curPoint = tMyPoint();
        m_shown = wxImage();
        return;
    }
    if (!snapshot.GetTrackPoint(m_nFrame, m_curPoint))
        m_curPoint = tMyPoint();
    m_strMessage.clear();
    source.copyTo(m_image);
    snapshot.m_processed.copyTo(m_mask);
    m_szImage = wxSize(m_image.cols, m_image.rows);
    m_blobs = snapshot.m_blobs;
    m_ptHead = snapshot.m_ptHead;
    m_shown = platform::MatToImage(m_image);
}

double CMyPict::GetFitZoom(const wxSize& client) const
{
    if (m_szImage.x <= 0 || m_szImage.y <= 0)
        return -1.0;
    const double z =
        std::min(static_cast<double>(client.x) / m_szImage.x, static_cast<double>(client.y) / m_szImage.y);
    return std::min(z, kMaxZoom);
}

void CMyPict::DrawPicture(wxDC& dc, const wxSize& client) const
{
    dc.SetBackground(wxBrush(m_crBackground));
    dc.Clear();
    const double z = GetFitZoom(client);
    if (z <= 0 || !m_shown.IsOk())
        return;
    const int w = static_cast<int>(m_szImage.x * z);
    const int h = static_cast<int>(m_szImage.y * z);
    if (w < 1 || h < 1)
        return;
    const int x = std::max(0, (client.x - w) / 2);
    const int y = std::max(0, (client.y - h) / 2);
    dc.DrawBitmap(wxBitmap(m_shown.Scale(w, h, wxIMAGE_QUALITY_NEAREST)), x, y);
}

void CMyPict::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawPicture(dc, GetClientSize());
}
