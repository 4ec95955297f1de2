/*
 * Turns a test's result row into a cached byte blob and back, and builds the column titles, cell
 * texts and group averages of a results model. SerializeResultValue writes a magic number and then
 * the type; ParseResultValue expects the bytes after the magic, so its offsets are four lower.
 * BuildResultColumnList moves a row into the model and adds the columns that earlier rows did not
 * need. Group rows take their width from those columns, so test rows come first, followed by
 * AddGroupResultRow, CResultTest::AddValues per test and one FinishGroupResultRow call.
 */
#include "results/ResultValues.h"

#include "core/AppCore.h"
#include "core/DisplayUnits.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <opencv2/imgcodecs.hpp>

#include <cstring>
#include <limits>

namespace
{

constexpr int kTextZoneIn = IDS_ZONE_IN_FMT;
constexpr int kTextZoneOut = IDS_ZONE_OUT_FMT;
constexpr int kTextWholeTest = IDS_WHOLE_TEST;
constexpr int kTextBetweenEvents = IDS_BETWEEN_EVENTS;

// The type number is stored in the blob and picks the layout on reading, so renumbering a type
// would make rows already cached unreadable or misread.
constexpr int kTypeZoneSequence = 13;
constexpr int kTypeSpeedRanges = 1;
constexpr int kTypeHeatmap = 26;
constexpr int kTypeTrack = 27;
constexpr int kTypeHeadTrack = 28;
constexpr int kFirstBehaviorType = 20;
constexpr int kLastBehaviorType = 25;

// Larger sides are no picture of ours: a blob that claims one is damaged.
constexpr std::int64_t kMaxImageSide = 1 << 15;

bool IsBehaviorType(int type)
{
    return type >= kFirstBehaviorType && type <= kLastBehaviorType;
}

// Relies on the three picture types being neighbours, 26 to 28.
bool IsImageType(int type)
{
    return type >= kTypeHeatmap && type <= kTypeHeadTrack;
}

// Writes the lowest byte first whatever the machine's own order, as GetInt expects: 10001 is
// 0x2711 and becomes 11 27 00 00.
void PutInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

// The caller checked that four bytes are there.
std::int32_t GetInt(std::span<const std::uint8_t> bytes, size_t offset)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = u << 8 | bytes[offset + static_cast<size_t>(i)];
    return static_cast<std::int32_t>(u);
}

// PNG stores integers highest byte first, the reverse of this cache's own, so GetInt cannot read
// them. The result stays unsigned, so a size with the top bit set arrives as a large number and
// not a negative one.
std::uint32_t GetBigEndian(std::span<const std::uint8_t> bytes, size_t offset)
{
    std::uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i)
        u = u << 8 | bytes[offset + i];
    return u;
}

// The size a PNG's header claims, read before anything is decoded; false unless the PNG also
// ends where it should, since a cut one may still decode.
bool ReadPngSize(std::span<const std::uint8_t> png, std::int64_t& width, std::int64_t& height)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // 24 bytes cover the signature (8), the first chunk's length and name (4 + 4) and both sizes
    // (4 + 4); the closing chunk takes 12. The length test comes first because the comparisons
    // read at fixed offsets from both ends.
    if (png.size() < 24 + 12 || std::memcmp(png.data(), kSignature, 8) != 0 ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0 ||
        std::memcmp(png.data() + png.size() - 12, kEnd, 12) != 0)
        return false;
    width = GetBigEndian(png, 16);
    height = GetBigEndian(png, 20);
    return true;
}

// Reduces a pixel to the two bits a track picture stores. ParseResultValue turns code 1 back into
// 100, so a pixel of 40 or 200 returns as 100, while 0 and 255 are kept.
std::uint8_t PackCode(std::uint8_t pixel)
{
    return pixel == 0 ? 0 : pixel == 255 ? 3 : 1;
}

