// Nothing lost, nothing twice: a scan sent again is stored once, stations
// reading the same box at once store it once, scans made while the database
// is out of reach survive the station's restart and are stored once when it
// returns, and a finish that came first keeps them out of the inventory.
#include "EstacaoFixture.h"
#include "ProxyLocal.h"

#include "db/ConnInfo.h"

#include <QUuid>

#include <libpq-fe.h>

#include <thread>

namespace {

class EnvioEstacaoTest : public EstacaoFixture {
protected:
    std::unique_ptr<ProxyLocal> proxy()
    {
        const db::ConnKeywords c = *db::parseConnInfo(QString::fromStdString(conninfo));
        auto p = std::make_unique<ProxyLocal>(
            QStringLiteral("%1/.s.PGSQL.%2").arg(c.value(QStringLiteral("host")), c.value(QStringLiteral("port"))),
            pasta.path(), 5999);
        alvo = p->conninfo(c.value(QStringLiteral("dbname")));
        return p;
    }

    coleta::Registro caixa(const Camara& k, qlonglong lote)
    {
        coleta::Registro r;
        r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        r.acao = QLatin1Char('C');
        r.inventario = k.inventario;
        r.contagem = 1;
        r.idInventarioEndereco = cenario
                                     ->valor("select id_inventario_endereco from orvex_pcp.inventario_endereco"
                                             " where id_inventario = $1 and id_endereco_almoxarifado = $2",
                                             {k.inventario, k.enderecos[1]})
                                     .toLongLong();
        r.numeroCaixa = cenario->numeroCaixa(lote);
        r.bruta = QString::number(r.numeroCaixa);
        return r;
    }

    int linhasDe(qlonglong inventario) { return contagens(inventario).size(); }

    // The station on the way through the proxy, counting the second address.
    std::unique_ptr<ProxyLocal> contaPelaRede(const Camara& k)
    {
        std::unique_ptr<ProxyLocal> rede = proxy();
        abreJanela();
        entra();
        escolhe(k.inventario);
        le(etiquetaEndereco(k, 1));
        return rede;
    }
};

TEST_F(EnvioEstacaoTest, AScanSentTwiceOrByFourStationsAtOnceIsStoredOnce)
{
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});
    coleta::Servidor s(servidorEstacao, QString::fromStdString(testlogin::estacao()),
                       QString::fromStdString(testlogin::senhaEstacao()));
    const coleta::Registro r = caixa(k, k.segundo[0]);
    EXPECT_EQ(s.envia(r, QStringLiteral("E1")).resultado, QStringLiteral("CONTADA"));
    const coleta::Retorno denovo = s.envia(r, QStringLiteral("E1")); // the answer was lost: sent again
    EXPECT_TRUE(denovo.repetida);
    EXPECT_EQ(linhasDe(k.inventario), 1);

    // Four stations read the same box in the same instant.
    const coleta::Registro outra = caixa(k, k.segundo[1]);
    const std::string alvoLibpq =
        (servidorEstacao
         + QStringLiteral(" user=%1 password=%2")
               .arg(QString::fromStdString(testlogin::estacao()), QString::fromStdString(testlogin::senhaEstacao())))
            .toStdString();
    std::vector<std::string> resultados(4);
    std::vector<std::thread> estacoes;
    for (int i = 0; i < 4; ++i)
        estacoes.emplace_back([&, i] {
            PGconn* c = PQconnectdb(alvoLibpq.c_str());
            const std::string sql = "select resultado from pkg_estacao.registra_caixa(gen_random_uuid(), "
                + std::to_string(k.inventario) + ", 1, " + std::to_string(outra.idInventarioEndereco) + ", "
                + std::to_string(outra.numeroCaixa) + ", 'x', null, null, 'E" + std::to_string(i) + "')";
            PGresult* res = PQexec(c, sql.c_str());
            resultados[i] = PQresultStatus(res) == PGRES_TUPLES_OK ? PQgetvalue(res, 0, 0) : PQresultErrorMessage(res);
            PQclear(res);
            PQfinish(c);
        });
    for (std::thread& t : estacoes)
        t.join();
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados, (std::vector<std::string>{"CONTADA", "JA_CONTADA", "JA_CONTADA", "JA_CONTADA"}));
    EXPECT_EQ(linhasDe(k.inventario), 2);
}

