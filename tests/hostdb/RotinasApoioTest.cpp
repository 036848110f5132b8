#include "HostDbFixture.h"

namespace {

class InconsistenciaContabilTest : public HostDbFixture {
protected:
    void falha(qlonglong empresa, const QString& documento, int resolvido = 0)
    {
        cenario->exec("insert into orvex_fis.verificacao_contabil (codigo_empresa, data, chave, especie, documento,"
                      " descricao_erro, resolvido) values ($1, current_date - 1, 'INV-' || $2::text, 'INVENTARIO',"
                      " $2::text, 'Conta contábil não parametrizada', $3)",
                      {empresa, documento, resolvido});
    }
    QStringList lista(db::Database& d)
    {
        Cenario leitor(d);
        return leitor.linhas("select codigo_empresa, documento from orvex_fis.inconsistencia_contabilizacao"
                             " order by documento");
    }
};

TEST_F(InconsistenciaContabilTest, FillsTheSessionsListWithTheCurrentCompanysOpenFailuresAndClearsIt)
{
    Cenario& c = *cenario;
    const qlonglong atual = c.empresa(), outra = c.empresa();
    falha(atual, "A1");
    falha(atual, "A2");
    falha(atual, "A3", 1);
    falha(outra, "B1");

    c.exec("select pkg_orvex.set_empresa($1)", {atual});
    c.exec("select pkg_inconsistencia_contabil.grava_inconsistencia()");
    c.exec("select pkg_inconsistencia_contabil.grava_inconsistencia()");
    const QString e = QString::number(atual);
    EXPECT_EQ(lista(*database), QStringList({e + "|A1", e + "|A2"}))
        << "open failures of the current company, once however often it is filled";

    auto outraSessao = abre("Outra");
    EXPECT_TRUE(lista(*outraSessao).isEmpty()) << "another session has its own list";

    c.exec("select pkg_inconsistencia_contabil.zera_inconsistencia()");
    EXPECT_TRUE(lista(*database).isEmpty());
}

TEST_F(InconsistenciaContabilTest, WithoutACurrentCompanyEveryCompanysOpenFailuresAreListed)
{
    Cenario& c = *cenario;
    const qlonglong uma = c.empresa(), outra = c.empresa();
    falha(uma, "C1");
    falha(outra, "C2");
    c.exec("select pkg_orvex.set_empresa(null)");
    c.exec("select pkg_inconsistencia_contabil.grava_inconsistencia()");
    const QStringList l = c.linhas("select codigo_empresa, documento from orvex_fis.inconsistencia_contabilizacao"
                                   " where codigo_empresa in ($1, $2) order by documento",
                                   {uma, outra});
    EXPECT_EQ(l, QStringList({QString::number(uma) + "|C1", QString::number(outra) + "|C2"}));
}

} // namespace
