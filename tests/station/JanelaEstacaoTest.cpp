// The station window driven as in the freezer: a scanner typing labels into
// the scan field, the operator touching buttons. Every kind of feedback, the
// counters and the list, the undo; then the finish adjusts exactly the stock
// the scans describe.
#include "EstacaoFixture.h"
#include "Etiquetas.h"
#include "OutputReaders.h"

#include "gs1/Parser.h"

namespace {

using coleta::Sinal;

// Each test builds a storeroom with camara(), drives the window through the fixture's own helpers
// and then checks both what the operator sees and what the database holds. The order is the same
// wherever a count is made: open the window, log in, choose the inventory, scan.
class JanelaEstacaoTest : public EstacaoFixture {};

TEST_F(JanelaEstacaoTest, AWholeAddressCountWithEveryKindOfFeedback)
{
    // With both options set to 1 the station wants an address before any box, and a pallet label
    // counts the whole pallet. The default OperacaoTeste, used further down, asks for boxes
    // straight away.
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});
    abreJanela();
    fotografa(QStringLiteral("entrada"));
    entra();
    fotografa(QStringLiteral("contagens"));
    escolhe(k.inventario);
    EXPECT_EQ(aviso(), QStringLiteral("LEIA O ENDEREÇO"));

    // One scan and the feedback expected of it. The beeps follow the signal: one for Contada, two
    // for Atencao, three for Erro.
    struct Passo {
        QString scan;
        QString aviso;
        Sinal sinal;
        QString detalheContem;
        int bipes;
    };
    // The day comes from the database, not from the clock of the test's machine, so "yesterday" on
    // a label is measured against the server's date.
    const QDate hoje = QDate::fromString(scalar("select current_date").toString(), Qt::ISODate);
    // Where the boxes in k.terceiro are kept according to the stock; the same address is opened
    // later as the third one.
    const QString outroEndereco = QStringLiteral("C1-R01-C03-N1-A1");
    // The order of the rows matters. The first box is refused because no address is open yet; the
    // second row opens one, and the same box then counts. The row after that repeats it to get "JÁ
    // CONTADA". The last row names an address outside the inventory and must leave the open one in
    // place.
    const std::vector<Passo> passos = {
        {etiqueta(k.segundo[0]), "LEIA O ENDEREÇO", Sinal::Erro, "antes das caixas", 3},
        {etiquetaEndereco(k, 1), "ENDEREÇO C1-R01-C02-N1-A1", Sinal::Contada, "Leia as caixas", 1},
        {etiqueta(k.segundo[0]), "CONTADA", Sinal::Contada, numero(k.segundo[0]), 1},
        {etiqueta(k.segundo[0]), "JÁ CONTADA", Sinal::Atencao, "Nada foi gravado de novo", 2},
        {etiqueta(k.segundo[1], 25.0), "CONTADA", Sinal::Atencao,
         "PESO DIVERGENTE: etiqueta 25,000 kg, estoque 21,000 kg", 2},
        {etiqueta(k.segundo[2], {}, hoje.addDays(-1)), "CONTADA", Sinal::Atencao,
         "VALIDADE VENCIDA em " + hoje.addDays(-1).toString("dd/MM/yyyy"), 2},
        {etiqueta(k.terceiro[0]), "CONTADA — OUTRO ENDEREÇO", Sinal::Atencao, "Estava em " + outroEndereco, 2},
        {etiqueta(k.expedida), "CONTADA — FORA DO ESTOQUE", Sinal::Atencao, "expedida", 2},
        {QStringLiteral("99999999999"), "ETIQUETA DESCONHECIDA", Sinal::Erro, "Caixa 99999999999 não existe", 3},
        {numero(k.outraEmpresa), "CAIXA DE OUTRA EMPRESA", Sinal::Erro, "Não contada", 3},
        {QStringLiteral("]C10117891000000015"), "ETIQUETA INVÁLIDA", Sinal::Erro, "dígito verificador", 3},
        {etiquetaEndereco(k, 3), "ENDEREÇO FORA DO INVENTÁRIO", Sinal::Erro, "não é um endereço deste inventário", 3},
    };
    for (const Passo& p : passos) {
        // The seam's beep count keeps growing, so each step compares the difference and not the
        // total.
        const int antes = seam.beeps();
        le(p.scan);
        EXPECT_EQ(aviso(), p.aviso) << p.scan.toStdString() << " → " << detalhe().toStdString();
        EXPECT_EQ(sinal(), p.sinal) << p.scan.toStdString();
        EXPECT_TRUE(detalhe().contains(p.detalheContem)) << p.scan.toStdString() << " → " << detalhe().toStdString();
        EXPECT_EQ(seam.beeps() - antes, p.bipes) << p.scan.toStdString();
        // The picture is named after the row's index, 0 to 11. The subtraction works only because
        // p is a reference into the vector; a copy would have an unrelated address.
        fotografa(QStringLiteral("%1").arg(&p - passos.data()));
    }
    coleta::PaginaLeitura* pagina = janela->paginaLeitura();
    // Five boxes count: three of k.segundo, k.terceiro[0] and the dispatched one. The repeated
    // scan and the refused ones add nothing, and the address counter survives the refused address.
    EXPECT_EQ(pagina->L_Contadores->text(), QStringLiteral("Endereço: 5 caixas    Contagem: 5 caixas"));

    // The box that was not there after all comes off with the undo.
    QTest::mouseClick(pagina->B_Desfazer, Qt::LeftButton);
    // Undo takes back the last box that was counted, not the last scan: four refused scans came
    // after k.expedida.
    EXPECT_EQ(aviso(), QStringLiteral("LEITURA DESFEITA"));
    EXPECT_EQ(detalhe(), QStringLiteral("Caixa %1 retirada da contagem.").arg(numero(k.expedida)));
    EXPECT_EQ(pagina->L_Contadores->text(), QStringLiteral("Endereço: 4 caixas    Contagem: 4 caixas"));
    EXPECT_EQ(pagina->LB_Leituras->count(), 7); // this address's scans journaled, newest first
    // section() drops the text before the first space, so only the rest is compared; the leading
    // space in the expected text is the second of two separators. The invalid label and the
    // refused address were scanned later, yet they are not at the top, so they leave no row here.
    EXPECT_EQ(pagina->LB_Leituras->item(0)->text().section(QLatin1Char(' '), 1),
              QStringLiteral(" Caixa %1  CAIXA DE OUTRA EMPRESA").arg(numero(k.outraEmpresa)));
    // The undone box keeps its row, now marked "desfeita". Row 1, between the two checked, belongs
    // to the unknown box number.
    EXPECT_EQ(pagina->LB_Leituras->item(2)->text().section(QLatin1Char(' '), 1),
              QStringLiteral(" Caixa %1  desfeita").arg(numero(k.expedida)));
    // The click on the button must not keep the focus, or the scanner's next keystrokes would miss
    // the scan field.
    EXPECT_EQ(janela->focusWidget(), pagina->E_Leitura);

    // The pallet at the first address: every box on it, one total. Its GS
    // arrives as the character itself here, and the scans end with Tab.
    le(etiquetaEndereco(k, 0), true, true);
    le(etiquetaPallet(k.pallet), true, true);
    EXPECT_EQ(aviso(), QStringLiteral("PALLET CONTADO"));
    EXPECT_EQ(detalhe(), QStringLiteral("Pallet %1: 4 caixas, 46,000 kg").arg(k.pallet));
    // Third address: typed by hand, the plain box numbers.
    QTest::mouseClick(pagina->B_TrocarEndereco, Qt::LeftButton);
    // The button makes the station expect an address again, so a bare number is looked up as one
    // here. The same kind of input in the next two scans is taken as a box number.
    le(QString::number(k.buscas[2]));
    EXPECT_EQ(aviso(), QStringLiteral("ENDEREÇO C1-R01-C03-N1-A1"));
    le(numero(k.terceiro[1]));
    le(numero(k.terceiro[2]));
    // Four boxes at the second address after the undo, four on the pallet and two here make 10.
    EXPECT_EQ(pagina->L_Contadores->text(), QStringLiteral("Endereço: 2 caixas    Contagem: 10 caixas"));
    EXPECT_EQ(pagina->L_Conexao->text(), QStringLiteral("Conectado · todas as leituras enviadas"));

    // What the comparison reads: one row per box found, where it was found,
    // the raw scan kept; the pallet's boxes with its total.
    QStringList esperado;
    // Boxes counted through the pallet have a row each, and all of them carry the pallet's label
    // as their raw scan.
    for (const qlonglong c : k.noPallet)
        esperado << linha(c, k.enderecos[0], k.pallet, etiquetaPallet(k.pallet));
    // The optional weight and date must repeat those used in the scan table, since the raw label
    // text is part of the row. k.segundo[3] was never scanned and k.expedida was undone, so
    // neither is expected.
    for (int i = 0; i < 3; ++i)
        esperado << linha(k.segundo[i], k.enderecos[1], {},
                          etiqueta(k.segundo[i], i == 1 ? std::optional(25.0) : std::nullopt,
                                   i == 2 ? std::optional(hoje.addDays(-1)) : std::nullopt));
    // Recorded under the second address, where it was scanned, and not under the third, where the
    // stock had it.
    esperado << linha(k.terceiro[0], k.enderecos[1], {}, etiqueta(k.terceiro[0]));
    esperado << linha(k.terceiro[1], k.enderecos[2], {}, numero(k.terceiro[1]));
    esperado << linha(k.terceiro[2], k.enderecos[2], {}, numero(k.terceiro[2]));
    // Both lists are sorted as text, so the comparison does not depend on the order in which the
    // rows are returned.
    esperado.sort();
    QStringList gravado = contagens(k.inventario);
    gravado.sort();
    EXPECT_EQ(gravado, esperado);
    EXPECT_EQ(cenario->linhas("select cp.volume, cp.peso from orvex_pcp.inventario_contagem_pallet cp"
                              " join orvex_pcp.inventario_endereco ie using (id_inventario_endereco)"
                              " where ie.id_inventario = $1",
                              {k.inventario}),
              QStringList{QStringLiteral("4.000|46.000")});

    // The closing marks every line and finishes: the box found at the second
    // address moves there, the one never found is written off, nothing else.
    cenario->exec("select pkg_inventario.gera_temp_contagem_endereco($1, 1)", {k.inventario});
    // This has to come between generating the comparison and finishing: the lines must exist
    // before they can be marked, and the finish is what the marks are checked through.
    cenario->exec("update orvex_pcp.temp_contagem_endereco_pallet set atualizar_conforme_contagem = 1"
                  " where id_inventario = $1",
                  {k.inventario});
    // An empty string means the call raised no error. The assertion stops the test here, because
    // the checks below mean nothing if the finish failed.
    ASSERT_EQ(cenario->erro("select pkg_inventario.finalizar_inventario($1, 1)", {k.inventario}), QString());
    // Movements of type P are left out of the comparison. The box whose label said 25 kg against
    // 21 kg in stock is counted in its place, so it must show up neither as B nor as M.
    EXPECT_EQ(cenario->linhas("select id_lote_entrada, tipo_movimento from orvex_pcp.movimento_estoque"
                              " where id_inventario = $1 and tipo_movimento <> 'P' order by 1",
                              {k.inventario}),
              QStringList({QStringLiteral("%1|B").arg(k.segundo[3]), QStringLiteral("%1|M").arg(k.terceiro[0])}));
    EXPECT_EQ(cenario
                  ->valor("select id_endereco_almoxarifado from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                          {k.terceiro[0]})
                  .toLongLong(),
              k.enderecos[1]);
    // The sum accepts either column as the mark of the write-off, but not both at once.
    EXPECT_EQ(cenario
                  ->valor("select expedido + cancelado from orvex_pcp.lote_entrada where id_lote_entrada = $1",
                          {k.segundo[3]})
                  .toInt(),
              1);
}

