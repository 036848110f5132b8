/*
 * Lays out the count closing report on A4 in two forms, chosen once in the constructor. Two column
 * tables drive the work: the constructor makes a heading and a detail field from each entry, and
 * colunas() gives the same entries to the export, so paper and spreadsheet keep the same columns
 * in the same order. Logo, user and inventory labels are created empty and must be filled before
 * printing. The query is only referred to, so it has to outlive the report and be open when pages
 * are generated.
 */
#include "inventory/closing_report/RelatorioFechamentoContagem.h"

#include "db/Query.h"

using namespace report;

namespace {

// One printed column. The constructor uses the field name also as the name of the detail element,
// so a field may appear once per table.
struct Coluna {
    const char* titulo;
    const char* campo;
    // Millimetres from the left margin. A width of 0 means that the column runs to the right
    // margin, which suits the last entry of a table.
    double x, largura;
    bool numero;   // right-aligned
    bool primeira; // only on a group's first line (analytic)
    bool quebra;   // wraps, the line grows
};

// Synthetic: one line per count; Saldo, Contagem and Diferença over their two
// columns each.
const Coluna colunasSintetico[] = {
    {"Produto", "CODIGO_PRODUTO", 0, 17, false, false, false},
    {"Descrição", "DESCRICAO", 17.5, 31, false, false, true},
    {"Cont.", "NUMERO_CONTAGEM", 49, 8, true, false, false},
    {"Und", "CODIGO_UNIDADE_MEDIDA", 58, 7, false, false, false},
    {"Qtde", "QUANTIDADE_SALDO", 65, 12, true, false, false},
    {"Peso", "PESO_SALDO", 77, 16, true, false, false},
    {"Qtde", "QUANTIDADE_CONTAGEM", 93, 12, true, false, false},
    {"Peso", "PESO_CONTAGEM", 105, 16, true, false, false},
    {"Qtde", "QUANTIDADE_DIFERENCA", 121, 12, true, false, false},
    {"Peso", "PESO_DIFERENCA", 133, 16, true, false, false},
    {"Crítica", "CRITICA", 150.5, 0, false, false, true},
};

// The detail query also returns differences, but this form does not print them. The two balance
// columns must stay side by side, as must the two read columns, because one caption is stretched
// over each pair.
const Coluna colunasAnalitico[] = {
    {"Produto", "CODIGO_PRODUTO", 0, 17, false, true, false},
    {"Descrição", "DESCRICAO", 17.5, 38, false, true, false},
    {"Und", "CODIGO_UNIDADE_MEDIDA", 56, 7, false, true, false},
    {"Qtde", "QUANTIDADE_SALDO", 63, 12, true, true, false},
    {"Peso", "PESO_SALDO", 75, 16, true, true, false},
    {"CodBar", "CODBAR", 93, 27, false, false, false},
    {"Qtde", "QUANTIDADE_CONTAGEM", 120, 12, true, false, false},
    {"Peso", "PESO_CONTAGEM", 132, 16, true, false, false},
    {"Usuário Leitura", "USUARIO_LEITURA", 150, 22, false, false, false},
    {"Data Leitura", "DATA_LEITURA", 173, 0, false, false, false},
};

// The caption over a column pair, "" for a column alone.
QString grupoDe(const QString& campo)
{
    // Has to come before the suffix tests: the name also ends in _CONTAGEM and would otherwise be
    // captioned as half of a pair.
    if (campo == QLatin1String("NUMERO_CONTAGEM")) // the count's number, no pair of columns
        return {};
    if (campo.endsWith(QLatin1String("_SALDO")))
        return QStringLiteral("Saldo");
    if (campo.endsWith(QLatin1String("_CONTAGEM")))
        return QStringLiteral("Contagem");
    if (campo.endsWith(QLatin1String("_DIFERENCA")))
        return QStringLiteral("Diferença");
    return {};
}

constexpr double linhaGrupo = 31; // captions over column pairs
// The header stacks up from these values: captions run from 31 to 34.5 with a thin line under
// them, headings from 35.5 to 39, then the closing line at 39. The band is 40 high.
constexpr double linhaTitulos = 35.5;
constexpr double alturaTitulo = 3.5;

} // namespace

// Static, so that the export can ask for fields and captions without a report object.
QList<std::pair<QString, QString>> RelatorioFechamentoContagem::colunas(bool analitico)
{
    const Coluna* inicio = analitico ? std::begin(colunasAnalitico) : std::begin(colunasSintetico);
    const Coluna* fim = analitico ? std::end(colunasAnalitico) : std::end(colunasSintetico);
    QList<std::pair<QString, QString>> out;
    for (const Coluna* c = inicio; c != fim; ++c) {
        const QString campo = QString::fromLatin1(c->campo);
        const QString grupo = grupoDe(campo);
        const QString titulo = QString::fromUtf8(c->titulo);
        // The caption is added because headings repeat: the synthetic table has three columns
        // called "Qtde", which only become distinct as "Qtde Saldo", "Qtde Contagem" and "Qtde
        // Diferença". CODBAR has no caption and stays "CodBar".
        out.append({campo, grupo.isEmpty() ? titulo : titulo + QLatin1Char(' ') + grupo});
    }
    return out;
}

