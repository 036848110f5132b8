/*
 * Writes small workbooks with xlsx::Workbook and checks what reaches the disk. One test reads the
 * cells back through testsupport::xlsxContents; the other two pin down close(): it is the call
 * that reports a path that cannot be written, and without it no file appears.
 */
#include "OutputReaders.h"
#include "QtPrinters.h"

#include "xlsx/Workbook.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WorkbookTest, TypedCellsReadBackAsTheirTypes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("t.xlsx");
    {
        xlsx::Workbook book(file);
        xlsx::Worksheet sheet = book.addWorksheet("Relatório");
        lxw_format* data = book.numberFormat("dd/mm/yyyy hh:mm:ss");
        sheet.writeString(0, 0, "Nome ç");
        sheet.writeNumber(0, 1, 1.5);
        sheet.writeDateTime(0, 2, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), data);
        sheet.writeString(0, 3, ""); // empty text: no cell
        // Column 4 is filled after the skipped column 3, so the row still has five entries and the
        // gap shows up as NoneType.
        sheet.writeNumber(0, 4, 7);
        sheet.setColumnWidth(0, 30);
        book.close();
    }
    const QJsonObject x = testsupport::xlsxContents(file);
    EXPECT_EQ(x["sheets"].toArray().at(0).toString(), "Relatório");
    const QJsonArray row = x["rows"].toArray().at(0).toArray();
    // ASSERT guards the indexing below, which needs all five cells.
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[0].toObject()["v"].toString(), "Nome ç");
    EXPECT_EQ(row[1].toObject()["t"].toString(), "float");
    EXPECT_EQ(row[2].toObject()["t"].toString(), "datetime");
    EXPECT_EQ(row[2].toObject()["v"].toString(), "2026-03-04T05:06:07");
    EXPECT_EQ(row[3].toObject()["t"].toString(), "NoneType");
    EXPECT_EQ(row[4].toObject()["v"].toInt(), 7);
}

// Creating the book and writing a cell must not throw here; the error has to surface in close().
TEST(WorkbookTest, AnUnwritablePathFailsOnClose)
{
    xlsx::Workbook book("/nonexistent-folder/t.xlsx");
    book.addWorksheet("Relatório").writeNumber(0, 0, 1);
    EXPECT_THROW(book.close(), xlsx::XlsxError);
}

TEST(WorkbookTest, AnUnclosedWorkbookWritesNothing)
{
    // The inner block destroys the workbook before the check, so its destructor has already run
    // when the file is looked for.
    QTemporaryDir dir;
    {
        xlsx::Workbook book(dir.filePath("n.xlsx"));
        book.addWorksheet("Relatório").writeNumber(0, 0, 1);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("n.xlsx")));
}

} // namespace
