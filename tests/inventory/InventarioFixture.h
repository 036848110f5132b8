/*
 * Prepares a database session, the scripted dialogs and the rows that inventory window tests work
 * on. SetUp connects, writes the shared master data, installs an exception handler that collects
 * messages, and picks the base number b from which the builders derive their keys. A case then
 * builds its rows, opens the register through registro or abre, and lets seam play the user in
 * modal forms. TearDown takes this apart in reverse and fails the case if a scripted step was not
 * used or an error was collected.
 */
#pragma once

#include "ModuleSession.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Query.h"
#include "forms/dialogs/SearchDialogs.h"
#include "inventory/register/TF_Inventario.h"
#include "inventory/register/TF_InventarioDetalhe.h"
#include "session/DataModuleLibrary.h"
#include "ui/Guard.h"
#include "ui/ScriptedInteraction.h"

#include <QCheckBox>
#include <QDate>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <functional>
#include <memory>

// The session connected to the suite's database as the module connects,
// logged in as an ordinary user of the users' role (the superuser only
// prepares what users may not write: master data, stock, the stations'
// rows), the shared search dialog, a scripted seam, and small
// builders of the rows a case needs. Every case takes fresh keys from `b`, a
// number no earlier case of the suite used.
class InventarioFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database belongs to the suite, not to the case, so rows of earlier cases are still
        // there. That is why the inserts below tolerate conflicts and why b has to move on.
        conninfo = testsupport::suiteDatabase(::testing::UnitTest::GetInstance()->current_test_suite()->name());
        sessao = std::make_unique<ModuleSession>(conninfo);
        dataModule = sessao->dataModule.get();
        admin("insert into orvex_fis.empresa (codigo_empresa, razao_social) values"
              " (1, 'Frigorífico Serra Azul Ltda'), (2, 'Entreposto Frio Sul S.A.'), (3, 'Empresa Alheia Ltda')"
              " on conflict do nothing");
        // The user is given companies 1 and 2 but not 3, which leaves one company outside the
        // user's permissions.
        sudo(QStringLiteral("insert into orvex.permissao_empresa_usuario (usuario, codigo_empresa)"
                            " values ($1, 1), ($1, 2) on conflict do nothing"),
             {usuario()});
        // Drops permissions an earlier case may have granted, so each case starts from the same
        // rights.
        sudo(QStringLiteral("delete from orvex.permissao_usuario where usuario = $1"), {usuario()});
        // Updates on conflict instead of doing nothing, because a case may have changed the
        // setting: company 1 goes back to 1 and company 2 to 0.
        admin(
            "insert into orvex_pcp.parametros (codigo_empresa, utiliza_data_base_inventario) values (1, 1), (2, 0)"
            " on conflict (codigo_empresa) do update set utiliza_data_base_inventario = excluded.utiliza_data_base_inventario");
        admin("insert into orvex_pcp.setor_industria (id_setor_industria, descricao) values (1, 'Estoque')"
              " on conflict do nothing");
        // operacao() refers to these two reasons and to sector 1 by their fixed ids, so they must
        // exist before it is called.
        admin("insert into orvex_pcp.motivo_bloqueio (id_motivo_bloqueio, descricao, tipo) values"
              " (1, 'Bloqueio inventário', 'B'), (2, 'Liberação inventário', 'D') on conflict do nothing");

        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        seam = std::make_unique<testsupport::ScriptedInteraction>();
        // The handler captures this fixture, so TearDown has to take it out before the object goes
        // away.
        ui::setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });

        // Today is asked of the database, since the rows are dated with its current_date and the
        // test machine's clock may differ.
        hoje = QDate::fromString(scalar("select current_date").toString(), Qt::ISODate);
        // Derived from storeroom codes alone, which are b * 10 + k. If the highest is 1001, then
        // 1001 / 10 + 1 gives 101. An empty table gives 1, which is raised to 100 below.
        b = scalar("select coalesce(max(codigo_almoxarifado), 0)::bigint / 10 + 1 from orvex_mat.almoxarifado")
                .toLongLong();
        if (b < 100)
            b = 100;
    }

    void TearDown() override
    {
        // The register goes first, while the seam, the handler and the session it works with still
        // exist, so errors raised by closing it are collected too.
        register_.reset();
        // The seam may be missing if SetUp stopped early, as GoogleTest calls TearDown even then.
        if (seam) {
            seam->verifyAllConsumed();
            seam.reset();
        }
        ui::setExceptionHandler({});
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        sessao.reset();
        // A case that provokes an error on purpose has to empty errors itself, or it fails here.
        if (!errors.isEmpty())
            ADD_FAILURE() << "errors the user saw: " << errors.join(QStringLiteral(" | ")).toStdString();
    }

    // ------------------------------------------------------------ database
    db::Database& database() { return sessao->database(); }
    // exec, scalar and count run with the ordinary user's rights, so a missing grant shows up as a
    // failure. Rows that user may not write go through sudo or admin.
    void exec(const QString& sql, const QVariantList& args = {}) { sessao->exec(sql, args); }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) { return sessao->scalar(sql, args); }
    qlonglong count(const QString& sql, const QVariantList& args = {}) { return scalar(sql, args).toLongLong(); }
    // Runs on a connection of its own, as the superuser (permission tables).
    void admin(const char* sql)
    {
        // A failed connection needs no check of its own: libpq then reports a fatal status, and
        // PQerrorMessage holds the connection error. The failure is recorded without stopping the
        // case.
        PGconn* c = PQconnectdb(conninfo.c_str());
        PGresult* r = PQexec(c, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            ADD_FAILURE() << PQerrorMessage(c) << " in " << sql;
        PQclear(r);
        PQfinish(c);
    }
    // The temporary UTF-8 buffer lives until the call returns, which is long enough because the
    // text is not kept.
    void admin(const QString& sql) { admin(sql.toUtf8().constData()); }
    // The superuser's connection, with values bound.
    db::Database& superuser() { return sessao->superuser(); }
    void sudo(const QString& sql, const QVariantList& args = {}) { sessao->sudo(sql, args); }
    QVariant sudoScalar(const QString& sql, const QVariantList& args = {}) { return sessao->sudoScalar(sql, args); }
    static QString usuario() { return ModuleSession::usuario(); }

    // ------------------------------------------------------------ builders
    qlonglong almoxarifado(int empresa = 1, int k = 0)
    {
        // Keep k between 0 and 9. With b = 100, k = 1 gives 1001, but k = 10 gives 1010, which is
        // the first code of b = 101.
        const qlonglong codigo = b * 10 + k;
        sudo(QStringLiteral("insert into orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"
                            " values ($1, $2, $3)"),
             {codigo, QStringLiteral("Almox %1").arg(codigo), empresa});
        return codigo;
    }
    // An operation: kind C/R/B/P, counting by address, with sector and reasons.
    qlonglong operacao(int k, const QString& tipo = QStringLiteral("C"), bool endereco = false, bool setor = true,
                       bool ativo = true)
    {
        const qlonglong codigo = b * 10 + k;
        sudo(QStringLiteral(
                 "insert into orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao, ativo,"
                 " realizar_contagem_endereco, id_setor_industria, id_motivo_bloqueio, id_motivo_desbloqueio)"
                 " values ($1, $2, $3, $4, $5, $6, $7, $8)"),
             {codigo, QStringLiteral("Operação %1").arg(codigo), tipo, ativo ? 1 : 0, endereco ? 1 : 0,
              setor ? QVariant(1) : QVariant(), setor ? QVariant(1) : QVariant(), setor ? QVariant(2) : QVariant()});
        // Without setor the sector and both reasons are null together. With it they point at
        // sector 1 and reasons 1 and 2 from SetUp.
        return codigo;
    }
    // The reason's kind is given by the caller, and ativo = false stores an inactive one. Its id
    // follows b * 10 + k like the storerooms, in a table of its own.
    qlonglong motivo(int k, const QString& tipo, bool ativo = true)
    {
        const qlonglong id = b * 10 + k;
        sudo(QStringLiteral(
                 "insert into orvex_pcp.motivo_inventario (id_motivo_inventario, descricao, tipo_operacao, ativo)"
                 " values ($1, $2, $3, $4)"),
             {id, QStringLiteral("Motivo %1").arg(id), tipo, ativo ? 1 : 0});
        return id;
    }
    qlonglong inventario(qlonglong almox, qlonglong operacao, int situacao = 0,
                         const QString& tipo = QStringLiteral("I"))
    {
        // The id comes from the sequence and not from b, so a case has to keep the returned value.
        // The stock base date is set to yesterday, one day before the inventory's date.
        const qlonglong id = scalar("select nextval('orvex_pcp.sq_inventario')").toLongLong();
        // Prepared state, in any situation: the superuser writes it.
        sudo(QStringLiteral("insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao,"
                            " data_base_estoque, tipo_operacao, codigo_operacao) values ($1, current_date, $2, $3,"
                            " current_date - 1, $4, $5)"),
             {id, almox, situacao, tipo, operacao});
        return id;
    }
    // A chamber whose addresses read "R01-C02-N3" (street 2/2, column 6/2,
    // level 9/1; no slot).
    qlonglong camara(int k = 0)
    {
        // The same number serves as the chamber's id and as its code, so a test can type the
        // returned value into a chamber field.
        const qlonglong id = b * 10 + k;
        sudo(QStringLiteral(
                 "insert into orvex_mat.camara (id_camara, codigo_camara, descricao, posicao_rua, tamanho_rua,"
                 " posicao_coluna, tamanho_coluna, posicao_nivel, tamanho_nivel)"
                 " values ($1, $1, $2, 2, 2, 6, 2, 9, 1)"),
             {id, QStringLiteral("Câmara %1").arg(id)});
        return id;
    }
    qlonglong endereco(qlonglong almox, qlonglong camara, int busca, const QString& descricao)
    {
        // The id is built from busca and not from the storeroom, so busca must differ between all
        // addresses of a case and stay below 1000. With b = 100, busca 6 gives 100006.
        const qlonglong id = b * 1000 + busca;
        sudo(
            QStringLiteral("insert into orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado,"
                           " busca, descricao, id_camara) values ($1, $2, $3, $4, $5)"),
            {id, almox, busca, descricao, camara});
        return id;
    }
    // Unit CX and material 1 are needed by each product row. Repeated calls do no harm, as
    // existing rows are left alone.
    void unidadeMaterial()
    {
        admin("insert into orvex_mat.unidade_medida values ('CX', 'Caixa') on conflict do nothing");
        admin(
            "insert into orvex_mat.material (codigo_material, descricao) values (1, 'Carnes') on conflict do nothing");
    }
    // Product b*100+k with the code of the same digits.
    qlonglong produto(int k)
    {
        unidadeMaterial();
        const qlonglong seq = b * 100 + k;
        // The placeholders are out of order: $3 is the code and $2 the description. With b = 100
        // and k = 4 the key is 10004 and the code "10004".
        sudo(QStringLiteral("insert into orvex_ven.produto (sequencial_produto, codigo_produto, descricao,"
                            " codigo_unidade_medida, codigo_material) values ($1, $3, $2, 'CX', 1)"),
             {seq, QStringLiteral("Produto %1").arg(seq), QString::number(seq)});
        return seq;
    }
    // Returns the id the database gave the lot, not the box number b * 100000 + k. Pass a null
    // QVariant as endereco for a box without an address. The company is fixed at 1, so almox
    // should belong to it.
    qlonglong lote(qlonglong produto, qlonglong almox, const QVariant& endereco, int k)
    {
        const qlonglong caixa = b * 100000 + k;
        return sudoScalar(QStringLiteral(
                              "insert into orvex_pcp.lote_entrada (numero_caixa, sequencial_produto, codigo_empresa,"
                              " codigo_almoxarifado, id_endereco_almoxarifado, data_producao, data_etiqueta)"
                              " values ($1, $2, 1, $3, $4, current_date - 10, now()) returning id_lote_entrada"),
                          {caixa, produto, almox, endereco})
            .toLongLong();
    }
    // Unlike the builders above, this insert runs as the ordinary user, so it also depends on that
    // user's rights to the table.
    qlonglong inventarioProduto(qlonglong inventario, qlonglong produto)
    {
        return scalar(QStringLiteral("insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario,"
                                     " sequencial_produto) values (nextval('orvex_pcp.sq_inventario_produto'), $1, $2)"
                                     " returning id_inventario_produto"),
                      {inventario, produto})
            .toLongLong();
    }

    // Releases count contagem of the inventory.
    void libera(qlonglong inv, int contagem)
    {
        sudo(QStringLiteral(
                 "insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada,"
                 " data_liberacao, usuario_liberacao) values ($1, $2, now(), 'TESTE')"),
             {inv, contagem});
    }

    // ------------------------------------------------------------ windows
    // The register shown modelessly, with its first refresh done.
    TF_Inventario& registro()
    {
        // Created on first use, so prepare rows before the first call if the register should list
        // them when it opens. Later calls return the same window without refreshing it.
        if (!register_) {
            register_ = std::make_unique<TF_Inventario>();
            register_->show();
        }
        return *register_;
    }
    // Moves the register to the header with that id (shown under its filters).
    bool vaiPara(qlonglong id)
    {
        // Returns false when the row is not in the loaded list, even if the inventory exists, so
        // callers should assert the result.
        return registro().MainTable->locate(QStringLiteral("ID_INVENTARIO"), {static_cast<double>(id)});
    }
    QList<qlonglong> idsListados()
    {
        // Collects the ids in the order of the list, so a test can check sorting as well as
        // filtering.
        QList<qlonglong> ids;
        db::Query& t = *registro().MainTable;
        for (int r = 0; r < t.recordCount(); ++r)
            ids << t.valueAt(r, t.fieldByName(QStringLiteral("ID_INVENTARIO")).index()).toLongLong();
        return ids;
    }
    QStringList shownTexts() const { return seam->shownTexts(); }
    // Opens the header in the detail form (as "&Altera" does) and runs the
    // action while it is shown.
    void abre(qlonglong id, const std::function<void(TF_InventarioDetalhe&)>& action)
    {
        TF_Inventario& r = registro();
        // The box is ticked and the search repeated first, because vaiPara finds only what the
        // register currently lists.
        r.CkB_Finalizado->setChecked(true);
        r.B_LocalizaClick();
        // A failed assertion leaves only this helper. The calling case goes on, and action has not
        // run.
        ASSERT_TRUE(vaiPara(id));
        // action is captured by reference, so the form must open and close within B_AlteraClick,
        // before abre returns. The cast relies on the window name given here.
        seam->expectModal(QStringLiteral("F_InventarioDetalhe"),
                          [&](QDialog& w) { action(static_cast<TF_InventarioDetalhe&>(w)); });
        r.B_AlteraClick();
    }

    std::string conninfo;
    // Members are destroyed in reverse order of declaration, so register_ goes before seam and
    // sessao, the order TearDown follows too. Keep it when adding fields.
    std::unique_ptr<ModuleSession> sessao;
    TDataModule_Library* dataModule = nullptr; // owned by sessao
    std::unique_ptr<testsupport::ScriptedInteraction> seam;
    std::unique_ptr<TF_Inventario> register_;
    QStringList errors;
    QDate hoje;
    qlonglong b = 0;
};
