#pragma once

// A counting station on the suite's database, logged in through its window
// as a station's login (a member of orvex_coletor only), driven by real key
// and mouse events as a keyboard-wedge scanner and an operator would.
#include "Cenario.h"
#include "ScriptedInteraction.h"
#include "SuiteFixture.h"
#include "UsuarioComum.h"

#include "Diario.h"
#include "EntradaLeitor.h"
#include "Estacao.h"
#include "PaginaLeitura.h"
#include "TF_Estacao.h"

#include "gs1/CheckDigit.h"
#include "gs1/ElementString.h"
#include "ui/Guard.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline const QString PrefixoTeste = QStringLiteral("7891234");

// An address inventory counted by pallet: a pallet of four boxes at the
// first address, loose boxes at the second (four) and third (three); outside
// its stock a shipped box and a box at an address it does not cover; and a
// box of another company.
struct Camara {
    qlonglong empresa = 0;
    qlonglong almoxarifado = 0;
    qlonglong inventario = 0;
    qlonglong produto = 0;
    QList<qlonglong> enderecos; // the inventory's three, then one outside it
    QList<qlonglong> buscas;
    qlonglong pallet = 0;
    QList<qlonglong> noPallet, segundo, terceiro;
    qlonglong expedida = 0, foraDoInventario = 0, outraEmpresa = 0;
};

class EstacaoFixture : public SuiteFixture {
protected:
    void SetUp() override
    {
        SuiteFixture::SetUp();
        cenario = std::make_unique<Cenario>(*database);
        ui::setInteraction(&seam);
        ui::setExceptionHandler([this](const std::exception& e) { erros << QString::fromUtf8(e.what()); });
        servidorEstacao = QString::fromStdString(testlogin::connInfoSemUsuario(conninfo));
    }

    void TearDown() override
    {
        janela.reset();
        diario.reset();
        ui::setExceptionHandler({});
        ui::setInteraction(nullptr);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    }

    void daAcesso(qlonglong empresa)
    {
        cenario->exec("insert into orvex.permissao_empresa_usuario (usuario, codigo_empresa) values ($1, $2)"
                      " on conflict do nothing",
                      {QString::fromStdString(testlogin::estacao()), empresa});
    }

    // A desktop user's login (inv_escritorio, password "escritorio-teste"):
    // of the users' role only, whatever other tests grant their own logins.
    void criaEscritorio()
    {
        cenario->exec(
            "do $$ begin perform pg_advisory_xact_lock(hashtext('inv_balconista'));"
            " if not exists (select 1 from pg_roles where rolname = 'inv_escritorio') then"
            "   create role inv_escritorio login password 'escritorio-teste'; grant orvex_user to inv_escritorio;"
            " end if; end $$");
    }

    Camara camara(const OperacaoTeste& op)
    {
        Cenario& c = *cenario;
        Camara k;
        k.empresa = c.empresa();
        c.exec("update orvex_fis.empresa set prefixo_gs1 = $2 where codigo_empresa = $1", {k.empresa, PrefixoTeste});
        k.almoxarifado = c.almoxarifado(k.empresa);
        const qlonglong cam = c.camara();
        for (int i = 1; i <= 4; ++i) {
            k.enderecos << c.endereco(k.almoxarifado, cam, QStringLiteral("C1-R01-C0%1-N1-A1").arg(i));
            k.buscas << c.valor("select busca from orvex_mat.endereco_almoxarifado where id_endereco_almoxarifado = $1",
                                {k.enderecos.last()})
                            .toLongLong();
        }
        k.produto = c.produto();
        k.pallet = c.pallet(k.almoxarifado, k.enderecos[0]);
        for (int i = 0; i < 4; ++i)
            k.noPallet << c.caixa(k.produto, k.almoxarifado, {k.enderecos[0], k.pallet, 10.0 + i});
        for (int i = 0; i < 4; ++i)
            k.segundo << c.caixa(k.produto, k.almoxarifado, {k.enderecos[1], {}, 20.0 + i});
        for (int i = 0; i < 3; ++i)
            k.terceiro << c.caixa(k.produto, k.almoxarifado, {k.enderecos[2], {}, 30.0 + i});
        CaixaTeste expedida{k.enderecos[1]};
        expedida.expedido = 1;
        k.expedida = c.caixa(k.produto, k.almoxarifado, expedida);
        k.foraDoInventario = c.caixa(k.produto, k.almoxarifado, {k.enderecos[3]});
        const qlonglong outra = c.empresa();
        k.outraEmpresa = c.caixa(c.produto(), c.almoxarifado(outra));
        k.inventario = c.inventario(k.almoxarifado, c.operacao(op));
        if (op.endereco)
            for (int e = 0; e < 3; ++e)
                c.itemEndereco(k.inventario, k.enderecos[e]);
        daAcesso(k.empresa);
        return k;
    }