wxString SegmentEndText(int unit, int value)
{
    const CAppSettings& settings = AppCore().m_Settings;
    CAppSettings::UnitText which = CAppSettings::TXT_DURATION_S;
    if (unit == 0)
        which = CAppSettings::TXT_HOURS;
    else if (unit == 1)
        which = CAppSettings::TXT_MINUTES;
    return FormatChecked(settings.GetUnitText(which), BuiltinLangString(CAppSettings::kUnitTextIds[which]),
                         value);
}

// Empty for a unit outside hours, minutes and seconds.
wxString SegmentTitle(const CResultProperties& definition, int index)
{
    if (definition.m_SegmentUnit < 0 || definition.m_SegmentUnit > 2)
        return wxString();
    // Segments count from 0: with a length of 5, index 2 starts at 10 and ends at 15. Only the end
    // bound goes through the unit's text.
    const int length = definition.m_SegmentLength;
    return wxString::Format("%d - %s", length * index,
                            SegmentEndText(definition.m_SegmentUnit, length * (index + 1)));
}

wxString PeriodTitle(const CResultProperties& definition, const tPeriod& period)
{
    if (!period.m_Name.empty())
        return period.m_Name;
    return wxString::Format("%s - %s", FormatPeriodBound(definition.m_Periods, period.m_StartSeconds),
                            FormatPeriodBound(definition.m_Periods, period.m_EndSeconds));
}

// The titles of the periods of the columns, up to count periods for time segments.
std::vector<wxString> PeriodTitles(const CResultProperties& definition, int segments)
{
    std::vector<wxString> titles;
    // An unrecognised mode falls to the listed periods. Callers that compare the bare optional
    // with WholeTest get false for it, so both treat it alike.
    switch (PeriodModeOf(definition.m_PeriodMode).value_or(PeriodMode::ListedPeriods))
    {
    case PeriodMode::WholeTest:
        // One empty title keeps the callers' loops over periods running once.
        titles.push_back(wxString());
        break;
    case PeriodMode::BetweenEvents:
        titles.push_back(LangString(kTextBetweenEvents));
        break;
    case PeriodMode::TimeSegments:
        for (int i = 0; i < segments; ++i)
            titles.push_back(SegmentTitle(definition, i));
        break;
    case PeriodMode::ListedPeriods:
        for (const tPeriod& period : definition.m_Periods.m_Items)
            titles.push_back(PeriodTitle(definition, period));
        break;
    }
    return titles;
}

wxString TwoLines(const wxString& first, const wxString& second)
{
    return first.empty() && second.empty() ? wxString() : wxString::Format("%s\n%s", first, second);
}

// Appends the titles from the present column count on.
void AppendColumns(tResultsModel& model, const std::vector<wxString>& titles)
{
    // Existing columns keep their title and colour: with 3 columns and 5 titles, titles[3] and
    // titles[4] are added. The lists made for different rows of a model must therefore agree in
    // their leading entries.
    for (size_t i = model.m_Columns.size(); i < titles.size(); ++i)
        model.m_Columns.push_back({titles[i], GetRandomColor()});
}

wxString ZoneTitle(const CDrawObj& zone, bool outside)
{
    if (outside)
        return FormatLang(kTextZoneOut, zone.GetDisplayName());
    if (zone.IsArena())
        return zone.GetDisplayName();
    return FormatLang(kTextZoneIn, zone.GetDisplayName());
}

wxString RangeTitle(const wxString& name, double low, double high, const wxString& secondLine)
{
    if (!name.empty())
        return wxString::Format("%s\n%s", name, secondLine);
    const CAppSettings& settings = AppCore().m_Settings;
    const int unit = settings.GetSpeedUnit();
    // Counts on the three speed labels following one another in the enumeration, in the order of
    // the unit numbers; a unit outside 0 to 2 is labelled as unit 1.
    const auto which = static_cast<CAppSettings::UnitText>(CAppSettings::TXT_SPEED_LABEL_MM +
                                                           (unit >= 0 && unit <= 2 ? unit : 1));
    return wxString::Format("%s - %s %s\n%s", settings.FormatSpeed(low, false, true, true),
                            settings.FormatSpeed(high, false, true, true), settings.GetUnitText(which),
                            secondLine);
}

} // namespace

