/*
 * Builds what the closing windows have in common: queries bound to the session's database alias,
 * and a header line whose count selector starts with the range 1 to 99 and is narrowed by
 * preparaSeletor once the released count is known.
 */
#include "inventory/closing/LinhaFechamento.h"

#include "db/Query.h"
#include "session/SessaoBanco.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace inventario {

db::Query* consultaSessao(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new db::Query(dono);
    q->setObjectName(nome);
    q->setDatabaseName(AliasSessao);
    q->setSql(sql);
    return q;
}

namespace {

void duasCasas(QSpinBox& s)
{
    // The length limit belongs to the line edit inside the spin box, so that child is looked up;
    // two characters match the range 1 to 99.
    if (auto* e = s.findChild<QLineEdit*>())
        e->setMaxLength(2);
}

QLabel* rotulo(QWidget* pai, QHBoxLayout* linha, const QString& texto, const char* nome, int largura)
{
    linha->addWidget(new QLabel(texto, pai));
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setMinimumWidth(largura);
    linha->addWidget(l);
    return l;
}

} // namespace

LinhaFechamento linhaFechamento(QWidget* pai, int larguraInventario)
{
    LinhaFechamento l;
    l.widget = new QWidget(pai);
    l.layout = new QHBoxLayout(l.widget);
    l.layout->setContentsMargins(0, 0, 0, 0);
    l.inventario = rotulo(l.widget, l.layout, QStringLiteral("Inventário:"), "Lbl_Inventario", larguraInventario);
    l.almoxarifado = rotulo(l.widget, l.layout, QStringLiteral("Almoxarifado:"), "Lbl_Almoxarifado", 220);
    l.layout->addWidget(new QLabel(QStringLiteral("Contagem:"), l.widget));
    l.contagem = new QSpinBox(l.widget);
    l.contagem->setObjectName(QStringLiteral("SpinEditContagem"));
    l.contagem->setRange(1, 99);
    duasCasas(*l.contagem);
    l.layout->addWidget(l.contagem);
    return l;
}

void preparaSeletor(QSpinBox& seletor, int liberada)
{
    // Signals stay blocked until the function returns, so the caller runs its own refresh. A
    // released count of 0 gives the range 1 to 1, and setValue then clamps the 0 to 1.
    const QSignalBlocker calado(&seletor);
    seletor.clear();
    seletor.setRange(1, std::max(1, liberada));
    seletor.setValue(liberada);
    duasCasas(seletor);
}

} // namespace inventario
