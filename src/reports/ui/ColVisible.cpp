/*
 * Turns the column layouts of the test lists from text into arrays of column records and back, and
 * names the columns. A layout is a run of records separated by bars, each with colon-separated
 * fields; parsing drops records that are too short, unknown or repeated, and each record type
 * writes itself back in the same form. The id decides where a name comes from: the built-in
 * traits, the experiment's own fields shifted by 100, or, from 300 on, an alert. Unit names are
 * taken from the settings each time a title is asked for.
 */
#include "reports/ui/ColVisible.h"

#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "core/StringTokenizer.h"
#include "detect/InfosAnalyse.h"
#include "experiment/InfosTest.h"
#include "experiment/ListColumns.h"

#include <wx/ctrlsub.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

// In these records 0:16:1:80:1:-1:2:2 is a hidden column 16 with alignment 1 and width 80, then
// kind 1, a position, with unit -1, 2 decimals and origin 2.
const wxString kFrameListDefaultLayout =
    "1:12:2:50|1:13:1:100|0:14:1:50|0:15:1:50|0:16:1:80:1:-1:2:2|0:17:1:80:1:-1:2:2|0:18:1:100|0:20:1:100|"
    "0:19:1:100|0:21:1:80:1:-1:2:2|0:22:1:80:1:-1:2:2|1:23:1:100|1:25:1:100|1:24:1:100|0:37:1:60|0:38:1:60|";
// Ids 33 and 34 occur twice. ColumnArrayAddRecord keeps the first record of an id, here the
// visible 33 with width 150 rather than the later hidden one with width 200.
const wxString kTestsGridDefaultLayout =
    "1:0:0:150|1:2:1:190|1:3:2:100|1:4:2:120|1:5:2:150|0:34:3:250|1:33:2:150|1:6:1:100|1:7:1:100|1:8:1:100|"
    "1:9:1:100|0:10:1:100|0:26:2:100|0:27:2:100|0:28:1:200|0:29:1:100|0:30:1:100|0:31:1:100|0:32:1:100|"
    "0:33:0:200|0:34:0:300|0:35:1:200|0:36:1:200";
const wxString kReportGridDefaultLayout = "1:0:0:150|";

namespace
{
const wxString kEuro = wxString::FromUTF8("\xE2\x82\xAC");
// Built from kEuro, which must stay above: globals of one source file are initialised in the order
// they are written.
const wxString kColonEscape = "]" + kEuro + kEuro + "[";
const wxString kBarEscape = "]" + kEuro + kEuro + kEuro + "[";

wxString SpeedLabel()
{
    return AppCore().m_Settings.SpeedUnitLabel();
}
wxString TotalDistanceLabel()
{
    return AppCore().m_Settings.TotalDistanceUnitLabel();
}
wxString PositionLabel(int unit)
{
    return AppCore().m_Settings.PositionUnitLabel(unit);
}
wxString AccelLabel()
{
    return AppCore().m_Settings.AccelUnitLabel();
}

// A free-text name may contain the layout's own separators, which would split the record in the
// wrong place. They become bracketed euro signs, two for a colon and three for a bar, and
// UnescapeName brings them back. The brackets keep the shorter mark from matching inside the
// longer one.
wxString EscapeName(wxString name)
{
    name.Replace(":", kColonEscape);
    name.Replace("|", kBarEscape);
    return name;
}

wxString UnescapeName(wxString name)
{
    name.Replace(kColonEscape, ":");
    name.Replace(kBarEscape, "|");
    return name;
}

bool IsShownBuiltIn(int id)
{
    const tListColumnTraits* traits = BuiltInColumnTraits(id);
    return traits != nullptr && traits->m_bOffered;
}

// None where the lists' titles name no unit.
std::optional<wxString> TitleUnit(ColumnUnit unit)
{
    switch (unit)
    {
    case ColumnUnit::TotalDistance:
        return TotalDistanceLabel();
    case ColumnUnit::Speed:
        return SpeedLabel();
    case ColumnUnit::Accel:
        return AccelLabel();
    case ColumnUnit::Position:
        return PositionLabel(AppCore().m_Settings.GetDistUnit(false));
    case ColumnUnit::None:
    case ColumnUnit::Seconds:
    case ColumnUnit::Percent:
        break;
    }
    return std::nullopt;
}

wxString WithUnit(int titleId, const wxString& unit)
{
    return FormatLang(560, LangString(titleId), unit);
}

wxString RawWithUnit(int titleId, const wxString& unit)
{
    return FormatLang(543, LangString(titleId), unit);
}

wxString Raw(int titleId)
{
    return FormatLang(684, LangString(titleId));
}

const CField* FindFieldIn(const CFieldArray* fields, int id)
{
    if (fields == nullptr || id < 0)
        return nullptr;
    for (const auto& field : *fields)
        if (field && field->m_Id == id)
            return field.get();
    return nullptr;
}
} // namespace

