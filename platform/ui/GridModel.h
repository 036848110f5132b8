#pragma once

#include "ui/GridColumn.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>

#include <vector>

namespace db {
class Field;
class Query;
} // namespace db

namespace ui {
class DataGrid;
class DataSource;
} // namespace ui

namespace ui::Internal {

enum class NodeKind { None, Data, Group, GroupFooter, DetailBands, DetailHeader, Detail };

// The tree behind a DataGrid, over the grid's query: data rows at the top,
// or groups holding data rows and a group footer row; a master row holds a
// band row (when the detail has bands), a header row and its detail rows.
// Every row has the master level's columns; detail rows answer with the
// detail level's columns in the first positions.
//
// It reads the query's values on demand (no copy of the rows) and keeps only
// what grouping and linking need: the groups with their query rows, and an
// index of the detail rows by link key. Row numbers it reports are those of
// its last rebuild; insertions and removals without grouping or detail are
// followed row by row, anything else rebuilds.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { KindRole = Qt::UserRole + 64, QueryRowRole, ValueRole };

    struct Group {
        QVariant value;
        QString key;
        QString text;          // "Title: value" as shown
        std::vector<int> rows; // query rows in query order
    };

    explicit GridModel(DataGrid* grid);

    void setSource(DataSource* source);
    void setDetailSource(DataSource* detail);
    db::Query* query() const { return m_query; } // while active
    // Re-reads everything: fields, groups, links, summaries.
    void rebuild();
    // Column settings changed without a change of rows.
    void columnsChanged(int what);

    // Tree structure.
    NodeKind kind(const QModelIndex& index) const;
    int queryRow(const QModelIndex& index) const;     // data rows; -1 otherwise
    int detailRow(const QModelIndex& index) const;    // detail rows; -1 otherwise
    int groupOfIndex(const QModelIndex& index) const; // group rows and group footers; -1 otherwise
    QModelIndex indexOfRow(int queryRow, int column = 0) const;
    QModelIndex groupIndex(int group) const;
    bool isGrouped() const { return m_grouped; }
    bool hasDetail() const;
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    const Group& group(int g) const { return m_groups[static_cast<size_t>(g)]; }
    int findGroup(const QString& key) const;
    int groupOfRow(int queryRow) const;
    int detailHeaderRows() const;
    static QString keyOf(const QVariant& value);

    // Values.
    QVariant cellValue(int queryRow, int column) const;
    QString cellText(int queryRow, int column) const;
    bool cellChecked(int queryRow, int column) const;
    QString detailText(int detailRow, int detailColumn) const;
    Qt::Alignment alignment(const GridLevel& level, int column, const db::Field* field) const;
    Qt::Alignment masterAlignment(int column) const;
    Qt::Alignment detailAlignment(int column) const;
    const db::Field* masterField(int column) const;
    QString masterKey(int queryRow) const;
    const std::vector<int>& details(int queryRow) const;

    // Summaries: footer (group -1) or group footer.
    QVariant summary(int column, int group) const;
    QString summaryText(int column, int group) const;
    bool hasGroupSummaries() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void summariesChanged();

private:
    void build();
    void resolveFields();
    void buildGroups();
    void buildDetailIndex() const;
    void computeSummaries() const;
    void invalidateSummaries();
    bool incremental() const;
    int flatQueryRow(int modelRow) const;
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onFieldChanged(int field);
    void onDetailChanged();
    QString formatText(const GridColumn& column, const db::Field* field, const QVariant& value) const;
    QString summaryFormat(int column, bool group) const;
    quintptr groupTag(int g) const { return static_cast<quintptr>(g) + 1; }
    static constexpr quintptr MasterBit = quintptr(1) << (sizeof(quintptr) * 8 - 2);

    DataGrid* m_grid; // not owned; owns this model
    QPointer<DataSource> m_source;
    QPointer<DataSource> m_detailSource;
    db::Query* m_query = nullptr; // the source's query at the last rebuild, while active
    db::Query* m_detail = nullptr;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_detailConnections;

    bool m_active = false;
    int m_rowCount = 0;
    // Between begin and end of a row insertion or removal the query has
    // already changed: model rows from m_pendingAt on are shifted by it.
    int m_pendingAt = -1;
    int m_pendingShift = 0;
    std::vector<int> m_fields; // field index per master column, -1 when missing
    std::vector<int> m_detailFields;
    std::vector<int> m_masterKeyFields;
    std::vector<int> m_detailKeyFields;
    bool m_linked = false; // master-detail configured and resolvable

    bool m_grouped = false;
    int m_groupField = -1;
    std::vector<Group> m_groups;
    std::vector<int> m_groupOf;
    std::vector<int> m_posInGroup;
    bool m_groupFooterRow = false;

    mutable bool m_detailIndexValid = false;
    mutable QHash<QString, std::vector<int>> m_detailIndex;
    std::vector<int> m_noDetails;

    mutable bool m_summariesValid = false;
    mutable std::vector<QVariant> m_footerSums;             // per column
    mutable std::vector<std::vector<QVariant>> m_groupSums; // per group, per column
};

} // namespace ui::Internal