    // The box's GS1-128 label as the scanner sends it, "]C1" first: GTIN,
    // weight, production and expiry dates, the box number.
    QString etiqueta(qlonglong caixa, std::optional<double> peso = {}, std::optional<QDate> validade = {})
    {
        const QStringList v = cenario
                                  ->linhas("select numero_caixa, peso, data_producao, data_validade"
                                           " from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                                           {caixa})
                                  .first()
                                  .split(QLatin1Char('|'));
        const QString gtin13 = QStringLiteral("1789100000001");
        gs1::ElementString e;
        e.add(QStringLiteral("01"), gtin13 + QString::number(gs1::checkDigit(gtin13)));
        e.addNetKg(peso ? *peso : v[1].toDouble());
        e.addDate(QStringLiteral("11"), QDate::fromString(v[2], Qt::ISODate));
        e.addDate(QStringLiteral("17"), validade ? *validade : QDate::fromString(v[3], Qt::ISODate));
        e.add(QStringLiteral("21"), v[0]);
        return QStringLiteral("]C1") + e.scanned();
    }

    QString etiquetaPallet(qlonglong pallet) const { return QStringLiteral("]C100") + gs1::sscc(PrefixoTeste, pallet); }

    QString etiquetaEndereco(const Camara& k, int i) const
    {
        return QStringLiteral("END%1-%2").arg(k.almoxarifado).arg(k.buscas[i]);
    }

    QString numero(qlonglong caixa) { return QString::number(cenario->numeroCaixa(caixa)); }

    void abreJanela(const QString& arquivoDiario = {})
    {
        janela.reset();
        diario.reset();
        diario = std::make_unique<coleta::Diario>(arquivoDiario.isEmpty()
                                                      ? pasta.filePath(QStringLiteral("diario.sqlite"))
                                                      : arquivoDiario);
        janela = std::make_unique<coleta::TF_Estacao>(alvo.isEmpty() ? servidorEstacao : alvo, *diario,
                                                      QStringLiteral("ESTACAO-1"), 0.1);
        janela->show();
    }

    // The operator logs in with the station's login.
    void entra()
    {
        QTest::keyClicks(janela->E_Usuario, QString::fromStdString(testlogin::estacao()));
        QTest::keyClicks(janela->E_Senha, QString::fromStdString(testlogin::senhaEstacao()));
        QTest::mouseClick(janela->B_Entrar, Qt::LeftButton);
    }

    void escolhe(qlonglong inventario, int contagem = 1)
    {
        auto* b = janela->findChild<QPushButton*>(QStringLiteral("B_Contagem_%1_%2").arg(inventario).arg(contagem));
        ASSERT_NE(b, nullptr) << janela->L_Contagens->text().toStdString() << " / "
                              << janela->L_Entrada->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(janela->Paginas->currentWidget(), janela->paginaLeitura());
    }

    // Types a scan as a keyboard-wedge scanner does: the characters, GS as
    // Ctrl+] (or as the ASCII 29 character itself), then Enter (or Tab).
    void le(const QString& scan, bool gsComoCaractere = false, bool comTab = false)
    {
        coleta::EntradaLeitor* e = janela->paginaLeitura()->E_Leitura;
        for (const QChar ch : scan) {
            if (ch == gs1::GroupSeparator) {
                if (gsComoCaractere)
                    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                else
                    QTest::keyClick(e, Qt::Key_BracketRight, Qt::ControlModifier);
            } else {
                QTest::keyClicks(e, QString(ch));
            }
        }
        QTest::keyClick(e, comTab ? Qt::Key_Tab : Qt::Key_Return);
    }

    // With INV_GRAB_DIR set, a picture of the window for looking at it.
    void fotografa(const QString& nome) const
    {
        const QString dir = qEnvironmentVariable("INV_GRAB_DIR");
        if (!dir.isEmpty())
            janela->grab().save(QDir(dir).filePath(QStringLiteral("estacao-%1.png").arg(nome)));
    }

    QString aviso() const { return janela->paginaLeitura()->L_Aviso->text(); }
    QString detalhe() const { return janela->paginaLeitura()->L_Detalhe->text(); }
    coleta::Sinal sinal() const
    {
        return static_cast<coleta::Sinal>(janela->paginaLeitura()->P_Aviso->property("sinal").toInt());
    }

    // "box|count|address|pallet|machine|reading" of the inventory's box counts, by box.
    QStringList contagens(qlonglong inventario)
    {
        return cenario->linhas(
            "select ic.id_lote_entrada, ic.numero_contagem, ic.id_endereco_almoxarifado, ic.id_pallet,"
            "       ic.maquina_criacao, ic.leitura, ic.usuario_criacao"
            "  from orvex_pcp.inventario_contagem ic"
            "  join orvex_pcp.inventario_produto ip on ip.id_inventario_produto = ic.id_inventario_produto"
            " where ip.id_inventario = $1 order by ic.id_lote_entrada",
            {inventario});
    }

    static QString linha(qlonglong caixa, qlonglong endereco, const QVariant& pallet, const QString& leitura)
    {
        return QStringLiteral("%1|1|%2|%3|ESTACAO-1|%4|%5")
            .arg(caixa)
            .arg(endereco)
            .arg(pallet.isNull() ? QStringLiteral("null") : pallet.toString(), leitura,
                 QString::fromStdString(testlogin::estacao()));
    }

    std::unique_ptr<Cenario> cenario;
    testsupport::ScriptedInteraction seam;
    QStringList erros;
    QString servidorEstacao;
    QString alvo; // another way to the server (the proxy of the offline tests)
    QTemporaryDir pasta;
    std::unique_ptr<coleta::Diario> diario;
    std::unique_ptr<coleta::TF_Estacao> janela;
};
