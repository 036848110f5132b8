/*
 * Writes spreadsheets through libxlsxwriter, turning its error codes into XlsxError. Sheets and
 * formats belong to the book and end with it. The file is written by close(); a Workbook destroyed
 * without that call frees its memory and saves nothing.
 */
#include "xlsx/Workbook.h"

#include <xlsxwriter.h>

namespace xlsx {
namespace {

void check(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw XlsxError(std::string(what) + ": " + lxw_strerror(error));
}

} // namespace

void Worksheet::writeNumber(int row, int col, double value, lxw_format* format)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format), "write number");
}

void Worksheet::writeString(int row, int col, const QString& value, lxw_format* format)
{
    if (value.isEmpty() && !format)
        return; // an empty text is an empty cell
    // An empty text with a format goes on, so the cell still gets its format.
    const QByteArray utf8 = value.toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format), "write text");
}

void Worksheet::writeDateTime(int row, int col, const QDateTime& value, lxw_format* format)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds join the seconds as a fraction: 5 s and 250 ms give 5.25.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &dt, format), "write date");
}

void Worksheet::setColumnWidth(int col, double width)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr), "column width");
}

Workbook::Workbook(const QString& fileName, bool constantMemory)
    : m_fileName(fileName)
{
    const QByteArray name = fileName.toLocal8Bit();
    lxw_workbook_options options{};
    // In this mode the library flushes each finished row, so cells must be written row by row in
    // ascending order.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    m_book = workbook_new_opt(name.constData(), &options);
    if (!m_book)
        throw XlsxError("cannot create workbook " + name.toStdString());
}

Workbook::~Workbook()
{
    if (m_book)
        lxw_workbook_free(m_book);
}

Worksheet Workbook::addWorksheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // Null lets the library choose the name, such as "Sheet1".
    lxw_worksheet* sheet = workbook_add_worksheet(m_book, utf8.isEmpty() ? nullptr : utf8.constData());
    if (!sheet)
        throw XlsxError("cannot add worksheet " + utf8.toStdString());
    return Worksheet(sheet);
}

lxw_format* Workbook::numberFormat(const QString& pattern)
{
    lxw_format* format = workbook_add_format(m_book);
    const QByteArray utf8 = pattern.toUtf8();
    format_set_num_format(format, utf8.constData());
    return format;
}

void Workbook::close()
{
    lxw_workbook* book = m_book;
    // Cleared first, because workbook_close() frees the book even when saving fails; otherwise the
    // destructor would free it again after the exception.
    m_book = nullptr;
    check(workbook_close(book), "save workbook");
}

} // namespace xlsx