wxString tColVisible::BaseText() const
{
    return wxString::Format("%d:%d:%d:%d", m_bVisible ? 1 : 0, m_nId, m_nAlign, m_nWidth);
}

wxString tColVisible::ToText() const
{
    return BaseText() + "|";
}

// Reads the four fields shared by every kind and ignores further ones, so it also serves position
// and alert records. Any first field other than 0 means visible.
std::unique_ptr<tColVisible> tColVisible::FromText(const wxString& record)
{
    const std::vector<wxString> fields = SplitFields(record, ":");
    if (fields.size() < 4)
        return nullptr;
    auto column = std::make_unique<tColVisible>();
    column->m_bVisible = fields[0] != "0";
    column->m_nId = LeadingInt(fields[1]);
    column->m_nAlign = LeadingInt(fields[2]);
    column->m_nWidth = LeadingInt(fields[3]);
    return column;
}

wxString CColumnPosition::ToText() const
{
    return BaseText() + wxString::Format(":1:%d:%d:%d|", m_nUnit, m_nDecimals, m_nOrigin);
}

// Ten fields in all, the number ColumnArrayAddRecord demands: four common ones, kind 2, the
// escaped name, measure, comparison, icon and threshold. Six decimals are kept, so 0.1234567 comes
// back as 0.123457.
wxString CColumnAlert::ToText() const
{
    // The threshold keeps a point whatever the user's locale.
    return BaseText() +
           wxString::Format(":2:%s:%d:%d:%d:", EscapeName(m_strName), m_nMeasure, m_nComparison, m_nIcon) +
           wxString::FromCDouble(m_dThreshold, 6) + "|";
}

// A measure or comparison number that matches no known value leaves the alert unraised. Both
// limits include the threshold itself; equality is exact, without tolerance.
bool CColumnAlert::IsRaised(const CInfosTest& test) const
{
    std::optional<double> watched;
    switch (static_cast<SpeedStat>(m_nMeasure))
    {
    case SpeedStat::Average:
        watched = test.m_AverageSpeed;
        break;
    case SpeedStat::Maximum:
        watched = test.m_MaxSpeed;
        break;
    case SpeedStat::RawMaximum:
        watched = test.m_MaxRawSpeed;
        break;
    }
    if (!watched)
        return false;
    const double value = *watched;
    switch (static_cast<Comparison>(m_nComparison))
    {
    case Comparison::AtLeast:
        return value >= m_dThreshold;
    case Comparison::AtMost:
        return m_dThreshold >= value;
    case Comparison::Equal:
        return value == m_dThreshold;
    }
    return false;
}

wxString CColumnAlert::GetAlertText(const CInfosTest& test) const
{
    return LangString(IsRaised(test) ? 319 : 320);
}

