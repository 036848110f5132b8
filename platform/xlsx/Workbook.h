#pragma once

#include <QDateTime>
#include <QString>

#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace xlsx {

// A failure of the spreadsheet writer, with its own description.
class XlsxError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// A worksheet of a Workbook; a view, valid while its workbook lives.
// Rows and columns count from 0. Writes throw XlsxError (outside the sheet's
// limits, for example).
class Worksheet {
public:
    explicit Worksheet(lxw_worksheet* sheet)
        : m_sheet(sheet)
    {
    }
    void writeNumber(int row, int col, double value, lxw_format* format = nullptr);
    void writeString(int row, int col, const QString& value, lxw_format* format = nullptr);
    void writeDateTime(int row, int col, const QDateTime& value, lxw_format* format);
    void setColumnWidth(int col, double width);       // in characters
    lxw_worksheet* handle() const { return m_sheet; } // not owned

private:
    lxw_worksheet* m_sheet; // not owned
};

// An .xlsx file being written. Owns the writer's workbook: close() writes
// the file and reports a failure; destroying an unclosed workbook frees it
// without writing anything. In constant-memory mode rows must be written in
// order (the workbook keeps only one row in memory).
class Workbook {
public:
    explicit Workbook(const QString& fileName, bool constantMemory = false);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Worksheet addWorksheet(const QString& name);
    // A cell format with a number format ("dd/mm/yyyy hh:mm", "0.00"), owned by the workbook.
    lxw_format* numberFormat(const QString& pattern);
    void close();

private:
    lxw_workbook* m_book = nullptr;
    QString m_fileName;
};

} // namespace xlsx