// The storeroom's printed label sheet, decoded by an independent reader, typed
// into the station as a wedge scanner types what it decodes.
TEST_F(JanelaEstacaoTest, PrintedLabelsDecodedByAReaderCountTheWholeStoreroom)
{
    const Camara k = camara(OperacaoTeste{.pallet = 1, .endereco = 1});
    cenario->exec("insert into orvex_ven.produto_ean (codigo_empresa, sequencial_produto, codigo_ean)"
                  " values ($1, $2, '7891000000014')",
                  {k.empresa, k.produto});
    QStringList avisos;
    // This le() gathers the labels to print; the unqualified le() used below is the fixture's scan
    // into the window.
    const auto folha = etiquetas::le(*database, {k.almoxarifado, true, true, true}, avisos);
    const QString pdf = pasta.filePath(QStringLiteral("etiquetas.pdf"));
    ASSERT_EQ(etiquetas::gravaPdf(folha, pdf), 2) << avisos.join(QLatin1Char('\n')).toStdString();
    // pdftoppm writes one image per page, with names that start with "p", which the filter below
    // picks up.
    testsupport::runReader(QStringLiteral("pdftoppm"),
                           {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                            pasta.filePath(QStringLiteral("p"))});
    QStringList lidos;
    // With --raw, zbarimg prints just the decoded text, one symbol to a line, so each non-empty
    // line is one label.
    for (const QString& png : QDir(pasta.path()).entryList({QStringLiteral("p*.png")}, QDir::Files, QDir::Name))
        lidos << testsupport::runReader(QStringLiteral("zbarimg"),
                                        {QStringLiteral("-q"), QStringLiteral("--raw"), pasta.filePath(png)})
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // What each label names: an address, the pallet, or a box and where it is kept.
    const QDate hoje = QDate::fromString(scalar("select current_date").toString(), Qt::ISODate);
    QHash<qlonglong, QStringList> porEndereco; // address index → labels to read there
    for (const QString& lido : lidos) {
        // The address goes to the front of its list wherever it stood on the sheet, because boxes
        // read before it would be refused. Index 3 is matched too but not read later: that address
        // is outside the inventory.
        for (int i = 0; i < 4; ++i)
            if (lido == etiquetaEndereco(k, i))
                porEndereco[i].prepend(lido);
        const gs1::ParseResult r = gs1::parse(lido, hoje);
        // Text that is not valid GS1 has nothing more to give; address labels were already filed
        // above.
        if (!r.ok())
            continue;
        if (r.label->sscc) {
            porEndereco[0] << lido;
            continue;
        }
        // The serial is the box's id plus 700000000, so 700000123 gives 123. A box in neither list
        // is skipped, as one on the pallet would be, since the pallet's label already counts it.
        const qlonglong caixa = r.label->serial->toLongLong() - 700000000;
        if (k.segundo.contains(caixa))
            porEndereco[1] << lido;
        else if (k.terceiro.contains(caixa))
            porEndereco[2] << lido;
    }
    // Each list holds its address plus what is read there: one pallet, four boxes and three boxes,
    // hence 2, 5 and 4.
    ASSERT_EQ(porEndereco[0].size(), 2) << lidos.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(porEndereco[1].size(), 5);
    ASSERT_EQ(porEndereco[2].size(), 4);

    abreJanela();
    entra();
    escolhe(k.inventario);
    for (int i = 0; i < 3; ++i)
        for (const QString& lido : porEndereco[i]) {
            le(QString(lido).replace(QStringLiteral("\x1d"), QString(gs1::GroupSeparator)));
            // Addresses, the pallet and boxes must all answer with the plain success signal, so a
            // printed weight or date that caused a warning would fail here.
            EXPECT_TRUE(sinal() == Sinal::Contada) << lido.toStdString() << " → " << aviso().toStdString();
        }
    // The pallet's four boxes, four at the second address and three at the third make 11.
    EXPECT_EQ(janela->paginaLeitura()->L_Contadores->text(),
              QStringLiteral("Endereço: 3 caixas    Contagem: 11 caixas"));
    EXPECT_EQ(contagens(k.inventario).size(), 11);
}