// A negative count becomes 0. Min and max stay at their start values here, so a group row's limits
// are set by FinishGroupResultRow.
CResultTest::CResultTest(ResultRowKind kind, int count, double value)
    : m_Kind(kind), m_Values(static_cast<size_t>(std::max(count, 0)), value), m_Color(GetRandomColor())
{
    if (kind != ResultRowKind::Values)
        m_Counts.assign(m_Values.size(), 0);
}

CResultTest::CResultTest(std::vector<double> values) : m_Values(std::move(values)), m_Color(GetRandomColor())
{
    for (double value : m_Values)
        UpdateMinMax(value);
}

// clone() gives the row its own pixels, since copying a cv::Mat shares them with the caller's.
// m_Values stays empty, so GetCount() is 0 for a picture row.
CResultTest::CResultTest(int extra, const cv::Mat& image)
    : m_Kind(ResultRowKind::Image), m_Color(GetRandomColor()), m_ImageExtra(extra), m_Image(image.clone())
{
}

void CResultTest::UpdateMinMax(double value)
{
    m_Min = std::min(m_Min, value);
    m_Max = std::max(m_Max, value);
}

void CResultTest::ResetMinMax()
{
    m_Min = kResultMinStart;
    m_Max = kResultMaxStart;
}

// A negative value in other means no value and is neither added nor counted; a negative one in
// this row is the empty start and is replaced. From -1, adding 4, -1 and 6 leaves the sum 10 with
// count 2, which FinishGroupResultRow turns into 5.
void CResultTest::AddValues(const CResultTest& other)
{
    if (m_Counts.size() != m_Values.size())
        m_Counts.assign(m_Values.size(), 0);
    const size_t count = std::min(m_Values.size(), other.m_Values.size());
    for (size_t i = 0; i < count; ++i)
    {
        const double value = other.m_Values[i];
        if (value < 0)
            continue;
        m_Values[i] = m_Values[i] < 0 ? value : m_Values[i] + value;
        ++m_Counts[i];
    }
}

std::vector<std::uint8_t> SerializeResultValue(const CResultTest& row, int type)
{
    std::vector<std::uint8_t> out;
    if (type == kTypeZoneSequence)
    {
        // An empty text still gives eight bytes, enough for IsCachedResultValue to accept the
        // blob.
        const wxScopedCharBuffer utf8 = row.m_Text.utf8_str();
        PutInt(out, kReportDataMagic);
        PutInt(out, type);
        out.insert(out.end(), utf8.data(), utf8.data() + utf8.length());
        return out;
    }
    if (IsImageType(type))
    {
        const cv::Mat& image = row.m_Image;
        if (image.empty() || image.type() != CV_8UC1)
            return out;
        if (type == kTypeHeatmap)
        {
            // Encoding can fail by returning false or by throwing; out is still empty at that
            // point, so nothing gets stored.
            std::vector<std::uint8_t> png;
            try
            {
                if (!cv::imencode(".png", image, png))
                    return out;
            }
            catch (const cv::Exception&)
            {
                return out;
            }
            out.reserve(png.size() + 20);
            PutInt(out, kReportDataMagic);
            PutInt(out, type);
            PutInt(out, image.cols);
            PutInt(out, image.rows);
            PutInt(out, row.m_ImageExtra);
            out.insert(out.end(), png.begin(), png.end());
            return out;
        }
        // The product is taken in 64 bits because it could exceed an int. Adding 3 rounds up to
        // whole bytes: 15 pixels need 4, plus 16 for the four integers.
        const std::int64_t pixels = static_cast<std::int64_t>(image.cols) * image.rows;
        out.reserve(static_cast<size_t>((pixels + 3) / 4 + 16));
        PutInt(out, kReportDataMagic);
        PutInt(out, type);
        PutInt(out, image.cols);
        PutInt(out, image.rows);
        std::uint8_t byte = 0;
        int filled = 0;
        for (int y = 0; y < image.rows; ++y)
        {
            const std::uint8_t* line = image.ptr<std::uint8_t>(y);
            for (int x = 0; x < image.cols; ++x)
            {
                // Pixels fill a byte from its low bits up and run on across line ends without
                // padding. Pixels 0, 255, 100, 0 give 0, 12, 16 and 0, together 28.
                byte = static_cast<std::uint8_t>(byte | PackCode(line[x]) << (2 * filled));
                if (++filled == 4)
                {
                    out.push_back(byte);
                    byte = 0;
                    filled = 0;
                }
            }
        }
        // The last byte may hold fewer than four pixels; its unused high bits stay 0.
        if (filled > 0)
            out.push_back(byte);
        return out;
    }
    if (row.GetCount() < 1)
        return out;
    out.reserve(static_cast<size_t>(row.GetCount()) * 4 + 8);
    PutInt(out, kReportDataMagic);
    PutInt(out, type);
    for (double value : row.m_Values)
    {
        // Values are cached in single precision, so they can differ slightly once read back, but
        // -1, kNoResultValue, is exact in a float. memcpy keeps the bit pattern where a cast would
        // convert the number.
        const float narrowed = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &narrowed, 4);
        PutInt(out, static_cast<std::int32_t>(bits));
    }
    return out;
}

