/*
 * Inserts the master data, stock and counts that a database test needs, and reads results back as
 * plain strings. A builder that later rows depend on returns its new key, to be handed to the next
 * one: company, storeroom, address, box, operation, inventory, count. The statements run on the
 * connection given to the constructor, which the object refers to but does not own, so that
 * connection must outlive it. Nothing is deleted here; tests keep apart by their keys.
 */
#include "Cenario.h"

#include "db/DbError.h"

#include <libpq-fe.h>

Cenario::Cenario(db::Database& database)
    : m_db(database)
{
    // The database outlives a single test, so the sequence is created by the first Cenario and
    // found by the later ones. The server sends a boolean as the text "t" or "f", hence the
    // comparison with a string.
    if (valor("select to_regclass('public.teste_chave') is null").toString() == QLatin1String("t"))
        exec("create sequence public.teste_chave");
    exec("insert into orvex_mat.unidade_medida values ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade')"
         " on conflict do nothing");
    // produto picks one of these two materials, 7 for direct application and 1 otherwise, so they
    // must exist before the first product.
    exec("insert into orvex_mat.material (codigo_material, descricao, codigo_unidade_medida, aplicacao_direta)"
         " values (1, 'Carnes', 'KG', 0), (7, 'Embalagens', 'UN', 1) on conflict do nothing");
}

qlonglong Cenario::chave()
{
    // One sequence serves all tables, so a storeroom and a box do not share a number and a query
    // that mixes up two kinds of key finds nothing instead of matching by chance.
    return valor("select nextval('public.teste_chave')").toLongLong();
}

qlonglong Cenario::empresa()
{
    const qlonglong k = chave();
    // The casts fix the type of $1, which serves both as a number and as part of a text.
    exec("insert into orvex_fis.empresa (codigo_empresa, razao_social) values ($1::numeric, 'Empresa ' || $1::numeric)",
         {k});
    return k;
}

qlonglong Cenario::almoxarifado(qlonglong empresa)
{
    // 0 asks for a company of its own, so two storerooms made without an argument belong to
    // different companies. The parameter hides the method of the same name, hence this->.
    if (empresa == 0)
        empresa = this->empresa();
    const qlonglong k = chave();
    exec("insert into orvex_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)"
         " values ($1::numeric, 'Almoxarifado ' || $1::numeric, $2::numeric)",
         {k, empresa});
    return k;
}

qlonglong Cenario::camara(bool ativa)
{
    const qlonglong k = chave();
    // Each position and size pair cuts one part out of an address description, counting characters
    // from 1. In "C1-R01-C02-N1-A1", 5 and 2 give the rua "01", 9 and 2 the coluna "02".
    exec(
        "insert into orvex_mat.camara (id_camara, codigo_camara, descricao, ativo, posicao_camara, tamanho_camara,"
        " posicao_rua, tamanho_rua, posicao_coluna, tamanho_coluna, posicao_nivel, tamanho_nivel, posicao_apto,"
        " tamanho_apto) values ($1::numeric, $1::numeric, 'Câmara ' || $1::numeric, $2::numeric, 2, 1, 5, 2, 9, 2, 13, 1, 16, 1)",
        {k, ativa ? 1 : 0});
    return k;
}

qlonglong Cenario::endereco(qlonglong almoxarifado, qlonglong camara, const QString& descricao, bool ativo)
{
    const qlonglong k = chave();
    exec(
        "insert into orvex_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, busca,"
        " descricao, id_camara, ativo) values ($1::numeric, $2::numeric, $1::numeric, $3::text, $4::numeric, $5::numeric)",
        {k, almoxarifado, descricao, camara, ativo ? 1 : 0});
    return k;
}

qlonglong Cenario::produto(const QString& unidade, bool aplicacaoDireta)
{
    const qlonglong k = chave();
    exec(
        "insert into orvex_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,"
        " codigo_material, peso_liquido_padrao) values ($1::numeric, 'T' || $1::numeric, 'Produto ' || $1::numeric, $2::text, $3::numeric, 10)",
        {k, unidade, aplicacaoDireta ? 7 : 1});
    return k;
}

