#include "experiment/TableColumns.h"

#include "protocol/Filter.h"

#include <array>

namespace
{

const std::array<SQLite::Column<CFilter>, 5> kFilterColumns{{
    SQLite::TextColumn<&CFilter::m_Name>("Name"),
    {"Type",
     [](const SQLite::Table& row, const char* column, CFilter& filter)
     {
         const int type = row.GetInt(column);
         filter.m_Type = type >= 0 && type <= 2 ? type : 1;
     },
     [](const CFilter& filter) { return SQLite::Param(filter.m_Type); }},
    SQLite::TextColumn<&CFilter::m_List>("List"),
    SQLite::TextColumn<&CFilter::m_Formule>("Formule"),
    {"Logic",
     [](const SQLite::Table& row, const char* column, CFilter& filter)
     { filter.ParseLogic(row.GetString(column)); },
     [](const CFilter& filter) { return SQLite::Param(filter.FormatLogic()); }},
}};

} // namespace

std::span<const SQLite::Column<CFilter>> FilterColumns()
{
    return kFilterColumns;
}