// The branch follows the type found in the blob; comparing it with the wanted type is left to
// IsCachedResultValue. A number without a branch of its own is read as a list of floats.
std::unique_ptr<CResultTest> ParseResultValue(int idTest, std::span<const std::uint8_t> bytes)
{
    auto row = std::make_unique<CResultTest>(std::vector<double>());
    row->m_Id = idTest;
    const size_t n = bytes.size();
    if (n < 4)
        return row;
    const int type = GetInt(bytes, 0);
    if (type == kTypeZoneSequence)
    {
        // The single 0 makes GetCount() 1. Without it BuildResultColumnList would add no column
        // for this row, and GetResultCellText would return before looking at m_Text.
        row->m_Values.assign(1, 0.0);
        if (n >= 5)
            row->m_Text = wxString::FromUTF8(reinterpret_cast<const char*>(bytes.data() + 4), n - 4);
        return row;
    }
    if (type == kTypeHeatmap)
    {
        row->m_Kind = ResultRowKind::Image;
        // Width, height and the largest time come before the picture.
        if (n < 16)
            return nullptr;
        const std::int64_t width = GetInt(bytes, 4);
        const std::int64_t height = GetInt(bytes, 8);
        std::int64_t pngWidth = 0;
        std::int64_t pngHeight = 0;
        const std::span<const std::uint8_t> png = bytes.subspan(16);
        // Both sizes are compared before imdecode runs, because decoding allocates by the size in
        // the PNG's header.
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
            !ReadPngSize(png, pngWidth, pngHeight) || pngWidth != width || pngHeight != height)
            return nullptr;
        try
        {
            // Wraps the blob's bytes without copying or owning them; imdecode only reads the
            // buffer, so the const_cast changes nothing.
            const cv::Mat encoded(1, static_cast<int>(png.size()), CV_8UC1,
                                  const_cast<std::uint8_t*>(png.data()));
            row->m_Image = cv::imdecode(encoded, cv::IMREAD_GRAYSCALE);
        }
        catch (const cv::Exception&)
        {
            return nullptr;
        }
        // A failed imdecode gives an empty Mat, whose 0 columns differ from a width of at least 1,
        // so this covers that case too.
        if (row->m_Image.cols != width || row->m_Image.rows != height)
            return nullptr;
        row->m_ImageExtra = GetInt(bytes, 12);
        return row;
    }
    if (type == kTypeTrack || type == kTypeHeadTrack)
    {
        row->m_Kind = ResultRowKind::Image;
        if (n < 12)
            return nullptr;
        const std::int64_t width = GetInt(bytes, 4);
        const std::int64_t height = GetInt(bytes, 8);
        if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
            return nullptr;
        const std::int64_t pixels = width * height;
        // The exact length keeps the reads in the loop below within the blob. A 5 by 3 picture has
        // 15 pixels, so 4 packed bytes and 12 for type, width and height: 16 in all.
        if (static_cast<std::int64_t>(n) != (pixels + 3) / 4 + 12)
            return nullptr;
        row->m_Image = cv::Mat::zeros(static_cast<int>(height), static_cast<int>(width), CV_8UC1);
        std::int64_t index = 0;
        for (int y = 0; y < row->m_Image.rows; ++y)
        {
            std::uint8_t* line = row->m_Image.ptr<std::uint8_t>(y);
            for (int x = 0; x < row->m_Image.cols; ++x, ++index)
            {
                // index runs across lines, matching the unpadded packing: pixel 6 lies in byte 12
                // + 1, shifted down by 4 bits. The shift binds tighter than the mask.
                const int code = bytes[static_cast<size_t>(12 + index / 4)] >> (2 * (index % 4)) & 3;
                line[x] = code == 3 ? 255 : code == 0 ? 0 : 100;
            }
        }
        return row;
    }
    // One to three bytes left over at the end are ignored.
    const size_t count = (n - 4) / 4;
    row->m_Values.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const auto bits = static_cast<std::uint32_t>(GetInt(bytes, 4 + 4 * i));
        float value = 0;
        std::memcpy(&value, &bits, 4);
        row->m_Values.push_back(value);
        row->UpdateMinMax(value);
    }
    return row;
}

