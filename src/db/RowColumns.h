#pragma once

// A stored table described once: each column with the record member it holds and how the member
// is read from and written to the cell. Readers, writers and statements are driven from the one
// list, and a column the result lacks is an error rather than a zero.

#include "db/SQLite.h"

#include <wx/string.h>

#include <span>
#include <vector>

namespace SQLite
{

// SQLITE_ERROR, as SQLite gives for a statement naming a column the table lacks.
inline constexpr int kMissingColumnError = 1;

template <class Record> struct Column
{
    const char* m_Name;
    void (*m_Read)(const Table& row, const char* name, Record& record);
    Param (*m_Write)(const Record& record);
};

namespace detail
{
template <class Pointer> struct MemberOf;
template <class Record, class Type> struct MemberOf<Type Record::*>
{
    using RecordType = Record;
};
template <auto Member> using RecordOf = typename MemberOf<decltype(Member)>::RecordType;
} // namespace detail

// The member as the cell read by one of Table's readers, written as it is. Record is the class
// that declares the member unless a record deriving from it is named.
template <auto Member, auto Read, class Record = detail::RecordOf<Member>>
constexpr Column<Record> MemberColumn(const char* name)
{
    return {name,
            [](const Table& row, const char* column, Record& record)
            { record.*Member = (row.*Read)(column); },
            [](const Record& record) { return Param(record.*Member); }};
}

// The member as the cell's integer, real number or text, as Table reads them.
template <auto Member, class Record = detail::RecordOf<Member>>
constexpr Column<Record> IntColumn(const char* name)
{
    return MemberColumn<Member, &Table::GetInt, Record>(name);
}
template <auto Member, class Record = detail::RecordOf<Member>>
constexpr Column<Record> DoubleColumn(const char* name)
{
    return MemberColumn<Member, &Table::GetDouble, Record>(name);
}
template <auto Member, class Record = detail::RecordOf<Member>>
constexpr Column<Record> TextColumn(const char* name)
{
    return MemberColumn<Member, &Table::GetString, Record>(name);
}

// The current row's cells into the record. False, the record partly read, when the result lacks a
// described column; missing then names the first one.
template <class Record>
bool ReadColumns(const Table& row, std::span<const Column<Record>> columns, Record& record,
                 wxString* missing = nullptr)
{
    for (const Column<Record>& column : columns)
    {
        if (row.GetValue(column.m_Name) == nullptr)
        {
            if (missing)
                *missing = column.m_Name;
            return false;
        }
        column.m_Read(row, column.m_Name, record);
    }
    return true;
}

// The same, the missing column kept as the database's error for the read's end to tell.
template <class Record>
bool ReadColumns(const Table& row, std::span<const Column<Record>> columns, Record& record, Database& db)
{
    wxString missing;
    if (ReadColumns(row, columns, record, &missing))
        return true;
    db.SetError(kMissingColumnError, "no such column: " + missing);
    return false;
}

// For a reader that must read as it did before the table had all its columns (an upgrade that
// reads a table not yet in its final form): every column is read, one the result lacks as an
// empty cell, and the first one missing is still the database's error. False when one was missing.
template <class Record>
bool ReadEveryColumn(const Table& row, std::span<const Column<Record>> columns, Record& record, Database& db)
{
    const Column<Record>* missing = nullptr;
    for (const Column<Record>& column : columns)
    {
        if (!missing && row.GetValue(column.m_Name) == nullptr)
            missing = &column;
        column.m_Read(row, column.m_Name, record);
    }
    if (!missing)
        return true;
    db.SetError(kMissingColumnError, wxString("no such column: ") + missing->m_Name);
    return false;
}

// The record's values in column order, for a statement built with ColumnNames or ColumnSets.
template <class Record>
std::vector<Param> ColumnValues(std::span<const Column<Record>> columns, const Record& record)
{
    std::vector<Param> values;
    values.reserve(columns.size());
    for (const Column<Record>& column : columns)
        values.push_back(column.m_Write(record));
    return values;
}

// The same followed by the values of the statement's other placeholders.
template <class Record>
std::vector<Param> ColumnValues(std::span<const Column<Record>> columns, const Record& record, Params more)
{
    std::vector<Param> values = ColumnValues(columns, record);
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

// "A, B, C" for a select or an insert, and "A=?, B=?, C=?" for an update.
template <class Record> wxString ColumnNames(std::span<const Column<Record>> columns)
{
    wxString names;
    for (const Column<Record>& column : columns)
        names << (names.empty() ? "" : ", ") << column.m_Name;
    return names;
}

template <class Record> wxString ColumnSets(std::span<const Column<Record>> columns)
{
    wxString sets;
    for (const Column<Record>& column : columns)
        sets << (sets.empty() ? "" : ", ") << column.m_Name << "=?";
    return sets;
}

// "?,?,?" for as many columns.
inline wxString ColumnMarks(std::size_t count)
{
    wxString marks;
    for (std::size_t i = 0; i < count; ++i)
        marks << (i ? ",?" : "?");
    return marks;
}

} // namespace SQLite