qlonglong Cenario::pallet(qlonglong almoxarifado, const QVariant& endereco)
{
    const qlonglong k = chave();
    exec("insert into orvex_pcp.pallet (id_pallet, codigo_almoxarifado, id_endereco_almoxarifado)"
         " values ($1, $2, $3)",
         {k, almoxarifado, endereco});
    return k;
}

qlonglong Cenario::caixa(qlonglong produto, qlonglong almoxarifado, const CaixaTeste& c)
{
    const qlonglong k = chave();
    // The row is selected from the storeroom, so the box gets that storeroom's company; with an
    // unknown storeroom nothing is inserted, though a key is still returned. Dates hang on the
    // label time: with diasEtiqueta 10 the box was labelled 10 days ago, produced 22 days ago and
    // expires in 290. A cancelled box gets a cancellation time one hour after the label, a shipped
    // one a shipping time two hours after it. Box key 5 becomes box number 700000005.
    exec("insert into orvex_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, codigo_empresa,"
         " codigo_almoxarifado, id_endereco_almoxarifado, id_pallet, data_producao, data_validade, data_etiqueta,"
         " peso, quantidade, cancelado, expedido, bloqueado, data_cancelamento, data_expedicao)"
         " select $1::numeric, 700000000 + $1::numeric, $2::numeric, a.codigo_empresa, a.codigo_almoxarifado,"
         "        $3::numeric, $4::numeric, m.agora::date - 12, m.agora::date + 300, m.agora, $5::numeric,"
         "        $6::numeric, $7::numeric, $8::numeric, $9::numeric,"
         "        case when $7::numeric = 1 then m.agora + interval '1 hour' end,"
         "        case when $8::numeric = 1 then m.agora + interval '2 hours' end"
         "   from orvex_mat.almoxarifado a"
         "  cross join (select date_trunc('second', clock_timestamp())::timestamp"
         "                     - $10::numeric * interval '1 day' as agora) m"
         "  where a.codigo_almoxarifado = $11::numeric",
         {k, produto, c.endereco, c.pallet, c.peso, c.quantidade, c.cancelado, c.expedido, c.bloqueado, c.diasEtiqueta,
          almoxarifado});
    return k;
}

qlonglong Cenario::numeroCaixa(qlonglong caixa)
{
    // An unknown box gives an empty value, which converts to 0.
    return valor("select numero_caixa from orvex_pcp.lote_entrada where id_lote_entrada = $1", {caixa}).toLongLong();
}

void Cenario::custo(qlonglong almoxarifado, qlonglong produto, double valor)
{
    // The price belongs to the company, so it holds for any other storeroom of that company too.
    exec(
        "insert into orvex_pcp.custo_produto (codigo_empresa, sequencial_produto, data_vigencia, custo_unitario)"
        " select codigo_empresa, $2::numeric, current_date - 30, $3::numeric from orvex_mat.almoxarifado where codigo_almoxarifado = $1",
        {almoxarifado, produto, valor});
}

qlonglong Cenario::operacao(const OperacaoTeste& o)
{
    const qlonglong k = chave();
    // The sector and both reasons are inserted on each call; the flags decide only whether the
    // operation refers to them or holds null there.
    exec(
        "insert into orvex_pcp.setor_industria (id_setor_industria, descricao) values ($1::numeric, 'Setor') on conflict do nothing",
        {k});
    // The release reason sits 1000000 above the block reason, so that one key yields both. The two
    // ranges stay apart while the sequence is below 1000000; beyond that, "on conflict do nothing"
    // would silently keep the row already there.
    exec(
        "insert into orvex_pcp.motivo_bloqueio (id_motivo_bloqueio, descricao, tipo) values ($1::numeric, 'Bloqueio', 'B'),"
        " ($1::numeric + 1000000, 'Liberação', 'D') on conflict do nothing",
        {k});
    exec("insert into orvex_pcp.operacao_inventario (codigo_operacao, descricao, tipo_operacao,"
         " realizar_contagem_pallet, realizar_contagem_endereco, numero_contagem, id_setor_industria,"
         " id_motivo_bloqueio, id_motivo_desbloqueio, id_endereco_almoxarifado)"
         " values ($1::numeric, 'Operação ' || $1::numeric, $2::text, $3::numeric, $4::numeric, $5::numeric,"
         " $6::numeric, $7::numeric, $8::numeric, $9::numeric)",
         {k, o.tipo, o.pallet, o.endereco, o.contagens, o.setor ? QVariant(k) : QVariant(),
          o.motivoBloqueio ? QVariant(k) : QVariant(), o.motivoDesbloqueio ? QVariant(k + 1000000) : QVariant(),
          o.enderecoProprio});
    return k;
}