bool IsCachedResultValue(std::span<const std::uint8_t> blob, int type)
{
    return blob.size() >= 8 && GetInt(blob, 0) == kReportDataMagic && GetInt(blob, 4) == type;
}

// Both output lists are replaced, not extended.
void CollectResultZones(const CLstZones& zones, const CResultProperties& definition,
                        std::vector<const CDrawObj*>& inside, std::vector<const CDrawObj*>& outside)
{
    std::vector<CDrawObj*> found;
    const bool hidden = definition.UsesHiddenZones();
    zones.GetZonesFromIdList(found, definition.m_Selection, false, true, hidden);
    inside.assign(found.begin(), found.end());
    found.clear();
    zones.GetZonesFromIdList(found, definition.m_Selection, true, false, hidden);
    outside.assign(found.begin(), found.end());
}

void BuildResultColumnList(tResultsModel& model, const CProtocol* protocol, std::unique_ptr<CResultTest> row)
{
    if (!row)
        return;
    const CResultProperties& definition = model.m_Definition;
    const int type = definition.m_Type;
    if (IsBehaviorType(type))
    {
        BuildBehaviorColumnList(model, protocol, std::move(row));
        return;
    }
    // Pictures must be handled before the count comparison below: their GetCount() is 0, so that
    // test would pass at once and the model would never get its column.
    if (IsImageType(type))
    {
        if (model.m_Columns.empty())
            model.m_Columns.push_back({wxString(), GetRandomColor()});
        model.m_Rows.push_back(std::move(row));
        return;
    }
    const int count = row->GetCount();
    if (static_cast<int>(model.m_Columns.size()) >= count)
    {
        model.m_Rows.push_back(std::move(row));
        return;
    }
    if (type == kTypeZoneSequence)
    {
        std::vector<wxString> titles = PeriodTitles(definition, count);
        // PeriodTitles returns exactly one entry in this mode, so front() exists.
        if (PeriodModeOf(definition.m_PeriodMode) == PeriodMode::WholeTest)
            titles.front() = LangString(kTextWholeTest);
        AppendColumns(model, titles);
        model.m_Rows.push_back(std::move(row));
        return;
    }

    std::vector<const CDrawObj*> inside;
    std::vector<const CDrawObj*> outside;
    if (protocol)
        CollectResultZones(protocol->m_Zones, definition, inside, outside);
    // Titles must come in the order of the row's values, because a cell finds its value by column
    // number alone.
    std::vector<wxString> zoneTitles;
    for (const CDrawObj* zone : inside)
        zoneTitles.push_back(ZoneTitle(*zone, false));
    for (const CDrawObj* zone : outside)
        zoneTitles.push_back(ZoneTitle(*zone, true));

    std::vector<wxString> titles;
    if (type == kTypeSpeedRanges)
    {
        const bool arenaOnly = outside.empty() && inside.size() == 1 && inside.front()->IsArena();
        const wxString secondLine = arenaOnly ? inside.front()->GetDisplayName() : wxString();
        // Listed ranges give one title each whatever the row's length; uniform ones are computed
        // per value: with step 10 and minimum 5, k = 2 spans 25 to 35.
        if (!definition.m_UniformRanges)
            for (const tRange& range : definition.m_Ranges)
                titles.push_back(RangeTitle(range.m_Name, range.m_Low, range.m_High, secondLine));
        else
            for (int k = 0; k < count; ++k)
                titles.push_back(RangeTitle(wxString(), k * definition.m_RangeStep + definition.m_RangeMin,
                                            (k + 1) * definition.m_RangeStep + definition.m_RangeMin,
                                            secondLine));
    }
    else if (!zoneTitles.empty())
    {
        const int zones = static_cast<int>(zoneTitles.size());
        // Periods form the outer loop so that a longer test adds its columns at the end. With 2
        // zones, a row of 4 values makes 2 time segments, and a later row of 6 adds the third
        // segment's two columns.
        for (const wxString& period : PeriodTitles(definition, count / zones))
            for (const wxString& zone : zoneTitles)
                titles.push_back(PeriodModeOf(definition.m_PeriodMode) == PeriodMode::WholeTest
                                     ? zone
                                     : TwoLines(period, zone));
    }
    AppendColumns(model, titles);
    model.m_Rows.push_back(std::move(row));
}

