/*
 * Measures a blob by counting pixels in its mask, and thins contours to fewer points. The width
 * profile slides a widened rectangle along the blob's long axis and asks a table of running row
 * sums how many set pixels it leaves uncovered; differences between successive answers give the
 * slices. A table must be built before it is asked, and it reads the mask again while answering,
 * so the mask has to stay alive and unchanged until then. The contour simplifier likewise refers
 * to the contour given to it instead of copying it. Most buffers are members reused from call to
 * call, so calls on one object must not overlap.
 */
#include "detect/BlobMeasures.h"

#include "detect/Segmentation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// The returned view does not own its memory and still holds the last user's pixels, so it has to
// be filled before it is read. Only the pixel count matters for reuse: a store made for 100 x 50
// also serves 50 x 100. At least one byte is allocated, which keeps the pointer valid for an empty
// size.
cv::Mat ScratchImage(cv::Mat& store, cv::Size size)
{
    const size_t need =
        static_cast<size_t>(std::max(size.width, 0)) * static_cast<size_t>(std::max(size.height, 0));
    if (store.empty() || store.total() < need)
        store.create(1, static_cast<int>(std::max<size_t>(need, 1)), CV_8UC1);
    return cv::Mat(size, CV_8UC1, store.data);
}

// The vector u spans the whole long side and is not a unit vector, so f * u moves a point by the
// share f of the length. With equal sides the width side is taken, the same choice GetMaskEndQuad
// makes when it widens the other one.
tLongAxis GetLongAxis(const cv::RotatedRect& rect)
{
    tLongAxis axis;
    rect.points(axis.corners);
    const cv::Point2f* p = axis.corners;
    const float d01 = static_cast<float>(cv::norm(p[1] - p[0]));
    const float d12 = static_cast<float>(cv::norm(p[2] - p[1]));
    axis.u = d01 <= d12 ? p[2] - p[1] : p[1] - p[0];
    axis.length = std::max(d01, d12);
    return axis;
}

