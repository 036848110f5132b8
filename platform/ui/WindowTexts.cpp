/*
 * Walks a window once and registers the texts the table knows, using the text on screen as the
 * lookup key, so it must run while the window still shows Portuguese. Captions and hints go to the
 * component, which re-applies them itself. Grid titles are collected with their level and position
 * instead, and set again on each languageApplied().
 */
#include "ui/WindowTexts.h"

#include "ui/DataGrid.h"
#include "ui/GridColumn.h"
#include "ui/LanguageComponent.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include <vector>

namespace ui {

namespace {

// One grid title to set again with the language.
struct GridTitle {
    // The list lives in a signal connection that can outlast the grid, so a destroyed grid must
    // read as null.
    QPointer<DataGrid> grid;
    bool detail;
    bool band;
    int index;
    // The title as first found, kept as the key because the grid itself may show a translation
    // afterwards.
    QString pt;
};

void applyTitles(const std::vector<GridTitle>& titles, const core::TextTable& table, int language)
{
    for (const GridTitle& t : titles) {
        if (!t.grid)
            continue;
        GridLevel* level = t.detail ? t.grid->detail() : &t.grid->master();
        if (!level)
            continue;
        const QString text = table.text(t.pt, language);
        if (t.band) {
            if (t.index < level->bandCount() && level->band(t.index).title() != text)
                level->band(t.index).setTitle(text);
        } else if (t.index < level->columnCount() && level->column(t.index).title() != text) {
            level->column(t.index).setTitle(text);
        }
    }
}

void collectTitles(DataGrid* grid, bool detail, const core::TextTable& table, std::vector<GridTitle>& out)
{
    const GridLevel* level = detail ? grid->detail() : &grid->master();
    if (!level)
        return;
    for (int b = 0; b < level->bandCount(); ++b)
        if (table.contains(level->band(b).title()))
            out.push_back({grid, detail, true, b, level->band(b).title()});
    for (int c = 0; c < level->columnCount(); ++c)
        if (table.contains(level->column(c).title()))
            out.push_back({grid, detail, false, c, level->column(c).title()});
}

} // namespace

void translateWindow(LanguageComponent& component, QWidget* window, const core::TextTable& table)
{
    const auto caption = [&](QObject* target, const QString& pt) {
        if (!pt.isEmpty() && table.contains(pt))
            component.addCaption(target, pt, table.text(pt, 2), table.text(pt, 3));
    };
    caption(window, window->windowTitle());
    std::vector<GridTitle> titles;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren() also descends into child dialogs, whose widgets belong to another window.
        if (w->window() != window)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            caption(label, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            caption(button, button->text());
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            caption(box, box->title());
        if (const QString hint = w->toolTip(); !hint.isEmpty() && table.contains(hint))
            component.addHint(w, hint, table.text(hint, 2), table.text(hint, 3));
        if (auto* grid = qobject_cast<DataGrid*>(w)) {
            collectTitles(grid, false, table, titles);
            collectTitles(grid, true, table, titles);
        }
    }
    // Actions owned by a menu or another child are not reached, only those whose parent is the
    // window itself.
    for (QAction* action : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        caption(action, action->text());
    if (titles.empty())
        return;
    // The titles are copied into the handler, but the table is held by reference. With the
    // component as context the connection ends when it is destroyed.
    QObject::connect(&component, &LanguageComponent::languageApplied, &component,
                     [titles, &table](int language) { applyTitles(titles, table, language); });
    // The signal comes only with the next apply(), so the titles are set once now.
    applyTitles(titles, table, component.language());
}

} // namespace ui
