/*
 * Supplies the grid's own wording, which an installed callback may override. A lookup takes the
 * built-in text first and hands it, with the text's key, to the callback held in one shared
 * static; with none installed the built-in text is the result.
 */
#include "ui/GridTexts.h"

namespace ui {

namespace {

// Built on first use, so a call made during another file's static initialisation still finds it
// ready.
GridTextSource& source()
{
    static GridTextSource s;
    return s;
}

QString builtIn(GridText text)
{
    switch (text) {
    case GridText::NoDataInfoText:
        return QStringLiteral("<Nenhum dado para exibir>");
    case GridText::ExpandAll:
        return QStringLiteral("Expandir tudo");
    case GridText::CollapseAll:
        return QStringLiteral("Recolher tudo");
    case GridText::BestFit:
        return QStringLiteral("Ajustar largura da coluna");
    case GridText::BestFitAll:
        return QStringLiteral("Ajustar largura de todas as colunas");
    }
    // A value outside the cases above yields a null string.
    return {};
}

} // namespace

QString gridTextKey(GridText text)
{
    switch (text) {
    case GridText::NoDataInfoText:
        return QStringLiteral("NoDataInfoText");
    case GridText::ExpandAll:
        return QStringLiteral("ExpandAll");
    case GridText::CollapseAll:
        return QStringLiteral("CollapseAll");
    case GridText::BestFit:
        return QStringLiteral("BestFit");
    case GridText::BestFitAll:
        return QStringLiteral("BestFitAll");
    }
    return {};
}

QString gridText(GridText text)
{
    const QString fallback = builtIn(text);
    return source() ? source()(gridTextKey(text), fallback) : fallback;
}

void setGridTextSource(GridTextSource s)
{
    source() = std::move(s);
}

} // namespace ui