// Without a protocol there are no behavior names and the row is dropped, whereas
// BuildResultColumnList keeps rows of other types.
void BuildBehaviorColumnList(tResultsModel& model, const CProtocol* protocol,
                             std::unique_ptr<CResultTest> row)
{
    if (!protocol || !row)
        return;
    const CResultProperties& definition = model.m_Definition;
    const int count = row->GetCount();
    if (static_cast<int>(model.m_Columns.size()) < count)
    {
        std::vector<wxString> names;
        // The commas around the number keep 2 from matching 12, which requires the selection to
        // begin and end with a comma as well. Names follow the protocol's order, not the
        // selection's.
        for (const auto& behavior : protocol->m_Behaviors.m_Items)
            if (definition.m_Selection.Contains(wxString::Format(",%d,", behavior->m_Id)))
                names.push_back(behavior->m_Name);
        std::vector<wxString> titles;
        if (!names.empty())
        {
            const int behaviors = static_cast<int>(names.size());
            for (const wxString& period : PeriodTitles(definition, count / behaviors))
                for (const wxString& name : names)
                    titles.push_back(PeriodModeOf(definition.m_PeriodMode) == PeriodMode::WholeTest
                                         ? name
                                         : TwoLines(period, name));
        }
        AppendColumns(model, titles);
    }
    model.m_Rows.push_back(std::move(row));
}

void DeleteResultTests(CResultTestArray& rows)
{
    rows.clear();
}

// Group rows go in either case, so indices from AddGroupResultRow become invalid. The definition
// and node colours stay.
void ClearResultsModel(tResultsModel& model, bool keep)
{
    DeleteResultTests(model.m_GroupRows);
    if (keep)
        return;
    model.m_Columns.clear();
    DeleteResultTests(model.m_Rows);
}

wxString GetResultCellText(const tResultsModel& model, int row, int column, const CProtocol* protocol)
{
    if (row < 0 || row >= static_cast<int>(model.m_Rows.size()))
        return wxString();
    const CResultTest& values = *model.m_Rows[static_cast<size_t>(row)];
    // A row can be shorter than the shared column list, so an empty cell is ordinary here; a
    // picture row has no values and ends here for any column.
    if (column < 0 || column >= values.GetCount())
        return wxString();
    if (model.m_Definition.m_Type == kTypeZoneSequence)
        return GetZoneListCellText(values.m_Text, column, protocol ? &protocol->m_Zones : nullptr);
    return FormatResultValue(model.m_Definition, values.m_Values[static_cast<size_t>(column)], false);
}