TEST_F(JanelaEstacaoTest, ALabelReadInventoryWritesReadsTheLabelFinishUses)
{
    const Camara k = camara(OperacaoTeste{});
    // The inventory is limited to this one product, which is what makes the other product's box
    // below a refusal.
    cenario->itemProduto(k.inventario, k.produto, 1);
    const qlonglong outroProduto = cenario->produto();
    const qlonglong deOutroProduto = cenario->caixa(outroProduto, k.almoxarifado);
    abreJanela();
    entra();
    escolhe(k.inventario);
    EXPECT_EQ(aviso(), QStringLiteral("LEIA AS CAIXAS"));
    // The four boxes on the pallet and the four of k.segundo are read one by one; without the
    // pallet option each box needs its own scan.
    for (const qlonglong c : k.noPallet + k.segundo) {
        le(etiqueta(c, 15.5));
        EXPECT_EQ(aviso(), QStringLiteral("CONTADA")) << detalhe().toStdString();
    }
    le(numero(deOutroProduto));
    EXPECT_EQ(aviso(), QStringLiteral("PRODUTO FORA DO INVENTÁRIO"));
    // A pallet label counts nothing in this mode: the station asks for boxes again and the counter
    // stays at 8.
    le(etiquetaPallet(k.pallet));
    EXPECT_EQ(aviso(), QStringLiteral("LEIA AS CAIXAS"));
    EXPECT_EQ(janela->paginaLeitura()->L_Contadores->text(), QStringLiteral("Contagem: 8 caixas"));

    // codbar is the label number the finish matches, leitura the scan as read.
    const QStringList lidas = cenario->linhas("select codbar, sequencial_produto, peso, maquina_leitura, leitura"
                                              " from orvex_pcp.inventario_codbar where id_inventario = $1"
                                              " order by codbar",
                                              {k.inventario});
    ASSERT_EQ(lidas.size(), 8);
    EXPECT_EQ(lidas[0],
              QStringLiteral("%1|%2|15.500|ESTACAO-1|%3")
                  .arg(numero(k.noPallet[0]))
                  .arg(k.produto)
                  .arg(etiqueta(k.noPallet[0], 15.5)));
    ASSERT_EQ(cenario->erro("select pkg_inventario.finalizar_inventario_codbar($1, 1)", {k.inventario}), QString());
    // The product's boxes not read are written off; the read ones take the label's weight.
    EXPECT_EQ(cenario->linhas("select id_lote_entrada from orvex_pcp.movimento_estoque where id_inventario = $1"
                              " and tipo_movimento = 'B' order by 1",
                              {k.inventario}),
              QStringList({QString::number(k.terceiro[0]), QString::number(k.terceiro[1]),
                           QString::number(k.terceiro[2]), QString::number(k.foraDoInventario)}));
    EXPECT_EQ(
        cenario->valor("select peso from orvex_pcp.lote_entrada where id_lote_entrada = $1", {k.segundo[0]}).toString(),
        QStringLiteral("15.500"));
}