// The contour is changed in the last step alone, so each early return leaves it as it came.
// Callers rely on points only being removed: an unchanged length means an uncut contour.
void CBlobMeasures::ErodeBlobCore(std::vector<cv::Point>& contour, double scale)
{
    if (contour.empty())
        return;
    const cv::Rect box = cv::boundingRect(contour);
    m_shape.create(box.height, box.width, CV_8UC1);
    m_shape.setTo(cv::Scalar(0));
    m_contours.resize(1);
    m_contours[0] = contour;
    // The image is exactly the blob's box, so no empty row or column can pull the minima below
    // down to 0.
    cv::drawContours(m_shape, m_contours, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                     -box.tl());

    // Thinnest and widest sections, across rows and across columns.
    m_counts.assign(static_cast<size_t>(box.width), 0);
    int rowMin = INT_MAX, rowMax = 0;
    for (int y = 0; y < m_shape.rows; ++y)
    {
        const uchar* row = m_shape.ptr<uchar>(y);
        int count = 0;
        for (int x = 0; x < m_shape.cols; ++x)
            if (row[x] != 0)
            {
                ++count;
                ++m_counts[static_cast<size_t>(x)];
            }
        rowMin = std::min(rowMin, count);
        rowMax = std::max(rowMax, count);
    }
    const auto [colMin, colMax] = std::minmax_element(m_counts.begin(), m_counts.end());
    const int thin = std::min(rowMin, *colMin);
    const int wide = std::min(rowMax, *colMax);
    // Taking the smaller of the two maxima keeps the length of a long blob from passing for its
    // width. With a widest section of 41, a thinnest of 9 stops here (45 >= 41), while 8 goes on
    // to the opening (40 < 41).
    if (thin * 5 >= wide)
        return;

    // The kernel is rebuilt when the scale changes; a scale that gave none is tried again at the
    // next call.
    if (!m_bKernel || m_dKernelScale != scale)
    {
        m_bKernel = MakeMorphologyKernel(scale, m_kernel);
        m_dKernelScale = scale;
        m_bBitKernel = m_bKernel && m_bits.SetKernel(m_kernel);
    }
    if (!m_bKernel)
        return;
    if (m_bBitKernel && m_bits.IsQuickerFor(m_shape.cols))
        m_bits.Open(m_shape, m_opened);
    else
    {
        // The default border value counts as set for the erosion and as unset for the dilation.
        // The blob touches all four sides of this image, so a border of plain zeros would eat into
        // it from there.
        cv::erode(m_shape, m_opened, m_kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
        cv::dilate(m_opened, m_opened, m_kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    }
    cv::findContours(m_opened, m_contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (m_contours.size() != 1)
        return;
    // The opened image has its origin at the box's corner; adding that corner brings the core back
    // to the contour's coordinates.
    const cv::Rect core = cv::boundingRect(m_contours[0]) + box.tl();
    if (cv::contourArea(m_contours[0]) < static_cast<double>(0.05f) * cv::contourArea(contour))
        return;
    // The test is against the core's box, so points of the thin part that lie within it stay. The
    // upper limits are one past the core's last pixel: a core at x = 10 with width 20 covers
    // columns 10 to 29, a point at 30 stays and one at 31 goes.
    std::erase_if(
        contour, [&](const cv::Point& p)
        { return p.x < core.x || p.y < core.y || p.x > core.x + core.width || p.y > core.y + core.height; });
}

void GetMaskEndQuad(cv::RotatedRect rect, double f, bool farEnd, cv::Point corners[4])
{
    // The axis must be taken before the widening, which can change which side is longer: 10 x 15
    // becomes 20 x 15.
    const tLongAxis axis = GetLongAxis(rect);
    // Twice as wide: the moved rectangle reaches well past the blob's sides.
    if (rect.size.width < rect.size.height)
        rect.size.width *= 2;
    else
        rect.size.height *= 2;
    const float step = static_cast<float>(f);
    // With a length of 100 and f = 0.25, the moved rectangle covers 25 to 125 along the axis and
    // leaves 0 to 25 free. With farEnd it covers -25 to 75 and leaves 75 to 100.
    rect.center += (farEnd ? -step : step) * axis.u;
    cv::Point2f moved[4];
    rect.points(moved);
    for (int i = 0; i < 4; ++i)
        corners[i] = cv::Point(cvRound(moved[i].x), cvRound(moved[i].y));
}

void CBlobMeasures::KeepMaskEnd(const cv::Mat& source, cv::RotatedRect rect, double f, bool farEnd,
                                cv::Mat& destination)
{
    cv::Point corners[4];
    GetMaskEndQuad(rect, f, farEnd, corners);
    source.copyTo(destination);
    cv::fillConvexPoly(destination, corners, 4, cv::Scalar(0), cv::LINE_8);
}

void CBlobMeasures::ComputeWidthProfile(const cv::Mat& mask, const cv::RotatedRect& rect, float* out, int n)
{
    m_maskTable.Build(mask);
    ComputeWidthProfile(m_maskTable, rect, out, n);
}

// Each quadrilateral starts one slice further along than the one before, so the counts left
// outside it are cumulative from the start end. The same quadrilaterals are laid over a filled
// image of the rectangle itself, which gives the pixel area of each slice on the same grid. With n
// <= 0, out is not touched.
void CBlobMeasures::ComputeWidthProfile(CMaskTable& mask, const cv::RotatedRect& rect, float* out, int n)
{
    if (n <= 0)
        return;
    const cv::Rect bounds = rect.boundingRect();
    cv::Mat image = ScratchImage(m_reference, bounds.size());
    image.setTo(cv::Scalar(0));
    cv::Point2f p[4];
    rect.points(p);
    cv::Point corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = cv::Point(static_cast<int>(p[i].x - bounds.x), static_cast<int>(p[i].y - bounds.y));
    cv::fillConvexPoly(image, corners, 4, cv::Scalar(255), cv::LINE_8);
    m_referenceTable.Build(image);
    cv::RotatedRect reference = rect;
    // Moved by the same whole pixels as the corners above, so the quadrilaterals fall on the
    // reference image as they do on the mask.
    reference.center -= cv::Point2f(static_cast<float>(bounds.x), static_cast<float>(bounds.y));

    m_maskCounts.resize(static_cast<size_t>(n));
    m_rectCounts.resize(static_cast<size_t>(n));
    cv::Point quad[4];
    for (int i = 0; i < n; ++i)
    {
        const double f = static_cast<double>(i + 1) / n;
        GetMaskEndQuad(rect, f, false, quad);
        m_maskCounts[static_cast<size_t>(i)] = static_cast<int>(mask.Outside(quad).count);
        GetMaskEndQuad(reference, f, false, quad);
        m_rectCounts[static_cast<size_t>(i)] = static_cast<int>(m_referenceTable.Outside(quad).count);
    }
    // Cumulative counts of 12, 30 and 45 in the mask against 20, 40 and 60 in the reference give
    // slices of 12/20, 18/20 and 15/20, so 0.6, 0.9 and 0.75. A slice without reference pixels, as
    // happens when n exceeds the length in pixels, gives 0.
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        const int a = m_maskCounts[k] - (i > 0 ? m_maskCounts[k - 1] : 0);
        const int b = m_rectCounts[k] - (i > 0 ? m_rectCounts[k - 1] : 0);
        out[i] = b == 0 ? 0.0f : static_cast<float>(a) / static_cast<float>(b);
    }
}

namespace
{

// The rows cv::fillConvexPoly fills for a convex polygon with integer corners and 8-connected edges:
// each edge is walked in 16.16 fixed point from the top corner down, and a row runs from the left
// edge to the right one, each rounded. The outline is drawn besides (see CMaskTable::Outside).
// left and right receive the inclusive span of each row in [0, rows), left > right where none.
void FillSpans(const cv::Point* v, int npts, cv::Size size, int* left, int* right)
{
    constexpr int kShift = 16;
    // In 64 bits because a coordinate above 32767 shifted by 16 no longer fits in 32.
    constexpr std::int64_t kOne = std::int64_t(1) << kShift;
    struct tEdge
    {
        int idx;
        int di;
        std::int64_t x;
        std::int64_t dx;
        int ye;
    } edge[2];
    int top = 0;
    int ymin = v[0].y, ymax = v[0].y, xmin = v[0].x, xmax = v[0].x;
    for (int i = 0; i < npts; ++i)
    {
        if (v[i].y < ymin)
        {
            ymin = v[i].y;
            top = i;
        }
        ymax = std::max(ymax, v[i].y);
        xmax = std::max(xmax, v[i].x);
        xmin = std::min(xmin, v[i].x);
    }
    // Returns without writing a span, so the caller must have set all rows to empty ones
    // beforehand.
    if (npts < 3 || xmax < 0 || ymax < 0 || xmin >= size.width || ymin >= size.height)
        return;
    ymax = std::min(ymax, size.height - 1);
    // Both chains leave the top corner, one forwards through the corners and one backwards (npts -
    // 1 is a step of -1 modulo npts). Setting ye to ymin makes both load their first edge on the
    // first row.
    edge[0] = {top, 1, -kOne, 0, ymin};
    edge[1] = {top, npts - 1, -kOne, 0, ymin};
    int edges = npts;
    int y = ymin;
    do
    {
        for (tEdge& e : edge)
        {
            if (y < e.ye)
                continue;
            int from = e.idx;
            int to = from + e.di;
            if (to >= npts)
                to -= npts;
            while (edges-- > 0)
            {
                const int ty = v[to].y;
                // Edges that do not go below the current row, horizontal ones among them, are
                // passed over; their pixels come from the outline.
                if (ty > y)
                {
                    const std::int64_t xs = std::int64_t(v[from].x) << kShift;
                    const std::int64_t xe = std::int64_t(v[to].x) << kShift;
                    e.ye = ty;
                    // Adding half the divisor rounds a positive slope to the nearest step: 2
                    // columns over 3 rows give (262144 + 3) / 6 = 43691, where plain division of
                    // 131072 by 3 gives 43690.
                    e.dx = ((xe - xs) * 2 + (ty - y)) / (2 * (ty - y));
                    e.x = xs;
                    e.idx = to;
                    break;
                }
                from = to;
                to += e.di;
                if (to >= npts)
                    to -= npts;
            }
        }
        // The count is shared by both chains and falls below 0 only when a chain needed another
        // edge and none was left, which ends the polygon.
        if (edges < 0)
            break;
        if (y >= 0)
        {
            const bool swapped = edge[0].x > edge[1].x;
            int x1 = static_cast<int>((edge[swapped ? 1 : 0].x + (kOne >> 1)) >> kShift);
            int x2 = static_cast<int>((edge[swapped ? 0 : 1].x + (kOne >> 1)) >> kShift);
            if (x2 >= 0 && x1 < size.width)
            {
                left[y] = std::max(x1, 0);
                right[y] = std::min(x2, size.width - 1);
            }
        }
        // Rows above the image are passed in one step up to the first row or corner that matters:
        // the same sums as row by row.
        int step = 1;
        // From y = -10 with edges ending at -4 and 7, the step is 6. The walk lands on row -4,
        // where the first edge has to be replaced, and never jumps past row 0.
        if (y < 0)
            step = std::max(1, std::min({0, edge[0].ye, edge[1].ye}) - y);
        edge[0].x += edge[0].dx * step;
        edge[1].x += edge[1].dx * step;
        y += step - 1;
    } while (++y <= ymax);
}

} // namespace

// Entry x of a row holds the sums over the columns before x, so columns l to r inclusive give
// entry r + 1 minus entry l without a special case at column 0. The mask's header is kept, not a
// copy of its pixels, and Outside reads them again.
void CMaskTable::Build(const cv::Mat& mask)
{
    m_mask = mask;
    m_nCols = mask.cols;
    m_nRows = mask.rows;
    const size_t stride = static_cast<size_t>(m_nCols) + 1;
    m_counts.resize(stride * static_cast<size_t>(m_nRows));
    m_sums.resize(stride * static_cast<size_t>(m_nRows));
    m_total = tMaskStats();
    int left = m_nCols, right = -1, top = m_nRows, bottom = -1;
    for (int y = 0; y < m_nRows; ++y)
    {
        const uchar* row = mask.ptr<uchar>(y);
        std::int32_t* counts = &m_counts[stride * static_cast<size_t>(y)];
        std::int32_t* sums = &m_sums[stride * static_cast<size_t>(y)];
        // The sums restart on each row, which keeps the sum of x within 32 bits up to 65536
        // columns; the totals over all rows are 64-bit.
        std::int32_t c = 0, s = 0;
        counts[0] = sums[0] = 0;
        for (int x = 0; x < m_nCols; ++x)
        {
            if (row[x] != 0)
            {
                ++c;
                s += x;
            }
            counts[x + 1] = c;
            sums[x + 1] = s;
        }
        if (c > 0)
        {
            // The first set pixel is where the count reaches 1, the last where it reaches c.
            const std::int32_t* begin = counts;
            const std::int32_t* end = counts + m_nCols + 1;
            // The counts never decrease, so a binary search works. A row 0, 255, 255, 0 has the
            // counts 0, 0, 1, 2, 2: the value 1 is first met at index 2 and 2 at index 3, so the
            // set pixels run from column 1 to column 2.
            left = std::min(left, static_cast<int>(std::lower_bound(begin, end, 1) - begin) - 1);
            right = std::max(right, static_cast<int>(std::lower_bound(begin, end, c) - begin) - 1);
            top = std::min(top, y);
            bottom = y;
        }
        m_total.count += c;
        m_total.sumX += s;
        m_total.sumY += static_cast<std::int64_t>(c) * y;
    }
    m_set = bottom < 0 ? cv::Rect() : cv::Rect(left, top, right - left + 1, bottom - top + 1);
    // Between calls of Outside, every row holds the empty span 0 to -1; FillSpans leaves rows it
    // does not reach as they are.
    m_left.assign(static_cast<size_t>(m_nRows), 0);
    m_right.assign(static_cast<size_t>(m_nRows), -1);
}

// Counts what the quadrilateral covers, first by row spans and then by outline pixels beyond them,
// and subtracts it from the total. The work depends on the quadrilateral's rows and outline, not
// on its area.
tMaskStats CMaskTable::Outside(const cv::Point* quad)
{
    tMaskStats inside;
    if (m_nRows == 0 || m_nCols == 0 || m_set.empty())
        return m_total;
    int low = m_nRows, high = -1;
    for (int i = 0; i < 4; ++i)
    {
        low = std::min(low, quad[i].y);
        high = std::max(high, quad[i].y);
    }
    low = std::max(low, 0);
    high = std::min(high, m_nRows - 1);
    FillSpans(quad, 4, cv::Size(m_nCols, m_nRows), m_left.data(), m_right.data());
    const size_t stride = static_cast<size_t>(m_nCols) + 1;
    // Rows without a set pixel add nothing.
    for (int y = std::max(low, m_set.y); y <= std::min(high, m_set.y + m_set.height - 1); ++y)
    {
        const int l = m_left[static_cast<size_t>(y)], r = m_right[static_cast<size_t>(y)];
        if (l > r)
            continue;
        const size_t at = stride * static_cast<size_t>(y);
        const std::int32_t c =
            m_counts[at + static_cast<size_t>(r) + 1] - m_counts[at + static_cast<size_t>(l)];
        inside.count += c;
        inside.sumX += m_sums[at + static_cast<size_t>(r) + 1] - m_sums[at + static_cast<size_t>(l)];
        inside.sumY += static_cast<std::int64_t>(c) * y;
    }
    // The fill draws the outline too, and its pixels may stand a step outside the rows' spans.
    m_outline.clear();
    for (int e = 0; e < 4; ++e)
    {
        const cv::Point a = quad[e], b = quad[(e + 1) % 4];
        // The line's pixels lie within its ends' box, clipped or not: an edge whose box misses the
        // set pixels has none of them.
        if (std::max(a.x, b.x) < m_set.x || std::min(a.x, b.x) >= m_set.x + m_set.width ||
            std::max(a.y, b.y) < m_set.y || std::min(a.y, b.y) >= m_set.y + m_set.height)
            continue;
        // The iterator of the image's size walks the same pixels as the fill's, by position.
        cv::LineIterator it(cv::Size(m_nCols, m_nRows), a, b, 8, true);
        // The iterator is clipped to the image, so each position is a valid index into the spans
        // and the mask. Pixels within a span were already counted above.
        for (int k = 0; k < it.count; ++k, ++it)
        {
            const cv::Point p = it.pos();
            const size_t y = static_cast<size_t>(p.y);
            if ((p.x >= m_left[y] && p.x <= m_right[y]) || m_mask.ptr<uchar>(p.y)[p.x] == 0)
                continue;
            // Neighbouring edges share corners and may overlap, so pixels are gathered as single
            // numbers and duplicates removed before counting. In a mask 640 wide, (5, 2) becomes
            // 1285, and 1285 % 640 = 5 and 1285 / 640 = 2 give it back.
            m_outline.push_back(static_cast<std::int64_t>(p.y) * m_nCols + p.x);
        }
    }
    std::sort(m_outline.begin(), m_outline.end());
    m_outline.erase(std::unique(m_outline.begin(), m_outline.end()), m_outline.end());
    for (const std::int64_t at : m_outline)
    {
        ++inside.count;
        inside.sumX += at % m_nCols;
        inside.sumY += at / m_nCols;
    }
    // Restores the empty spans for the next call; FillSpans wrote no row outside low to high.
    for (int y = low; y <= high; ++y)
    {
        m_left[static_cast<size_t>(y)] = 0;
        m_right[static_cast<size_t>(y)] = -1;
    }
    return {m_total.count - inside.count, m_total.sumX - inside.sumX, m_total.sumY - inside.sumY};
}

bool CBlobMeasures::GetMaskCentroid(const cv::Mat& mask, cv::Point& centre)
{
    double sumX = 0, sumY = 0;
    std::int64_t count = 0;
    for (int y = 0; y < mask.rows; ++y)
    {
        const uchar* row = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            if (row[x] != 0)
            {
                sumX += x;
                sumY += y;
                ++count;
            }
    }
    if (count == 0)
    {
        centre = cv::Point(-1, -1);
        return false;
    }
    // Adding 0.5 before the cut rounds to nearest, as coordinates are not negative: a mean of 3.5
    // gives 4.
    centre = cv::Point(static_cast<int>(sumX / count + 0.5), static_cast<int>(sumY / count + 0.5));
    return true;
}

// Keeps a pointer to the contour, which must outlive the Simplify calls that follow and not change
// between them. Any change needs a new Set, which also drops the stored splits.
void COutlineSimplifier::Set(const std::vector<cv::Point>& contour)
{
    m_pContour = &contour;
    m_slices.clear();
    m_bDegenerate = false;
    m_nFirst = m_nFar = 0;
    m_dFar2 = 0;
    const int count = static_cast<int>(contour.size());
    if (count == 0)
        return;
    // Two far points of the contour, from a start moved on to the farthest point three times.
    int far = 0;
    // For the corners (0,0), (10,0), (10,5), (0,5) the start goes from index 0 to 2 and back to 0,
    // with 2 as its farthest point. The offset far counts from the current start, hence the
    // modulo.
    for (int i = 0; i < 3; ++i)
    {
        m_dFar2 = 0;
        m_nFirst = (m_nFirst + far) % count;
        const cv::Point start = contour[static_cast<size_t>(m_nFirst)];
        for (int j = 1; j < count; ++j)
        {
            const cv::Point pt = contour[static_cast<size_t>((m_nFirst + j) % count)];
            const double dx = pt.x - start.x, dy = pt.y - start.y;
            const double dist = dx * dx + dy * dy;
            if (dist > m_dFar2)
            {
                m_dFar2 = dist;
                far = j;
            }
        }
    }
    m_nFar = (far + m_nFirst) % count;
    AddSlice(m_nFirst, m_nFar);
    AddSlice(m_nFar, m_nFirst);
}

int COutlineSimplifier::AddSlice(int start, int end)
{
    const std::vector<cv::Point>& contour = *m_pContour;
    const int count = static_cast<int>(contour.size());
    tSlice slice;
    slice.m_nStart = start;
    slice.m_nEnd = end;
    int pos = start + 1 < count ? start + 1 : 0;
    slice.m_bInner = pos != end;
    if (slice.m_bInner)
    {
        const cv::Point a = contour[static_cast<size_t>(start)], b = contour[static_cast<size_t>(end)];
        const double dx = b.x - a.x, dy = b.y - a.y;
        // Without a base line there is no distance to it, so the flag hands the whole contour to
        // OpenCV until the next Set.
        if (dx == 0 && dy == 0)
            m_bDegenerate = true;
        slice.m_dLength2 = dx * dx + dy * dy;
        while (pos != end)
        {
            const cv::Point pt = contour[static_cast<size_t>(pos)];
            // This is the distance to the line times the line's length, which saves a root and a
            // division. For ends (0,0) and (10,0) and the point (4,3) it is 30 with a squared
            // length of 100, so Simplify splits when 900 > eps * eps * 100, that is below eps = 3.
            const double dist = std::fabs((pt.y - a.y) * dx - (pt.x - a.x) * dy);
            if (dist > slice.m_dMaxDist)
            {
                slice.m_dMaxDist = dist;
                slice.m_nSplit = pos;
            }
            if (++pos >= count)
                pos = 0;
        }
    }
    m_slices.push_back(slice);
    return static_cast<int>(m_slices.size()) - 1;
}

void COutlineSimplifier::Simplify(double eps, std::vector<cv::Point>& out)
{
    out.clear();
    if (m_pContour == nullptr || m_pContour->empty())
        return;
    const std::vector<cv::Point>& contour = *m_pContour;
    const double e2 = eps * eps;
    m_points.clear();
    if (m_dFar2 <= e2)
        m_points.push_back(contour[static_cast<size_t>(m_nFirst)]);
    else
    {
        // The slices in the order OpenCV's stack takes them: each first half before its second.
        m_stack.assign({1, 0});
        while (!m_stack.empty() && !m_bDegenerate)
        {
            const int at = m_stack.back();
            m_stack.pop_back();
            const tSlice& slice = m_slices[static_cast<size_t>(at)];
            if (!slice.m_bInner || slice.m_dMaxDist * slice.m_dMaxDist <= e2 * slice.m_dLength2)
            {
                // A finished slice gives its start point alone; its end is the start of the next
                // slice, so no point appears twice around the closed contour.
                m_points.push_back(contour[static_cast<size_t>(slice.m_nStart)]);
                continue;
            }
            if (slice.m_nLeft < 0)
            {
                // Copied first because AddSlice appends to m_slices, which may move its memory and
                // leave the reference slice dangling. For the same reason the results are stored
                // by index.
                const int start = slice.m_nStart, split = slice.m_nSplit, end = slice.m_nEnd;
                const int left = AddSlice(start, split);
                const int right = AddSlice(split, end);
                m_slices[static_cast<size_t>(at)].m_nLeft = left;
                m_slices[static_cast<size_t>(at)].m_nRight = right;
            }
            m_stack.push_back(m_slices[static_cast<size_t>(at)].m_nRight);
            m_stack.push_back(m_slices[static_cast<size_t>(at)].m_nLeft);
        }
    }
    // The flag may have been raised by a split in the loop above, so the points gathered so far
    // are dropped.
    if (m_bDegenerate)
    {
        cv::approxPolyDP(contour, out, eps, true);
        return;
    }

    // Points left on almost straight runs go, as OpenCV's last step drops them.
    std::vector<cv::Point>& p = m_points;
    const int count = static_cast<int>(p.size());
    int kept = count;
    int pos = count - 1;
    cv::Point start = p[static_cast<size_t>(pos)];
    if (++pos >= count)
        pos = 0;
    int wpos = pos;
    cv::Point pt = p[static_cast<size_t>(pos)];
    if (++pos >= count)
        pos = 0;
    // Works in place around the ring, starting with the last point as start and the first as the
    // one under test. The write position never overtakes the read position, and at least two
    // points are kept.
    for (int i = 0; i < count && kept > 2; ++i)
    {
        const cv::Point end = p[static_cast<size_t>(pos)];
        if (++pos >= count)
            pos = 0;
        const double dx = end.x - start.x, dy = end.y - start.y;
        const double dist = std::fabs((pt.x - start.x) * dy - (pt.y - start.y) * dx);
        const double inner = (pt.x - start.x) * (end.x - pt.x) + (pt.y - start.y) * (end.y - pt.y);
        // A point goes when it is within eps / sqrt(2) of the line between its neighbours, about
        // 2.83 pixels for eps = 4, and does not turn back on itself. Exactly horizontal or
        // vertical lines are exempt.
        if (dist * dist <= 0.5 * e2 * (dx * dx + dy * dy) && dx != 0 && dy != 0 && inner >= 0)
        {
            --kept;
            p[static_cast<size_t>(wpos)] = start = end;
            if (++wpos >= count)
                wpos = 0;
            // Dropping a point also accepts the one after it as the new start, so two points are
            // used up and i advances once more.
            pt = p[static_cast<size_t>(pos)];
            if (++pos >= count)
                pos = 0;
            ++i;
            continue;
        }
        p[static_cast<size_t>(wpos)] = start = pt;
        if (++wpos >= count)
            wpos = 0;
        pt = end;
    }
    out.assign(p.begin(), p.begin() + kept);
}