TEST_F(EnvioEstacaoTest, ScansWhileTheDatabaseIsOutOfReachSurviveARestartAndAreStoredOnce)
{
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});
    const std::unique_ptr<ProxyLocal> rede = contaPelaRede(k);
    le(etiqueta(k.segundo[0]));
    le(etiqueta(k.segundo[1]));
    EXPECT_EQ(linhasDe(k.inventario), 2);

    rede->corta();
    for (int i = 2; i < 4; ++i)
        le(etiqueta(k.segundo[i]));
    le(etiqueta(k.terceiro[0]));
    EXPECT_EQ(aviso(), QStringLiteral("GUARDADA — SEM CONEXÃO"));
    EXPECT_EQ(sinal(), coleta::Sinal::Guardada);
    EXPECT_EQ(detalhe(),
              QStringLiteral("Caixa %1 guardada nesta estação; 3 aguardando envio.").arg(numero(k.terceiro[0])));
    // Undone before it was ever sent: simply not sent.
    QTest::mouseClick(janela->paginaLeitura()->B_Desfazer, Qt::LeftButton);
    coleta::PaginaLeitura* pagina = janela->paginaLeitura();
    EXPECT_EQ(pagina->L_Conexao->text(), QStringLiteral("SEM CONEXÃO · 2 leituras aguardando envio"));
    EXPECT_EQ(pagina->L_Contadores->text(), QStringLiteral("Endereço: 4 caixas    Contagem: 4 caixas"));

    // The station dies and starts again on its journal; the database is
    // still out of reach, then comes back.
    abreJanela();
    entra();
    EXPECT_TRUE(janela->L_Entrada->text().startsWith(QStringLiteral("O servidor não responde")))
        << janela->L_Entrada->text().toStdString();
    rede->restaura();
    QTest::mouseClick(janela->B_Entrar, Qt::LeftButton);
    ASSERT_EQ(janela->Paginas->currentWidget(), janela->P_Contagens) << janela->L_Entrada->text().toStdString();
    EXPECT_EQ(janela->estacao()->aguardando(), 0);

    QStringList esperado;
    for (int i = 0; i < 4; ++i)
        esperado << linha(k.segundo[i], k.enderecos[1], {}, etiqueta(k.segundo[i]));
    EXPECT_EQ(contagens(k.inventario), esperado);
    // Sending the journal again changes nothing.
    coleta::Servidor s(alvo, QString::fromStdString(testlogin::estacao()),
                       QString::fromStdString(testlogin::senhaEstacao()));
    for (const coleta::Registro& r : diario->daContagem(k.inventario, 1))
        if (r.estado == coleta::Registro::Estado::Enviado) {
            EXPECT_TRUE(s.envia(r, QStringLiteral("ESTACAO-1")).repetida) << r.bruta.toStdString();
        }
    EXPECT_EQ(contagens(k.inventario), esperado);
}

// Behind a long backlog a scan is kept, not sent at once: the backlog goes
// out a slice at a time, with the window answering between slices.
TEST_F(EnvioEstacaoTest, ALongBacklogGoesOutInSlicesBehindTheNewScans)
{
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});
    const std::unique_ptr<ProxyLocal> rede = contaPelaRede(k);
    rede->corta();
    for (int i = 0; i < 60; ++i)
        le(QStringLiteral("999%1").arg(i, 8, 10, QLatin1Char('0'))); // no such boxes: refused once sent
    rede->restaura();
    janela->estacao()->sincroniza(1); // the server answers again
    le(etiqueta(k.segundo[0]));
    EXPECT_EQ(aviso(), QStringLiteral("GUARDADA — NA FILA DE ENVIO"));
    EXPECT_EQ(janela->estacao()->aguardando(), 60);
    QTest::mouseClick(janela->paginaLeitura()->B_Enviar, Qt::LeftButton);
    EXPECT_EQ(janela->estacao()->aguardando(), 10) << "one slice inside the click";
    // The next slice runs from the event loop.
    for (int i = 0; i < 10 && janela->estacao()->aguardando() > 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(janela->estacao()->aguardando(), 0);
    EXPECT_EQ(contagens(k.inventario), QStringList{linha(k.segundo[0], k.enderecos[1], {}, etiqueta(k.segundo[0]))});
}

TEST_F(EnvioEstacaoTest, AFinishThatCameFirstStopsTheStationAndKeepsItsWaitingScansOut)
{
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});
    const std::unique_ptr<ProxyLocal> rede = contaPelaRede(k);
    le(etiqueta(k.segundo[0]));
    rede->corta();
    le(etiqueta(k.segundo[1]));
    le(etiqueta(k.segundo[2]));

    // Meanwhile the office finishes the count.
    cenario->exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {k.inventario});
    cenario->exec("begin");
    cenario->exec("update orvex_pcp.inventario set situacao = 2 where id_inventario = $1", {k.inventario});
    ASSERT_EQ(cenario->erro("select pkg_inventario.finalizar_inventario($1, 1)", {k.inventario}), QString());
    cenario->exec("commit");
    rede->restaura();
    seam.expectMessage(QStringLiteral("A contagem foi encerrada no servidor; não é mais possível contar nela."));
    QTest::mouseClick(janela->paginaLeitura()->B_Enviar, Qt::LeftButton);
    EXPECT_EQ(janela->Paginas->currentWidget(), janela->P_Contagens);
    EXPECT_EQ(linhasDe(k.inventario), 1);
    int recusadas = 0;
    for (const coleta::Registro& r : diario->daContagem(k.inventario, 1))
        recusadas += r.estado == coleta::Registro::Estado::Recusado;
    EXPECT_EQ(recusadas, 2);
    EXPECT_EQ(janela->estacao()->aguardando(), 0);
    // A login with psql cannot write into the finished inventory either.
    coleta::Servidor s(alvo, QString::fromStdString(testlogin::estacao()),
                       QString::fromStdString(testlogin::senhaEstacao()));
    EXPECT_THROW(s.envia(caixa(k, k.segundo[3]), QStringLiteral("X")), coleta::ContagemEncerrada);
}

} // namespace
