// The closing screen's marks as stored: what a finish would apply, and
// whether another desktop changed them since the lines were read.

#include "inventory/TF_FechamentoInventarioProduto.h"

#include "db/Query.h"
#include "inventory/FechamentoProdutoSql.h"

#include <stdexcept>

namespace sqlp = inventario::sql::fechamentoProduto;

// Reads the stored marks of one count afresh at each call and returns them by value: MARCADAS as a
// number and ASSINATURA as the text that confereMarcas compares.
TF_FechamentoInventarioProduto::Marcas TF_FechamentoInventarioProduto::marcasGuardadas(int numeroContagem)
{
    db::Query& q = exec(sqlp::marcasGuardadas());
    q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
    q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(numeroContagem);
    q.open();
    Marcas m;
    m.marcadas = q.fieldByName(QStringLiteral("MARCADAS")).asInteger();
    m.assinatura = q.fieldByName(QStringLiteral("ASSINATURA")).asString();
    q.close();
    return m;
}

// Takes the baseline for confereMarcas from count N(). With inventory number 0 no query runs and
// the earlier baseline stays.
void TF_FechamentoInventarioProduto::guardaMarcasLidas()
{
    if (idInventario() != 0)
        m_marcasLidas = marcasGuardadas(N());
}

void TF_FechamentoInventarioProduto::confereMarcas(bool trava)
{
    if (trava) {
        // Opened for its effect alone, since no row is read; it must run before the signature is
        // read below.
        db::Query& q = exec(sqlp::travaMarcas());
        q.paramByName(QStringLiteral("id_inventario")).setAsFloat(idInventario());
        q.paramByName(QStringLiteral("numero_contagem")).setAsInteger(N());
        q.open();
        q.close();
    }
    if (marcasGuardadas(N()).assinatura == m_marcasLidas.assinatura)
        return;
    // Refreshed before the throw, because nothing after it runs and the message says the screen is
    // already up to date.
    AtualizaTela();
    throw std::runtime_error(QStringLiteral("Atenção! As marcações desta contagem foram alteradas por outro usuário "
                                            "enquanto esta tela estava aberta. Nada foi gravado; a tela foi atualizada, "
                                            "confira as marcações e finalize novamente.")
                                 .toStdString());
}