void ColumnArrayAddRecord(CColumnArray& columns, const wxString& record, const CFieldArray* fields)
{
    const std::vector<wxString> parts = SplitFields(record, ":");
    std::unique_ptr<tColVisible> base = tColVisible::FromText(record);
    if (!base)
        return;
    const int kind = parts.size() > 4 ? LeadingInt(parts[4]) : 0;
    std::unique_ptr<tColVisible> column;
    if (kind == 1)
    {
        if (parts.size() < 8)
            return;
        auto position = std::make_unique<CColumnPosition>();
        // Assigns only the common part through the base type; the object stays a position column.
        static_cast<tColVisible&>(*position) = *base;
        position->m_nUnit = LeadingInt(parts[5]);
        // -1 stands for the unit in the settings, which GetListColumnTitle looks up, so an unknown
        // unit falls back to it.
        if (position->m_nUnit < -1 || position->m_nUnit > 2)
            position->m_nUnit = -1;
        position->m_nDecimals = LeadingInt(parts[6]);
        position->m_nOrigin = LeadingInt(parts[7]);
        column = std::move(position);
    }
    else if (kind == 2)
    {
        if (parts.size() < 10)
            return;
        auto alert = std::make_unique<CColumnAlert>();
        static_cast<tColVisible&>(*alert) = *base;
        alert->m_strName = UnescapeName(parts[5]);
        alert->m_nMeasure = LeadingInt(parts[6]);
        alert->m_nComparison = LeadingInt(parts[7]);
        alert->m_nIcon = LeadingInt(parts[8]);
        alert->m_dThreshold = ParseDecimal(parts[9]);
        column = std::move(alert);
    }
    else if (kind == 0)
    {
        const int id = base->m_nId;
        // A plain column needs an offered built-in id or an existing field: 107 as a field column
        // is kept only while field 7 exists, and dropped when no field array is given. The other
        // kinds skip this check.
        if (!IsShownBuiltIn(id) && !(id >= 100 && FindFieldIn(fields, id - 100) != nullptr))
            return;
        column = std::move(base);
    }
    else
        return;
    // A layout names each column once; a repeat is a stale copy.
    if (FindColumnInArray(columns, column->m_nId) != nullptr)
        return;
    columns.push_back(std::move(column));
}

void ColumnArrayFromText(const wxString& layout, CColumnArray& columns, const CFieldArray* fields)
{
    columns.clear();
    // An empty text stands for the frame list's layout, whichever list is being read; a list with
    // another default has to pass its own.
    const wxString text = layout.empty() ? kFrameListDefaultLayout : layout;
    for (const wxString& record : SplitFields(text, "|"))
        if (!record.empty())
            ColumnArrayAddRecord(columns, record, fields);
}

wxString ColumnArrayToText(const CColumnArray& columns)
{
    wxString text;
    for (const auto& column : columns)
        text += column->ToText();
    return text;
}

void AddMissingFieldColumns(CColumnArray& columns, const CFieldArray& fields)
{
    // New columns go to the end, so the existing order stays: field 7 becomes column 107. The two
    // choice types get alignment 2, the others 1.
    for (const auto& field : fields)
        if (!FindColumnInArray(columns, field->m_Id + 100))
        {
            auto column = std::make_unique<tColVisible>();
            column->m_nId = field->m_Id + 100;
            column->m_nWidth = 100;
            column->m_nAlign = field->m_Type == kFieldChoice || field->m_Type == kFieldZoneChoice ? 2 : 1;
            columns.push_back(std::move(column));
        }
}

void CopyColumnArray(CColumnArray& to, const CColumnArray& from)
{
    // The target is emptied first, so the two must be different arrays. Clone keeps each record's
    // own kind, where copying a plain tColVisible would lose position and alert data.
    to.clear();
    for (const auto& column : from)
        to.push_back(column->Clone());
}

tColVisible* FindColumnInArray(const CColumnArray& columns, int id)
{
    for (const auto& column : columns)
        if (column->m_nId == id)
            return column.get();
    return nullptr;
}

tColVisible* GetColumnFromArray(const CColumnArray& columns, int index)
{
    if (index < 0 || index >= int(columns.size()))
        return nullptr;
    return columns[index].get();
}

