/*
 * Builds a listing report out of a grid. The constructor makes a title band and a detail band;
 * CriaRelatorio() then walks the grid's columns from left to right and puts a title and a data
 * text with the same position, width and alignment into them. The page may turn landscape during
 * that walk, which also moves the footer fields.
 */
#include "forms/report/TF_Listagem5.h"

#include "db/Query.h"
#include "report/Units.h"
#include "ui/DataGrid.h"

using namespace report;

namespace {

// Footer fields move this far (designed units) when the page turns landscape.
constexpr double deslocamentoPaisagem = 328;

} // namespace

TF_Listagem5::TF_Listagem5()
{
    ColumnHeaderBand1 = &band(BandKind::ColumnHeader);
    ColumnHeaderBand1->height = 6;
    DetailBand1 = &band(BandKind::Detail);
    DetailBand1->height = 5;
    QRShape2->visible = false;
    ShapeRodape->visible = false;
}

bool TF_Listagem5::alinhaDireita(db::FieldKind kind, TipoGrade tipo)
{
    // Numbers go right in every kind of grid; dates with time go right except in TipoGrade::Grade.
    if (kind == db::FieldKind::Integer || kind == db::FieldKind::Float)
        return true;
    return tipo != TipoGrade::Grade && kind == db::FieldKind::DateTime;
}

void TF_Listagem5::CriaRelatorio(ui::DataGrid& grid, TipoGrade tipo)
{
    dataSet = grid.query();
    // A grid without a query leaves both bands without columns.
    if (!dataSet)
        return;
    const ui::GridLevel& colunas = grid.master();
    for (int c = 0; c < colunas.columnCount(); ++c) {
        // Only the banded view drops its hidden columns here.
        if (tipo == TipoGrade::BandedTableView && !colunas.isColumnShown(c))
            continue;
        const ui::GridColumn& coluna = colunas.column(c);
        // With a closed query there is no field to ask, and the column is aligned left.
        const db::Field* campo = dataSet->isActive() ? dataSet->findField(coluna.fieldName()) : nullptr;
        const Qt::Alignment alinhamento = (campo && alinhaDireita(campo->kind(), tipo) ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignVCenter;
        const QRectF r(ColumnHeaderBand1->contentRight(), 0, pxToMm(coluna.width()), ColumnHeaderBand1->height);

        auto& titulo = ColumnHeaderBand1->add<Label>(QStringLiteral("QRLabel_") + coluna.fieldName(), r,
                                                     coluna.title().isNull() ? coluna.fieldName() : coluna.title());
        titulo.font = reportFont(8, true);
        titulo.alignment = alinhamento;
        titulo.padding = 1;
        auto& texto = DetailBand1->add<DataText>(QStringLiteral("QRDBText_") + coluna.fieldName(),
                                                 QRectF(r.left(), 0, r.width(), DetailBand1->height), dataSet,
                                                 coluna.fieldName());
        texto.displayFormat = coluna.displayFormat();
        texto.alignment = alinhamento;
        texto.padding = 1;

        // The portrait test lets this happen only once. The width is then tested again, so the
        // column that caused the turn gets a second chance.
        if (texto.rect.right() > printableWidth() && orientation == QPageLayout::Portrait) {
            orientation = QPageLayout::Landscape;
            moveFooterFields(pxToMm(deslocamentoPaisagem));
        }
        if (texto.rect.right() > printableWidth()) {
            // Title and text go together, and the loop carries on with the next column.
            ColumnHeaderBand1->remove(&titulo);
            DetailBand1->remove(&texto);
        }
    }
}

void TF_Listagem5::setTitulo(const QString& titulo)
{
    QRLabel1->caption = titulo;
}

void TF_Listagem5::Preview()
{
    TF_Relatorio_Default5::Preview();
}