TEST_F(JanelaEstacaoTest, ALoginThatIsNoStationIsTurnedAway)
{
    abreJanela();
    // A real station login with a wrong password. Only the start of the message is compared,
    // leaving the rest of its text free.
    QTest::keyClicks(janela->E_Usuario, QString::fromStdString(testlogin::estacao()));
    QTest::keyClicks(janela->E_Senha, QStringLiteral("errada"));
    QTest::mouseClick(janela->B_Entrar, Qt::LeftButton);
    EXPECT_TRUE(janela->L_Entrada->text().startsWith(QStringLiteral("Não foi possível entrar")))
        << janela->L_Entrada->text().toStdString();
    EXPECT_EQ(janela->Paginas->currentIndex(), 0);

    // A desktop user's login (not of the stations' role).
    criaEscritorio();
    // keyClicks() adds to what a field already holds, so both are emptied before the second
    // attempt.
    janela->E_Usuario->clear();
    janela->E_Senha->clear();
    QTest::keyClicks(janela->E_Usuario, QStringLiteral("inv_escritorio"));
    QTest::keyClicks(janela->E_Senha, QStringLiteral("escritorio-teste"));
    QTest::mouseClick(janela->B_Entrar, Qt::LeftButton);
    // The refusal names the missing role instead of reporting a failed login, and the window stays
    // on its first page.
    EXPECT_EQ(janela->L_Entrada->text(),
              QStringLiteral("O usuário inv_escritorio não é uma estação de contagem (papel orvex_coletor)."));
    EXPECT_EQ(janela->Paginas->currentIndex(), 0);
}

} // namespace
