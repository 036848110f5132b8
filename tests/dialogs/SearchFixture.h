/*
 * Gives the search dialog tests their common rows, a statement over them and helpers to read a
 * list or click a column title. Derived fixtures create their dialog after SetUp and destroy it
 * before TearDown.
 */
#pragma once

#include "../session/SessionFixture.h"
#include "ScriptedInteraction.h"

#include "db/Query.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeView>

// The session connected to the suite's database, with a temporary product
// table of its own (gone with the connection) and the scripted seam.
class SearchFixture : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The rows differ on purpose in letter case, accents, an apostrophe, code length and
        // missing dates; expected lists in the tests depend on these values and on the insertion
        // order.
        exec("create temp table t_produto (codigo numeric(8) not null, descricao varchar(60) not null,"
             " unidade varchar(6), cadastro date)");
        exec("insert into t_produto values"
             " (1001, 'Picanha bovino resfriado', 'KG', date '2024-03-05'),"
             " (1002, 'Alcatra bovino resfriado', 'KG', date '2024-03-06'),"
             " (10, 'Frango inteiro congelado', 'KG', date '2024-01-10'),"
             " (9, 'frango coxa', 'CX', null),"
             " (100, 'FRANGO PEITO', 'CX', date '2023-12-31'),"
             " (2001, 'Pão d''Água', 'UN', null)");
    }

    static constexpr const char* Produtos =
        "select codigo \"Código\", descricao \"Descrição\", unidade \"Unidade\" from t_produto";

    // Codes of the rows the dialog lists (first column), in order.
    template <class Dialog> static QStringList listed(const Dialog& d) { return column(*d.Query, 0); }

    static QStringList column(const db::Query& q, int field)
    {
        QStringList out;
        // A closed query looks the same as one without rows here.
        if (!q.isActive())
            return out;
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.valueAt(r, field).toString();
        return out;
    }

    static void clickTitle(ui::DataGrid& grid, int column)
    {
        QHeaderView* header = grid.view()->header();
        // A real mouse click on the header, a few pixels inside the section to stay off the resize
        // handle at its edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }

    testsupport::ScriptedInteraction seam;
};
