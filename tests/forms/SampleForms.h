/*
 * Builds three small forms over the `item` table, so that tests have concrete windows standing on
 * the base form classes. Each constructor creates its widgets on clientArea(), stacks them in one
 * vertical layout and leaves them in public pointers that a test can drive directly. The browse
 * form sets its own statements on the inherited MainTable and UPD_MainTable, while the detail and
 * consult forms work on a data source or a query handed in by the caller. The overrides only count
 * or record calls, so a test can ask afterwards what reached the form.
 */
#pragma once

#include "forms/base/TF_Consult_Form5.h"
#include "forms/base/TF_DetailGrid5.h"
#include "forms/base/TF_EntryGrid5.h"

#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"
#include "ui/DbEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The statement of the temporary table `item`, with both markers.
inline QStringList itemSql()
{
    // Each marker stands alone in its own entry, and the entry after the second one is the
    // starting order, by id. The quotes keep the capital of "Apelido", which case folding would
    // take from an unquoted name.
    return {QStringLiteral("select id, nome, \"Apelido\", valor"), QStringLiteral("  from item"),
            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("ORDER BY id")};
}

// A browse form over `item`: a grid, an edit and a memo under the tool bar.
class Navegacao : public TF_EntryGrid5 {
public:
    Navegacao()
    {
        setWindowTitle(QStringLiteral("Itens"));
        MainTable->setSql(itemSql());
        UPD_MainTable.insertSql = {QStringLiteral("insert into item (id, nome, \"Apelido\", valor)"),
                                   QStringLiteral("values (:id, :nome, :Apelido, :valor)")};
        // The key is itself among the columns set, so the row has to be found by its old value. If
        // id goes from 3 to 5, `where id = :id` would look for row 5 and miss the row being
        // edited.
        UPD_MainTable.modifySql = {QStringLiteral("update item set id = :id, nome = :nome, \"Apelido\" = :Apelido,"),
                                   QStringLiteral("       valor = :valor where id = :OLD_id")};
        UPD_MainTable.deleteSql = {QStringLiteral("delete from item where id = :OLD_id")};
        grade = new ui::DataGrid(clientArea());
        grade->setObjectName(QStringLiteral("cxGrdItem"));
        grade->setDataSource(DS_MainTable);
        grade->addColumn(QStringLiteral("id"), QStringLiteral("Código"), 60);
        // Bound in capitals although the statement spells the field nome, so this column also
        // exercises a name that differs in case.
        grade->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 160);
        grade->addColumn(QStringLiteral("Apelido"), QStringLiteral("Apelido"), 80);
        grade->addColumn(QStringLiteral("valor"), QStringLiteral("Valor"), 80);
        edit = new QLineEdit(clientArea());
        edit->setObjectName(QStringLiteral("edit"));
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(edit);
        layout->addWidget(memo);
        layout->addWidget(grade, 1);
    }

    // The base handler is not called here, so a click only raises the counter.
    void B_NovoClick() override { ++novos; }
    void B_AlteraClick() override { ++alteracoes; }

    ui::DataGrid* grade = nullptr;
    QLineEdit* edit = nullptr;
    QPlainTextEdit* memo = nullptr;
    int novos = 0;
    int alteracoes = 0;
};

// A detail form editing `item` through the browse form's data source: two
// edits, a memo, a grid, a button and a menu item of its own.
class Detalhe : public TF_DetailGrid5 {
public:
    // The form neither creates nor deletes registro, so its lifetime is the caller's matter. Both
    // edits and the grid hang on this one source.
    explicit Detalhe(ui::DataSource* registro)
    {
        setWindowTitle(QStringLiteral("Item"));
        dbNome = new ui::DbEdit(clientArea());
        dbNome->setObjectName(QStringLiteral("dbNome"));
        dbNome->setDataSource(registro);
        dbNome->setDataField(QStringLiteral("nome"));
        dbValor = new ui::DbEdit(clientArea());
        dbValor->setObjectName(QStringLiteral("dbValor"));
        dbValor->setDataSource(registro);
        dbValor->setDataField(QStringLiteral("valor"));
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        grade = new ui::DataGrid(clientArea());
        grade->setObjectName(QStringLiteral("cxGrdItens"));
        grade->setDataSource(registro);
        grade->addColumn(QStringLiteral("id"), QStringLiteral("Código"), 60);
        grade->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 160);
        grade->setEditing(true);
        SpB_Extra = addToolButton(QStringLiteral("SpB_Extra"), QStringLiteral("E&xtra"), QStringLiteral("Extra"),
                                  QStringLiteral("view"), Template_Separator2);
        Extra1 = new QAction(QStringLiteral("E&xtra"), this);
        Extra1->setObjectName(QStringLiteral("Extra1"));
        // insertAction puts the item before N1 and leaves its ownership alone; the form, as
        // parent, deletes Extra1.
        PopupMenu1->insertAction(N1, Extra1);
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(dbNome);
        layout->addWidget(dbValor);
        layout->addWidget(memo);
        layout->addWidget(grade, 1);
        FirstTabField = dbNome;
    }

    // The sender is recorded before the base class runs, so the entry is there whatever the base
    // does next. The base call must stay, because this override would otherwise replace the base
    // form's own work on showing.
    void FormShow(QObject* sender) override
    {
        shows << sender;
        TF_DetailGrid5::FormShow(sender);
    }

    ui::DbEdit* dbNome = nullptr;
    ui::DbEdit* dbValor = nullptr;
    QPlainTextEdit* memo = nullptr;
    ui::DataGrid* grade = nullptr;
    QToolButton* SpB_Extra = nullptr;
    QAction* Extra1 = nullptr;
    // Senders in the order of the calls. A repeated sender is added again, so the size is the
    // number of calls.
    QList<QObject*> shows;
};

// A consult form over `item`.
class Consulta : public TF_Consult_Form5 {
public:
    // query may be null: tests that look only at buttons, keys or focus pass nullptr.
    explicit Consulta(db::Query* query)
    {
        setWindowTitle(QStringLiteral("Consulta de itens"));
        edit = new QLineEdit(clientArea());
        edit->setObjectName(QStringLiteral("edit"));
        memo = new QPlainTextEdit(clientArea());
        memo->setObjectName(QStringLiteral("memo"));
        grade = new ui::DataGrid(clientArea());
        grade->setObjectName(QStringLiteral("grade"));
        grade->setQuery(query);
        grade->addColumn(QStringLiteral("id"), QStringLiteral("Código"), 60);
        grade->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 160);
        grade->addColumn(QStringLiteral("Apelido"), QStringLiteral("Apelido"), 80);
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(edit);
        layout->addWidget(memo);
        layout->addWidget(grade, 1);
        // Connects the column titles to the ordering of the query, so it needs the grid to exist.
        LigaCliqueTitulo(grade);
    }

    QLineEdit* edit = nullptr;
    QPlainTextEdit* memo = nullptr;
    ui::DataGrid* grade = nullptr;
};