qlonglong Cenario::inventario(qlonglong almoxarifado, qlonglong operacao)
{
    const qlonglong k = chave();
    exec(
        "insert into orvex_pcp.inventario (id_inventario, data, codigo_almoxarifado, situacao, data_inicio_contagem,"
        " tipo_operacao, codigo_operacao) values ($1::numeric, current_date, $2::numeric, 1, current_date, 'I', $3::numeric)",
        {k, almoxarifado, operacao});
    // Without this an inventory would have no released count. Counts 2 and up are released by the
    // test itself.
    libera(k, 1);
    return k;
}

qlonglong Cenario::itemEndereco(qlonglong inventario, qlonglong endereco)
{
    const qlonglong k = chave();
    // The storeroom is copied from the inventory, so the two cannot disagree; an unknown inventory
    // inserts no row.
    exec("insert into orvex_pcp.inventario_endereco (id_inventario_endereco, id_inventario, codigo_almoxarifado,"
         " id_endereco_almoxarifado) select $1::numeric, i.id_inventario, i.codigo_almoxarifado, $3::numeric"
         " from orvex_pcp.inventario i where i.id_inventario = $2",
         {k, inventario, endereco});
    return k;
}

qlonglong Cenario::itemProduto(qlonglong inventario, qlonglong produto, int atualizar)
{
    const qlonglong k = chave();
    exec(
        "insert into orvex_pcp.inventario_produto (id_inventario_produto, id_inventario, sequencial_produto, atualizar)"
        " values ($1, $2, $3, $4)",
        {k, inventario, produto, atualizar});
    return k;
}

void Cenario::libera(qlonglong inventario, int contagem)
{
    // Adds a release and leaves the earlier ones in place, so after libera(inv, 2) counts 1 and 2
    // are both on record.
    exec("insert into orvex_pcp.controle_contagem_inventario (id_inventario, numero_contagem_liberada, data_liberacao,"
         " usuario_liberacao) values ($1, $2, date_trunc('second', clock_timestamp())::timestamp, 'TESTE')",
         {inventario, contagem});
}

qlonglong Cenario::contaPallet(qlonglong itemEndereco, int contagem, const QVariant& pallet, double volume, double peso)
{
    const qlonglong k = chave();
    // The row holds totals for a whole pallet and names no box. Its address is the one of
    // itemEndereco, and its key can be passed to conta to tie counted boxes to it.
    exec("insert into orvex_pcp.inventario_contagem_pallet (id_inventario_contagem_pallet, id_inventario_endereco,"
         " numero_contagem, id_pallet, volume, peso, data_producao, data_validade, usuario_criacao)"
         " values ($1, $2, $3, $4, $5, $6, current_date - 12, current_date + 300, 'OPERADOR')",
         {k, itemEndereco, contagem, pallet, volume, peso});
    return k;
}