RelatorioFechamentoContagem::RelatorioFechamentoContagem(bool analitico_, db::Query* dados)
    : analitico(analitico_)
{
    title = analitico ? QStringLiteral("Fechamento do Inventário (Analítico)")
                      : QStringLiteral("Fechamento do Inventário (Sintético)");
    pageSize = QPageSize::A4;
    orientation = QPageLayout::Portrait;
    margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // An inventory without any line still gives a page with its header and footer.
    printIfEmpty = true;
    dataSet = dados;
    // Taken after page size, orientation and margins are set, since the width follows from them:
    // 210 less twice 6.35 leaves 197.3.
    const double w = printableWidth();

    Band& cabecalho = band(BandKind::PageHeader);
    cabecalho.height = linhaTitulos + alturaTitulo + 1;
    ppImage1 = &cabecalho.add<Image>(QStringLiteral("ppImage1"), QRectF(0, 0, 40, 15));
    ppImage1->stretch = false;
    ppLblTitulo = &cabecalho.add<Label>(QStringLiteral("ppLblTitulo"), QRectF(45, 2, w - 45, 10), title);
    ppLblTitulo->font = reportFont(16, true);
    ppLblTitulo->alignment = Qt::AlignRight | Qt::AlignVCenter;
    cabecalho.add<Shape>(QStringLiteral("ppLine1"), QRectF(0, 16, w, 0.5), Shape::Kind::HorizontalLine);
    // Adds a caption and an empty value next to it, and returns the value label. The caller keeps
    // that pointer so the text can be set just before printing.
    const auto linhaInfo = [&](const QString& nome, const QString& rotulo, double y) {
        auto& l = cabecalho.add<Label>(nome + QStringLiteral("Rotulo"), QRectF(0, y, 24, 4), rotulo);
        auto& v = cabecalho.add<Label>(nome, QRectF(24.5, y, w - 24.5, 4), QString());
        l.font = v.font = reportFont(8, false, true);
        return &v;
    };
    ppLblAlmoxarifado = linhaInfo(QStringLiteral("ppLblAlmoxarifado"), QStringLiteral("Almoxarifado:"), 17.5);
    ppLblInventario = linhaInfo(QStringLiteral("ppLblInventario"), QStringLiteral("Inventário:"), 21.5);
    ppLblDataInventario = linhaInfo(QStringLiteral("ppLblDataInventario"), QStringLiteral("Data Inventário:"), 25.5);
    cabecalho.add<Shape>(QStringLiteral("ppLine2"), QRectF(0, 30, w, 0.5), Shape::Kind::HorizontalLine);
    cabecalho.add<Shape>(QStringLiteral("ppLine3"), QRectF(0, linhaTitulos + alturaTitulo, w, 0.5),
                         Shape::Kind::HorizontalLine);

    Band& detalhe = band(BandKind::Detail);
    detalhe.height = 3.2;
    const Coluna* inicio = analitico ? std::begin(colunasAnalitico) : std::begin(colunasSintetico);
    const Coluna* fim = analitico ? std::end(colunasAnalitico) : std::end(colunasSintetico);
    for (const Coluna* c = inicio; c != fim; ++c) {
        // For Crítica, which starts at 150.5 with width 0, this gives 197.3 - 150.5 = 46.8.
        const double largura = c->largura > 0 ? c->largura : w - c->x;
        const QString campo = QString::fromLatin1(c->campo);
        // The prefix keeps the heading's name apart from the detail element, which bears the bare
        // field name.
        auto& t = cabecalho.add<Label>(QStringLiteral("ppTit") + campo,
                                       QRectF(c->x, linhaTitulos, largura, alturaTitulo), QString::fromUtf8(c->titulo));
        t.font = reportFont(7, true);
        auto& d = detalhe.add<DataText>(campo, QRectF(c->x, 0.2, largura, 3), dados, campo);
        d.font = reportFont(6);
        d.alignment = (c->numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        t.alignment = (c->numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        // Only the analytic form suppresses repeated values; the synthetic one prints each field
        // on each line.
        d.repeat = !(analitico && c->primeira);
        // Wrapping and growing are switched together: wrapped text needs a taller line, or its
        // further rows would not fit in the 3.2 of the band.
        d.wordWrap = d.stretch = c->quebra;
    }
    // Captions over the balance, read and difference columns.
    const auto grupo = [&](const QString& nome, const QString& texto, const char* primeiro, const char* ultimo) {
        // Looks up detail elements by field name, so this has to run after the column loop, and
        // both names must belong to the table in use.
        const Element* a = detalhe.find(QString::fromLatin1(primeiro));
        const Element* b = detalhe.find(QString::fromLatin1(ultimo));
        // For Saldo in the synthetic form the columns run from 65 to 93, so the caption covers 66
        // to 93. The unit left free at the start separates its line from that of the caption
        // before it.
        const QRectF r(a->rect.left() + 1, linhaGrupo, b->rect.right() - a->rect.left() - 1, alturaTitulo);
        auto& g = cabecalho.add<Label>(nome, r, texto);
        g.font = reportFont(7, true);
        g.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        cabecalho
            .add<Shape>(nome + QStringLiteral("Linha"), QRectF(r.left(), r.bottom(), r.width(), 0.5),
                        Shape::Kind::HorizontalLine)
            .penWidth = 0.1;
    };
    grupo(QStringLiteral("ppLblSaldo"), QStringLiteral("Saldo"), "QUANTIDADE_SALDO", "PESO_SALDO");
    grupo(QStringLiteral("ppLblContagem"), QStringLiteral("Contagem"), "QUANTIDADE_CONTAGEM", "PESO_CONTAGEM");
    // The analytic table has no difference columns over which the caption could be placed.
    if (!analitico)
        grupo(QStringLiteral("ppLblDiferenca"), QStringLiteral("Diferença"), "QUANTIDADE_DIFERENCA", "PESO_DIFERENCA");

    if (analitico) {
        // Grouped by product within its critique: a product read under two
        // critiques (a weight product also read by EAN) makes two groups.
        Group& g = addGroup(QStringLiteral("CODIGO_PRODUTO"));
        // Columns looked up once per layout (pages are laid out from row 0).
        g.key = [dados, critica = -1, codigo = -1](int row) mutable {
            // Row 0 renews the indexes, so that none are kept from before the query was reopened;
            // the test for -1 covers a first call that begins at another row.
            if (row == 0 || critica < 0) {
                critica = dados->fieldByName(QStringLiteral("CRITICA")).index();
                codigo = dados->fieldByName(QStringLiteral("CODIGO_PRODUTO")).index();
            }
            // The separator keeps the two parts apart: without it "A" with "BC" and "AB" with "C"
            // would give one key and run two groups together.
            return QVariant(dados->valueAt(row, critica).toString() + QChar(0x1f)
                            + dados->valueAt(row, codigo).toString());
        };
    }

    Band& rodape = band(BandKind::PageFooter);
    rodape.height = 5.5;
    rodape.add<Shape>(QStringLiteral("ppLine4"), QRectF(0, 0, w, 0.5), Shape::Kind::HorizontalLine);
    // Captions end where their values begin.
    auto& usuario =
        rodape.add<Label>(QStringLiteral("ppLblUsuarioRotulo"), QRectF(0, 1.2, 11, 4), QStringLiteral("Usuário:"));
    // Left empty here; the form writes the user name into it before each print.
    ppLblUsuario = &rodape.add<Label>(QStringLiteral("ppLblUsuario"), QRectF(11, 1.2, 70, 4), QString());
    auto& emissao =
        rodape.add<Label>(QStringLiteral("ppLblEmissao"), QRectF(w / 2 - 26, 1.2, 14, 4), QStringLiteral("Emissão:"));
    auto& quando = rodape.add<SystemData>(QStringLiteral("ppSysEmissao"), QRectF(w / 2 - 12, 1.2, 30, 4),
                                          SystemData::Kind::DateTime);
    // Here nn stands for the minutes, as mm is already the month.
    quando.format = QStringLiteral("dd/mm/yyyy hh:nn");
    auto& pagina =
        rodape.add<Label>(QStringLiteral("ppLblPagina"), QRectF(w - 26, 1.2, 14, 4), QStringLiteral("Página:"));
    auto& numero =
        rodape.add<SystemData>(QStringLiteral("ppSysPagina"), QRectF(w - 12, 1.2, 12, 4), SystemData::Kind::PageNumber);
    emissao.alignment = pagina.alignment = Qt::AlignRight | Qt::AlignVCenter;
    ppLblUsuario->padding = quando.padding = numero.padding = 1;
    // The element type is written out because the list mixes Label and SystemData pointers, from
    // which the compiler could not deduce a common one.
    for (TextElement* t :
         std::initializer_list<TextElement*>{&usuario, ppLblUsuario, &emissao, &quando, &pagina, &numero})
        t->font = reportFont(7);
}