wxString GetZoneListCellText(const wxString& text, int period, const CLstZones* zones)
{
    if (!zones || text.empty())
        return wxString();
    // The added separator lets the first item match like the others, and the one in the key keeps
    // period 1 from matching 11. In "0:5;1:-3;0:7;" period 0 finds zones 5 and 7, and period 1
    // finds the outside of zone 3.
    const wxString items = text.StartsWith(";") ? text : ";" + text;
    const wxString key = wxString::Format(";%d:", period);
    wxString result;
    size_t from = 0;
    while ((from = items.find(key, from)) != wxString::npos)
    {
        // Stops before the item's closing separator, which also opens the next item. As the
        // position has already moved on, the continue below cannot meet the same item twice.
        from += key.length();
        const size_t end = items.find(';', from);
        long id = 0;
        // Text that is no number, 0 and values beyond an int are skipped. The smallest int is
        // excluded too, because its negation would not fit.
        if (!items.substr(from, end == wxString::npos ? wxString::npos : end - from).ToLong(&id) || id == 0 ||
            id < std::numeric_limits<int>::min() + 1 || id > std::numeric_limits<int>::max())
            continue;
        if (id > 0)
            result += zones->GetZoneName(static_cast<int>(id)) + ",";
        else
            result += FormatLang(kTextZoneOut, zones->GetZoneName(static_cast<int>(-id))) + ",";
    }
    return result;
}

double ConvertResultValueForExport(const tResultsModel& model, double value)
{
    const CResultProperties& definition = model.m_Definition;
    switch (GetResultValueKind(definition.m_Type))
    {
    case ResultValueKind::Speed:
        return MillimetresToStoredUnit(value, definition.m_SpeedUnit);
    case ResultValueKind::Duration:
    case ResultValueKind::ActivityDuration:
    {
        const auto format = TimeFormatOf(definition.m_TimeFormat);
        // Durations are scaled only when measured per surface and with a recognised time format.
        if (definition.m_Measure != kMeasurePerSurface || !format)
            return value;
        return ScaleToTimeFormat(value, *format);
    }
    case ResultValueKind::Distance:
    case ResultValueKind::ZoneDistance:
        return CAppSettings::ConvertToUnit(value, definition.m_DistanceUnit);
    case ResultValueKind::None:
    case ResultValueKind::SpeedShares:
    case ResultValueKind::Count:
    case ResultValueKind::Latency:
    case ResultValueKind::ZoneSequence:
    case ResultValueKind::Image:
        return value;
    }
    return value;
}

// The row is as wide as the column list is now and does not grow with it. The returned index is
// the one FinishGroupResultRow takes.
int AddGroupResultRow(tResultsModel& model, const wxString& caption, ResultRowKind kind, int id)
{
    if (model.m_Columns.empty())
        return -1;
    auto row = std::make_unique<CResultTest>(kind, static_cast<int>(model.m_Columns.size()), kNoResultValue);
    // The constructor creates no counters for kind Values, so they are set here for any kind.
    row->m_Counts.assign(row->m_Values.size(), 0);
    row->m_Id = id;
    row->m_Caption = caption;
    model.m_GroupRows.push_back(std::move(row));
    return static_cast<int>(model.m_GroupRows.size()) - 1;
}

// Call it once per row, after the last AddValues: the counters are not reset, so a second call
// would divide the averages again. An index out of range, such as -1 from AddGroupResultRow, is
// ignored.
void FinishGroupResultRow(tResultsModel& model, int index)
{
    if (index < 0 || index >= static_cast<int>(model.m_GroupRows.size()))
        return;
    CResultTest& row = *model.m_GroupRows[static_cast<size_t>(index)];
    row.ResetMinMax();
    for (size_t i = 0; i < row.m_Values.size(); ++i)
    {
        // A column that received nothing has count 0 and keeps its kNoResultValue.
        if (i < row.m_Counts.size() && row.m_Counts[i] > 0)
            row.m_Values[i] /= row.m_Counts[i];
        row.UpdateMinMax(row.m_Values[i]);
    }
}