qlonglong Cenario::conta(qlonglong inventario, qlonglong caixa, int contagem, const QVariant& endereco,
                         const QVariant& pallet, const QVariant& contagemPallet)
{
    // The product of the box links it to the inventory. An existing product row is reused, so
    // counting several boxes of one product adds one product row, not one per box. The box must
    // already exist, because its product is read from its own row.
    QVariant item = valor("select ip.id_inventario_produto from orvex_pcp.inventario_produto ip"
                          " join orvex_pcp.lote_entrada l on l.sequencial_produto = ip.sequencial_produto"
                          " where ip.id_inventario = $1 and l.id_lote_entrada = $2",
                          {inventario, caixa});
    if (item.isNull())
        item = itemProduto(inventario,
                           valor("select sequencial_produto from orvex_pcp.lote_entrada"
                                 " where id_lote_entrada = $1",
                                 {caixa})
                               .toLongLong());
    const qlonglong k = chave();
    // Counting the same box again adds a second row instead of replacing the first, which lets a
    // test check which of them the server takes.
    exec("insert into orvex_pcp.inventario_contagem (id_inventario_contagem, id_inventario_produto, id_lote_entrada,"
         " numero_contagem, id_endereco_almoxarifado, id_pallet, id_inventario_contagem_pallet, usuario_criacao)"
         " values ($1, $2, $3, $4, $5, $6, $7, 'OPERADOR')",
         {k, item, caixa, contagem, endereco, pallet, contagemPallet});
    return k;
}

void Cenario::le(qlonglong inventario, const QString& codbar, const QVariant& produto, int contagem, double peso,
                 double quantidade)
{
    exec("insert into orvex_pcp.inventario_codbar (id_inventario, codbar, sequencial_produto, quantidade, peso,"
         " numero_contagem) values ($1, $2, $3, $4, $5, $6)",
         {inventario, codbar, produto, quantidade, peso, contagem});
}

void Cenario::exec(const QString& sql, const QVariantList& params)
{
    // A failing statement throws out of here and into the test, so a scenario is not used half
    // built.
    m_db.execute(sql, params);
}

QVariant Cenario::valor(const QString& sql, const QVariantList& params)
{
    db::ResultPtr r = m_db.execute(sql, params);
    // No row and a null in the first column both come back as an empty QVariant. Anything else is
    // text, so callers convert it with toInt or toLongLong.
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

QStringList Cenario::linhas(const QString& sql, const QVariantList& params)
{
    db::ResultPtr r = m_db.execute(sql, params);
    QStringList out;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        QStringList cols;
        // A null is written as the word null, to keep it apart from an empty text. Separators
        // inside a value are not escaped, so "a|b" in one column reads like two columns.
        for (int col = 0; col < PQnfields(r.get()); ++col)
            cols << (PQgetisnull(r.get(), row, col) ? QStringLiteral("null")
                                                    : QString::fromUtf8(PQgetvalue(r.get(), row, col)));
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

QString Cenario::erro(const QString& sql, const QVariantList& params)
{
    try {
        // A statement that succeeds keeps its effects. The empty result then differs from the
        // message a test expects, so a missing refusal shows up as a failure.
        m_db.execute(sql, params);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

QString Cenario::lista(const QList<qlonglong>& chaves)
{
    // Builds a PostgreSQL array literal to be cast with ::numeric[]: keys 5 and 7 become "{5,7}".
    // No keys give "{}", and = any over that matches no row.
    QStringList s;
    for (qlonglong k : chaves)
        s << QString::number(k);
    return QLatin1Char('{') + s.join(QLatin1Char(',')) + QLatin1Char('}');
}

QStringList Cenario::retratoCaixas(const QList<qlonglong>& almoxarifados)
{
    // Casting the whole row to text puts all its columns into the string, so two snapshots differ
    // if any column of a box changed.
    return linhas("select l::text from orvex_pcp.lote_entrada l"
                  " where l.codigo_almoxarifado = any($1::numeric[]) order by l.id_lote_entrada",
                  {lista(almoxarifados)});
}

QStringList Cenario::saldoVivo(qlonglong almoxarifado)
{
    // Blocked boxes still count as live. A product whose boxes are all cancelled or shipped yields
    // no row at all, not a row of zeros.
    return linhas("select sequencial_produto, sum(quantidade), sum(peso) from orvex_pcp.lote_entrada"
                  " where codigo_almoxarifado = $1 and cancelado = 0 and expedido = 0"
                  " group by 1 order by 1",
                  {almoxarifado});
}