void FillPositionKindCombo(wxItemContainer* combo, int origin)
{
    auto* window = dynamic_cast<wxWindow*>(combo);
    if (window != nullptr)
        window->Freeze();
    combo->Clear();
    for (int i = 0; i < 4; ++i)
    {
        // A sorted control may place the entry elsewhere than i, so the origin travels as client
        // data and the selection uses the returned index. An origin outside 0 to 3 selects
        // nothing.
        const int index = combo->Append(LangString(569 + i));
        combo->SetClientData(index, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        if (i == origin)
            combo->SetSelection(index);
    }
    if (window != nullptr)
        window->Thaw();
}

wxString GetTestColumnName(int id, bool longForm, bool withUnit, const CFieldArray* fields)
{
    if (const tListColumnTraits* traits = BuiltInColumnTraits(id))
    {
        if (!longForm)
            return LangString(traits->m_Description);
        // A negative title id marks a column whose heading stays empty.
        if (traits->m_Title < 0)
            return wxString();
        const std::optional<wxString> unit = withUnit ? TitleUnit(traits->m_Unit) : std::nullopt;
        if (!unit)
            return traits->m_bRaw ? Raw(traits->m_Title) : LangString(traits->m_Title);
        return traits->m_bRaw ? RawWithUnit(traits->m_Title, *unit) : WithUnit(traits->m_Title, *unit);
    }
    if (id < 100 || id > 299)
        return wxString();
    const CField* field = FindFieldIn(fields, id - 100);
    if (field == nullptr)
        return wxString();
    if (!longForm)
        return wxString::Format("%s ( %s )", LangString(533), LangString(field->m_Category == 0 ? 199 : 428));
    if (field->m_Type == 1 && !field->m_Unit.empty() && withUnit)
        return FormatLang(203, field->m_Name, field->m_Unit);
    return field->m_Name;
}

wxString GetListColumnTitle(const CColumnArray& columns, int id, bool longForm, const CFieldArray* fields)
{
    if (id >= 300)
    {
        const auto* alert = dynamic_cast<const CColumnAlert*>(FindColumnInArray(columns, id));
        if (alert == nullptr)
            return wxString();
        if (longForm)
            return alert->m_strName;
        // Works on a copy, so the alert keeps its own threshold: 250 is shown as 25 for choice 1
        // and as 0.25 for choice 2.
        double threshold = alert->m_dThreshold;
        const int choice = AppCore().m_Settings.GetSpeedUnit();
        if (choice == 1)
            threshold /= 10;
        else if (choice == 2)
            threshold /= 1000;
        return wxString::Format("%s %s %g %s", GetSpeedStatLabel(alert->m_nMeasure),
                                GetComparisonLabel(alert->m_nComparison), threshold, SpeedLabel());
    }
    if (IsPositionColumn(id))
    {
        const tListColumnTraits& traits = *BuiltInColumnTraits(id);
        if (!longForm)
            return LangString(traits.m_Description);
        int unit = -1;
        if (const auto* position = dynamic_cast<const CColumnPosition*>(FindColumnInArray(columns, id)))
            unit = position->m_nUnit;
        if (unit == -1)
            unit = AppCore().m_Settings.GetDistUnit(false);
        const std::optional<PointColumn> column = PointColumnOf(id);
        const int axis = column == PointColumn::RawX || column == PointColumn::SmoothX ? 545 : 546;
        return traits.m_bRaw ? RawWithUnit(axis, PositionLabel(unit)) : WithUnit(axis, PositionLabel(unit));
    }
    return GetTestColumnName(id, longForm, true, fields);
}

bool MoveColumnInArray(CColumnArray& columns, std::vector<int>& displayedIds, int from, int to, bool before)
{
    const int count = static_cast<int>(displayedIds.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    // Dropping a column after its left neighbour or before its right one changes nothing.
    if ((to == from - 1 && !before) || (to == from + 1 && before))
        return false;
    const int movedId = displayedIds[static_cast<size_t>(from)];
    const int targetId = displayedIds[static_cast<size_t>(to)];
    auto byId = [&columns](int id)
    { return std::find_if(columns.begin(), columns.end(), [id](const auto& c) { return c->m_nId == id; }); };
    // Checked before anything moves, so a refusal leaves both arrays as they were.
    if (byId(movedId) == columns.end() || byId(targetId) == columns.end())
        return false;
    // Moving the record out leaves a null entry, which the next line finds and erases. It must be
    // gone before byId runs again, as byId dereferences the entries it passes.
    std::unique_ptr<tColVisible> record = std::move(*byId(movedId));
    columns.erase(std::find(columns.begin(), columns.end(), nullptr));
    // Looked up by id again because the erase shifted positions. With columns 12, 13, 14, 23 and
    // 14 hidden, moving 12 before 23 gives 13, 14, 12, 23, while displayedIds goes from 12, 13, 23
    // to 13, 12, 23.
    const auto target = byId(targetId);
    columns.insert(before ? target : target + 1, std::move(record));

    displayedIds.erase(displayedIds.begin() + from);
    const auto shown = std::find(displayedIds.begin(), displayedIds.end(), targetId);
    displayedIds.insert(before ? shown : shown + 1, movedId);
    return true;
}
