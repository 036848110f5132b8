#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace gallery {

// One page of the gallery: a name for the command line, a tab title and the
// widget (which owns its queries and data sources).
struct Page {
    QString name;
    QString title;
    QWidget* widget;
};

// Every page, over the gallery's temporary tables on "Data_Base".
QList<Page> buildPages();

} // namespace gallery
