#pragma once

#include "report/Report.h"

#include <QList>
#include <QString>

#include <utility>

namespace db {
class Query;
}

// The page of the count closing report, over its query (not owned): A4
// portrait, 6.35 mm margins. Page header with the company logo, the title,
// storeroom, inventory and date, and the column headings under the captions
// "Saldo", "Contagem" (and "Diferença" in the synthetic form); page footer
// with user, issue date and time and page number.
//
// Synthetic: one line per product and critique; the description and the
// critique wrap. Analytic: one line per read, grouped by product and
// critique; product, description, unit and balance print on a group's first
// line and again at the top of a page the group continues on.
class RelatorioFechamentoContagem : public report::Report {
public:
    RelatorioFechamentoContagem(bool analitico, db::Query* dados);

    // The printed columns in order: field name and the caption a spreadsheet
    // gives it (the column's heading, followed by the caption over its pair:
    // "Qtde Saldo").
    static QList<std::pair<QString, QString>> colunas(bool analitico);

    const bool analitico;
    report::Image* ppImage1 = nullptr; // owned by the page header
    int ppImage1Tag = 0;               // 1 once the logo was read
    report::Label* ppLblTitulo = nullptr;
    report::Label* ppLblAlmoxarifado = nullptr;
    report::Label* ppLblInventario = nullptr;
    report::Label* ppLblDataInventario = nullptr;
    report::Label* ppLblUsuario = nullptr;
};
