/*
 * Presents a query's rows as a Qt item tree: flat rows or groups with optional footers, plus
 * detail rows under their master row when a link exists. DataSource signals reach the slots, which
 * either patch one row or call rebuild; build then resolves field names, drops caches and forms
 * the groups, in that order. An index names its parent in internalId: 0 for the top level, group
 * number plus one, or MasterBit with a query row. kind() decodes this tag, and the value, flag and
 * edit methods branch on it. Detail lookup and summaries are computed on first use.
 */
#include "ui/GridModel.h"

#include "core/Convert.h"
#include "core/FormatFloat.h"
#include "core/FormatSettings.h"
#include "db/Field.h"
#include "db/Query.h"
#include "ui/DataGrid.h"
#include "ui/DataSource.h"

#include <QFont>

#include <algorithm>
#include <numeric>

namespace ui::Internal {
namespace {

// Judges by stored type, not by content: a text such as "12" and a Bool are not numbers here.
// numberOf treats those two separately for the summaries.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// Group order: nulls first, then numbers, dates or texts in ascending order.
int compareValues(const QVariant& a, const QVariant& b)
{
    // Two nulls compare equal, otherwise the null comes first. Settling this here keeps nulls out
    // of the conversions below, where a null number would pass for 0.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A plain date and a date with time can be compared, since toDateTime turns the date into the
    // start of its day.
    if (isDate(a) && isDate(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Also the path for mixed types: a number against a text is compared as two texts.
    return QString::localeAwareCompare(core::varToStr(a), core::varToStr(b));
}

// Leaves the result in out and returns true if the value can take part in a sum. Text counts when
// it parses as a number, and a Bool counts as 1 or 0; null and other types are refused.
bool numberOf(const QVariant& v, double& out)
{
    if (v.isNull())
        return false;
    if (isNumber(v)) {
        out = v.toDouble();
        return true;
    }
    if (v.typeId() == QMetaType::QString)
        return core::tryStrToFloat(v.toString(), out);
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1 : 0;
        return true;
    }
    return false;
}

// Accumulates one summary.
struct Accumulator {
    // Must be set when the object is created, since add() and result() both depend on it. The
    // other members start at zero.
    SummaryKind kind;
    double sum = 0;
    double min = 0;
    double max = 0;
    qlonglong values = 0;
    qlonglong rows = 0;

    void add(const QVariant& v)
    {
        // Counted before any test, so Count includes rows whose value is null or not numeric.
        ++rows;
        if (kind == SummaryKind::Count)
            return;
        double x;
        if (!numberOf(v, x))
            return;
        // The first accepted value sets both bounds. Without the values == 0 test the initial 0
        // would win as the minimum of 5 and 8.
        if (values == 0 || x < min)
            min = x;
        if (values == 0 || x > max)
            max = x;
        sum += x;
        ++values;
    }

    // For the values 4, null and 6 there are 3 rows, 2 values and a sum of 10: Count gives 3,
    // Average 10 / 2 = 5. With no numeric value Sum is 0, while Min, Max and Average are null,
    // which also avoids dividing by zero.
    QVariant result() const
    {
        switch (kind) {
        case SummaryKind::None:
            return {};
        case SummaryKind::Count:
            return rows;
        case SummaryKind::Sum:
            return sum;
        case SummaryKind::Min:
            return values ? QVariant(min) : QVariant();
        case SummaryKind::Max:
            return values ? QVariant(max) : QVariant();
        case SummaryKind::Average:
            return values ? QVariant(sum / static_cast<double>(values)) : QVariant();
        }
        return {};
    }
};

} // namespace

GridModel::GridModel(DataGrid* grid)
    : QAbstractItemModel(grid)
    , m_grid(grid)
{
}

// ---------------------------------------------------------------- binding

void GridModel::setSource(DataSource* source)
{
    // The old source may live on, so its connections are cut first; otherwise its signals would
    // keep changing a model that shows another query.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    // Each signal has its own slot so that small changes can avoid a reset. The destroyed
    // connection comes back here with null, so the model does not keep a pointer to a dead source.
    if (source) {
        m_connections << connect(source, &DataSource::sourceChanged, this, &GridModel::rebuild)
                      << connect(source, &DataSource::rowsReset, this, &GridModel::rebuild)
                      << connect(source, &DataSource::rowInserted, this, &GridModel::onRowInserted)
                      << connect(source, &DataSource::rowRemoved, this, &GridModel::onRowRemoved)
                      << connect(source, &DataSource::rowChanged, this, &GridModel::onRowChanged)
                      << connect(source, &DataSource::fieldChanged, this, &GridModel::onFieldChanged)
                      << connect(source, &QObject::destroyed, this, [this] { setSource(nullptr); });
    }
    rebuild();
}

void GridModel::setDetailSource(DataSource* detail)
{
    for (const auto& c : std::as_const(m_detailConnections))
        disconnect(c);
    m_detailConnections.clear();
    m_detailSource = detail;
    if (detail) {
        // Every change of the detail rows leads to the same slot, because it can alter the number
        // of children under some master row. Field changes are not connected, so an edit in
        // progress there has no effect here until a row signal arrives.
        m_detailConnections << connect(detail, &DataSource::sourceChanged, this, &GridModel::onDetailChanged)
                            << connect(detail, &DataSource::rowsReset, this, &GridModel::onDetailChanged)
                            << connect(detail, &DataSource::rowInserted, this, &GridModel::onDetailChanged)
                            << connect(detail, &DataSource::rowRemoved, this, &GridModel::onDetailChanged)
                            << connect(detail, &DataSource::rowChanged, this, &GridModel::onDetailChanged)
                            << connect(detail, &QObject::destroyed, this, [this] { setDetailSource(nullptr); });
    }
    rebuild();
}

void GridModel::rebuild()
{
    // build() replaces rows, groups and caches at once, so it has to run between the reset calls.
    // Views drop their indexes here, and whoever wants to restore a position must remember rows or
    // group keys instead.
    beginResetModel();
    build();
    endResetModel();
    emit summariesChanged();
}

// Handles the bits from the strongest to the weakest: Fields rebuilds everything, Summaries may do
// so, Texts refreshes captions. The Layout bit alone has no effect in the model.
void GridModel::columnsChanged(int what)
{
    if (what & GridLevel::Fields) {
        rebuild();
        return;
    }
    if (what & GridLevel::Summaries) {
        // Group footer rows come and go with group summaries.
        const bool footerRow = m_grouped && m_grid->m_groupFooter && hasGroupSummaries();
        // A footer row that appears or vanishes changes the row count of every group, which a data
        // change cannot express.
        if (footerRow != m_groupFooterRow) {
            rebuild();
            return;
        }
        invalidateSummaries();
    }
    if (what & GridLevel::Texts) {
        // Group captions contain the column's title and formatted value, so both kinds of change
        // make them stale. A null text is the mark by which data() knows it must compose the
        // caption again.
        if (m_grouped)
            for (Group& g : m_groups)
                g.text = QString(); // re-made on demand
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
}

// The order matters: resolveFields needs the queries set here, and buildGroups needs the resolved
// fields and the row count.
void GridModel::build()
{
    m_active = m_source && m_source->isActive();
    m_query = m_active ? m_source->query() : nullptr;
    // The detail query is used only while the master is active too, so m_detail is null whenever
    // there is no master row to hang details on.
    m_detail = m_active && m_detailSource && m_detailSource->isActive() ? m_detailSource->query() : nullptr;
    m_rowCount = m_active ? m_query->recordCount() : 0;
    resolveFields();
    m_detailIndexValid = false;
    m_detailIndex.clear();
    m_summariesValid = false;
    buildGroups();
}

void GridModel::resolveFields()
{
    const GridLevel& master = *m_grid->m_master;
    // One entry per master column, with -1 for a column whose field the query lacks. Such a column
    // stays in the view with empty cells.
    m_fields.assign(static_cast<size_t>(master.columnCount()), -1);
    if (m_active)
        for (int c = 0; c < master.columnCount(); ++c)
            if (const db::Field* f = m_query->findField(master.column(c).fieldName()))
                m_fields[static_cast<size_t>(c)] = f->index();

    // Assumed unlinked until every key pair has been found. The early returns below rely on this
    // and may leave the key lists partly filled, which does no harm since they are read only when
    // linked.
    m_linked = false;
    m_detailFields.clear();
    m_masterKeyFields.clear();
    m_detailKeyFields.clear();
    if (!m_active || !m_detail || !m_grid->m_detail)
        return;
    const GridLevel& detail = *m_grid->m_detail;
    m_detailFields.assign(static_cast<size_t>(detail.columnCount()), -1);
    for (int c = 0; c < detail.columnCount(); ++c)
        if (const db::Field* f = m_detail->findField(detail.column(c).fieldName()))
            m_detailFields[static_cast<size_t>(c)] = f->index();
    const QStringList& mk = m_grid->m_masterKeys;
    const QStringList& dk = m_grid->m_detailKeys;
    // Keys pair up by position, so lists of different length cannot form a link.
    if (mk.isEmpty() || mk.size() != dk.size())
        return;
    for (qsizetype i = 0; i < mk.size(); ++i) {
        const db::Field* m = m_query->findField(mk[i]);
        const db::Field* d = m_detail->findField(dk[i]);
        if (!m || !d)
            return;
        m_masterKeyFields.push_back(m->index());
        m_detailKeyFields.push_back(d->index());
    }
    m_linked = true;
}

void GridModel::buildGroups()
{
    m_groups.clear();
    m_groupOf.clear();
    m_posInGroup.clear();
    const int col = m_grid->m_groupColumn;
    // The group column is a column number of the grid; it becomes a field index here. An invalid
    // number or a missing field gives -1, and the view then falls back to flat rows.
    m_groupField = col >= 0 && col < static_cast<int>(m_fields.size()) ? m_fields[static_cast<size_t>(col)] : -1;
    m_grouped = m_active && m_groupField >= 0;
    m_groupFooterRow = m_grouped && m_grid->m_groupFooter && hasGroupSummaries();
    if (!m_grouped)
        return;

    // One pass to find each row's group, a sort of the (few) groups, one pass to place the rows.
    QHash<QString, int> byKey;
    std::vector<Group> found;
    std::vector<int> rawGroup(static_cast<size_t>(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r) {
        const QVariant v = m_query->valueAt(r, m_groupField);
        QString key = keyOf(v);
        auto it = byKey.constFind(key);
        int g;
        if (it == byKey.cend()) {
            g = static_cast<int>(found.size());
            // The map needs its own copy of the key, because the next line moves the string into
            // the group.
            byKey.insert(key, g);
            found.push_back(Group{v, std::move(key), QString(), {}});
        } else {
            g = it.value();
        }
        rawGroup[static_cast<size_t>(r)] = g;
    }
    // Sorts group numbers instead of the groups, so that rawGroup can be translated afterwards.
    // Being stable, the sort keeps groups that compare equal in the order of their first rows.
    std::vector<int> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compareValues(found[static_cast<size_t>(a)].value, found[static_cast<size_t>(b)].value) < 0;
    });
    // The inverse of order, from discovery number to sorted position. Rows with B, A, B give found
    // = B, A and rawGroup = 0, 1, 0; order is 1, 0, so rank is 1, 0 and the rows end up in groups
    // 1, 0, 1.
    std::vector<int> rank(found.size());
    m_groups.reserve(found.size());
    for (size_t i = 0; i < order.size(); ++i) {
        rank[static_cast<size_t>(order[i])] = static_cast<int>(i);
        m_groups.push_back(std::move(found[static_cast<size_t>(order[i])]));
    }
    m_groupOf.resize(static_cast<size_t>(m_rowCount));
    m_posInGroup.resize(static_cast<size_t>(m_rowCount));
    for (int r = 0; r < m_rowCount; ++r) {
        const int g = rank[static_cast<size_t>(rawGroup[static_cast<size_t>(r)])];
        Group& grp = m_groups[static_cast<size_t>(g)];
        m_groupOf[static_cast<size_t>(r)] = g;
        // The size before the push is the row's position in its group. indexOfRow needs m_groupOf
        // and m_posInGroup to find a row without searching. Rows are visited in query order, so
        // they keep that order inside each group.
        m_posInGroup[static_cast<size_t>(r)] = static_cast<int>(grp.rows.size());
        grp.rows.push_back(r);
    }
}

// Turns a value into text for equality tests: for grouping, for noticing that a row has left its
// group and for matching master with detail keys.
QString GridModel::keyOf(const QVariant& value)
{
    // A control character stands for null, so null and empty text form different groups.
    if (value.isNull())
        return QStringLiteral("\x01");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits tell any two different doubles apart. The 'g' format writes 1.0 as
        // "1", so a floating key also matches an integer key of the same value.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return value.toString();
    }
}

// One column with a group summary is enough to give every group a footer row.
bool GridModel::hasGroupSummaries() const
{
    const GridLevel& master = *m_grid->m_master;
    for (int c = 0; c < master.columnCount(); ++c)
        if (master.column(c).groupSummary() != SummaryKind::None)
            return true;
    return false;
}

bool GridModel::hasDetail() const
{
    // True when the keys resolved, even if no master row has any details.
    return m_linked;
}

int GridModel::detailHeaderRows() const
{
    // Two rows, bands above titles, when the detail level has bands; otherwise just the titles.
    return m_grid->m_detail && m_grid->m_detail->hasBands() ? 2 : 1;
}

QString GridModel::masterKey(int queryRow) const
{
    QString key;
    for (int f : m_masterKeyFields) {
        key += keyOf(m_query->valueAt(queryRow, f));
        // The separator closes each part, so the keys "ab", "c" and "a", "bc" do not run together
        // into the same text. buildDetailIndex must compose its keys in exactly the same way.
        key += QChar(0x1f);
    }
    return key;
}

void GridModel::buildDetailIndex() const
{
    m_detailIndex.clear();
    // Set before the link test, so an unlinked model does not try again on each call.
    m_detailIndexValid = true;
    if (!m_linked)
        return;
    const int n = m_detail->recordCount();
    for (int r = 0; r < n; ++r) {
        QString key;
        for (int f : m_detailKeyFields) {
            key += keyOf(m_detail->valueAt(r, f));
            key += QChar(0x1f);
        }
        // Rows are added in query order, so the details of a master row appear in the order of the
        // detail query.
        m_detailIndex[key].push_back(r);
    }
}

// Returns the detail query's rows that belong to a master row, or a shared empty list. The
// reference points into the index, so it must not be kept beyond the next rebuild or change of the
// index.
const std::vector<int>& GridModel::details(int queryRow) const
{
    if (!m_linked || queryRow < 0 || queryRow >= m_rowCount)
        return m_noDetails;
    // The whole index is made on the first request after a change; later lookups cost one hash
    // search each.
    if (!m_detailIndexValid)
        buildDetailIndex();
    auto it = m_detailIndex.constFind(masterKey(queryRow));
    return it == m_detailIndex.cend() ? m_noDetails : it.value();
}

// ---------------------------------------------------------------- query notifications

bool GridModel::incremental() const
{
    // Single rows can be inserted or removed only in a flat view. Group positions and the master
    // rows stored in detail indexes would all have to shift, so those views are rebuilt.
    return !m_grouped && !m_linked;
}

// Translates a model row to a query row while a view is between the old and the new row count.
// With an insertion at 3, model row 2 stays 2 and row 3 reads query row 4; with a removal at 3,
// row 3 gives -1 and row 4 reads query row 3.
int GridModel::flatQueryRow(int modelRow) const
{
    if (m_pendingShift == 0 || modelRow < m_pendingAt)
        return modelRow;
    if (m_pendingShift < 0)
        return modelRow == m_pendingAt ? -1 : modelRow - 1; // the removed row is gone already
    return modelRow + 1;
}

void GridModel::onRowInserted(int row)
{
    // row == m_rowCount is valid and means appending at the end.
    if (!m_active || !incremental() || row < 0 || row > m_rowCount) {
        rebuild();
        return;
    }
    // The query already contains the new row, but views may still read old rows during
    // beginInsertRows. The shift must therefore be set before that call and cleared before the
    // count grows.
    m_pendingAt = row;
    m_pendingShift = 1;
    beginInsertRows(QModelIndex(), row, row);
    m_pendingShift = 0;
    ++m_rowCount;
    m_summariesValid = false;
    endInsertRows();
    emit summariesChanged();
}

void GridModel::onRowRemoved(int row)
{
    if (!m_active || !incremental() || row < 0 || row >= m_rowCount) {
        rebuild();
        return;
    }
    // The same bridge in the other direction: the query has already lost the row while the model
    // still counts it.
    m_pendingAt = row;
    m_pendingShift = -1;
    beginRemoveRows(QModelIndex(), row, row);
    m_pendingShift = 0;
    --m_rowCount;
    m_summariesValid = false;
    endRemoveRows();
    emit summariesChanged();
}

void GridModel::onRowChanged(int row)
{
    // A row outside the known range means model and query no longer agree, so everything is read
    // again.
    if (!m_active || row < 0 || row >= m_rowCount) {
        rebuild();
        return;
    }
    if (m_grouped) {
        // A row that moved to another group regroups the view.
        const Group& g = m_groups[static_cast<size_t>(m_groupOf[static_cast<size_t>(row)])];
        if (keyOf(m_query->valueAt(row, m_groupField)) != g.key) {
            rebuild();
            return;
        }
    }
    if (m_linked)
        m_detailIndexValid = false;
    const QModelIndex first = indexOfRow(row, 0);
    // The whole row is announced, since the signal does not say which field changed. The max keeps
    // the column from becoming -1 when the grid has no columns.
    emit dataChanged(first, first.siblingAtColumn(std::max(0, columnCount() - 1)));
    invalidateSummaries();
}

void GridModel::onFieldChanged(int)
{
    if (!m_active || !m_query)
        return;
    // The signal's argument is not used: the row concerned is the query's current one. Without a
    // valid current row there is nothing to refresh.
    const int row = m_query->row();
    if (row < 0 || row >= m_rowCount)
        return;
    if (m_grouped && m_query->state() == db::Query::State::Insert) {
        // A new record is placed where its first values put it; as its group
        // value is filled in it moves to its group at once. An edited record
        // stays where it is until posted.
        const Group& g = m_groups[static_cast<size_t>(m_groupOf[static_cast<size_t>(row)])];
        if (keyOf(m_query->valueAt(row, m_groupField)) != g.key) {
            rebuild();
            return;
        }
    }
    const QModelIndex first = indexOfRow(row, 0);
    emit dataChanged(first, first.siblingAtColumn(std::max(0, columnCount() - 1)));
    invalidateSummaries();
}

void GridModel::onDetailChanged()
{
    rebuild();
}

// Drops the cached sums and asks views to repaint the footers; the new values are computed when
// one is read.
void GridModel::invalidateSummaries()
{
    m_summariesValid = false;
    if (m_groupFooterRow)
        for (int g = 0; g < groupCount(); ++g) {
            // The footer is the child after a group's last data row, so its row number equals the
            // number of those rows.
            const QModelIndex f =
                index(static_cast<int>(m_groups[static_cast<size_t>(g)].rows.size()), 0, groupIndex(g));
            emit dataChanged(f, f.siblingAtColumn(std::max(0, columnCount() - 1)));
        }
    emit summariesChanged();
}

// ---------------------------------------------------------------- structure

NodeKind GridModel::kind(const QModelIndex& index) const
{
    // Indexes of other models are refused, because their internalId would mean something else.
    if (!index.isValid() || index.model() != this)
        return NodeKind::None;
    const quintptr tag = index.internalId();
    if (tag == 0) {
        // Top-level rows are groups in a grouped view and data otherwise, so the same tag of 0
        // needs the current mode to be read.
        if (index.row() >= (m_grouped ? groupCount() : m_rowCount))
            return NodeKind::None;
        return m_grouped ? NodeKind::Group : NodeKind::Data;
    }
    if (tag & MasterBit) {
        // Indexes kept across a rebuild may name rows that are gone.
        if (!m_linked || static_cast<qint64>(tag & ~MasterBit) >= m_rowCount)
            return NodeKind::None;
        // Under a master row the header rows come first. With bands, child 0 holds the bands, 1
        // the titles and 2 the first detail row; without bands, child 0 holds the titles.
        const int header = detailHeaderRows();
        if (index.row() >= header)
            return NodeKind::Detail;
        return header == 2 && index.row() == 0 ? NodeKind::DetailBands : NodeKind::DetailHeader;
    }
    // Tags run from 1 to the group count, so a larger one is left over from an earlier grouping.
    if (static_cast<qint64>(tag) > groupCount())
        return NodeKind::None;
    const int g = static_cast<int>(tag) - 1;
    return index.row() < static_cast<int>(m_groups[static_cast<size_t>(g)].rows.size()) ? NodeKind::Data
                                                                                        : NodeKind::GroupFooter;
}

// Gives the master query's row behind a data index, or -1 for other kinds. It can also be -1 for
// the row being removed at that moment.
int GridModel::queryRow(const QModelIndex& index) const
{
    if (kind(index) != NodeKind::Data)
        return -1;
    const quintptr tag = index.internalId();
    if (tag == 0)
        return flatQueryRow(index.row());
    return m_groups[static_cast<size_t>(tag - 1)].rows[static_cast<size_t>(index.row())];
}

int GridModel::detailRow(const QModelIndex& index) const
{
    if (kind(index) != NodeKind::Detail)
        return -1;
    const int master = static_cast<int>(index.internalId() & ~MasterBit);
    const std::vector<int>& rows = details(master);
    // Skips the header rows. The range test catches an index kept from a time when the master row
    // had more details.
    const int i = index.row() - detailHeaderRows();
    return i >= 0 && i < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(i)] : -1;
}

int GridModel::groupOfIndex(const QModelIndex& index) const
{
    // A group's number is its own row, whereas a footer finds it in its tag, one less than the
    // stored value.
    switch (kind(index)) {
    case NodeKind::Group:
        return index.row();
    case NodeKind::GroupFooter:
        return static_cast<int>(index.internalId()) - 1;
    default:
        return -1;
    }
}

// The inverse of queryRow for master rows. It works in both modes and returns an invalid index for
// rows or columns out of range.
QModelIndex GridModel::indexOfRow(int queryRow, int column) const
{
    if (queryRow < 0 || queryRow >= m_rowCount || column < 0 || column >= columnCount())
        return {};
    if (!m_grouped)
        return createIndex(queryRow, column, quintptr(0));
    return createIndex(m_posInGroup[static_cast<size_t>(queryRow)], column,
                       groupTag(m_groupOf[static_cast<size_t>(queryRow)]));
}

QModelIndex GridModel::groupIndex(int group) const
{
    if (!m_grouped || group < 0 || group >= groupCount())
        return {};
    return createIndex(group, 0, quintptr(0));
}

// Finds a group again after a rebuild, when its number may differ but its key is the same.
int GridModel::findGroup(const QString& key) const
{
    for (int g = 0; g < groupCount(); ++g)
        if (m_groups[static_cast<size_t>(g)].key == key)
            return g;
    return -1;
}

int GridModel::groupOfRow(int queryRow) const
{
    if (!m_grouped || queryRow < 0 || queryRow >= m_rowCount)
        return -1;
    return m_groupOf[static_cast<size_t>(queryRow)];
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checks row and column through rowCount and columnCount, so the branches below deal with
    // existing children only.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    switch (kind(parent)) {
    case NodeKind::Group:
        return createIndex(row, column, groupTag(parent.row()));
    case NodeKind::Data:
        // Stores the master's query row, not its position in the view, so a detail index reads the
        // same in flat and grouped mode.
        return createIndex(row, column, MasterBit | static_cast<quintptr>(queryRow(parent)));
    default:
        return {};
    }
}

QModelIndex GridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const quintptr tag = child.internalId();
    if (tag == 0)
        return {};
    // indexOfRow finds the master row at the top level or inside its group, and gives an invalid
    // index if the row is gone.
    if (tag & MasterBit)
        return indexOfRow(static_cast<int>(tag & ~MasterBit), 0);
    if (static_cast<qint64>(tag) > groupCount())
        return {};
    // Parents are always in column 0, matching rowCount, which gives children to that column
    // alone.
    return createIndex(static_cast<int>(tag) - 1, 0, quintptr(0));
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_grouped ? groupCount() : m_rowCount;
    if (parent.column() != 0)
        return 0;
    switch (kind(parent)) {
    case NodeKind::Group:
        return static_cast<int>(m_groups[static_cast<size_t>(parent.row())].rows.size()) + (m_groupFooterRow ? 1 : 0);
    case NodeKind::Data: {
        if (!m_linked)
            return 0;
        const size_t n = details(queryRow(parent)).size();
        // A master row without details has no children, not even headers, so it cannot be
        // expanded. Three details give 4 children, or 5 when there are bands.
        return n ? static_cast<int>(n) + detailHeaderRows() : 0;
    }
    default:
        return 0;
    }
}

int GridModel::columnCount(const QModelIndex&) const
{
    // All levels share the master's column count. For detail rows the column therefore has to be
    // checked against the detail level before it is used.
    return m_grid->m_master->columnCount();
}

bool GridModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

// ---------------------------------------------------------------- values

const db::Field* GridModel::masterField(int column) const
{
    if (!m_active || column < 0 || column >= static_cast<int>(m_fields.size()))
        return nullptr;
    // While the query holds its notifications back its fields may change under us.
    const int f = m_fields[static_cast<size_t>(column)];
    return f >= 0 && f < m_query->fieldCount() ? &m_query->field(f) : nullptr;
}

QVariant GridModel::cellValue(int queryRow, int column) const
{
    if (!m_active || column < 0 || column >= static_cast<int>(m_fields.size()))
        return {};
    const int f = m_fields[static_cast<size_t>(column)];
    // A column without a field reads as null, which the text and check box methods take as empty
    // and unchecked.
    return f < 0 ? QVariant() : m_query->valueAt(queryRow, f);
}

// Shared by cells, group captions and detail rows. The column's format applies to numbers and
// dates; a text value, or a column without a format, goes to the field's own formatting, and
// without a field to a plain conversion.
QString GridModel::formatText(const GridColumn& column, const db::Field* field, const QVariant& v) const
{
    if (v.isNull())
        return {};
    const QString& fmt = column.displayFormat();
    if (!fmt.isEmpty()) {
        if (isNumber(v))
            return core::formatFloat(fmt, v.toDouble());
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(core::toQtDateFormat(fmt));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(core::toQtDateFormat(fmt));
    }
    return field ? field->formatValue(v) : core::varToStr(v);
}

QString GridModel::cellText(int queryRow, int column) const
{
    if (column < 0 || column >= m_grid->m_master->columnCount())
        return {};
    return formatText(m_grid->m_master->column(column), masterField(column), cellValue(queryRow, column));
}

bool GridModel::cellChecked(int queryRow, int column) const
{
    const GridColumn& c = m_grid->m_master->column(column);
    const QVariant v = cellValue(queryRow, column);
    // Compares texts, so the field's type need not match that of the checked value. The null test
    // keeps an empty field unchecked even if the checked value's text is empty.
    return !v.isNull() && core::varToStr(v) == core::varToStr(c.checkedValue());
}

QString GridModel::detailText(int detailRow, int detailColumn) const
{
    // Besides the range tests, an unlinked model has no detail fields to read from.
    if (!m_linked || detailColumn < 0 || detailColumn >= static_cast<int>(m_detailFields.size()))
        return {};
    const int f = m_detailFields[static_cast<size_t>(detailColumn)];
    if (f < 0 || f >= m_detail->fieldCount())
        return {};
    return formatText(m_grid->m_detail->column(detailColumn), &m_detail->field(f), m_detail->valueAt(detailRow, f));
}

Qt::Alignment GridModel::alignment(const GridLevel& level, int column, const db::Field* field) const
{
    const GridColumn& c = level.column(column);
    // Keeps just the horizontal part, so a column set to a vertical alignment alone still gets its
    // default. data() adds the vertical centring.
    if (c.alignment() & Qt::AlignHorizontal_Mask)
        return c.alignment() & Qt::AlignHorizontal_Mask;
    if (c.isCheckBox())
        return Qt::AlignHCenter;
    if (field && (field->isNumeric()))
        return Qt::AlignRight;
    if (field && field->kind() == db::FieldKind::Boolean)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

Qt::Alignment GridModel::masterAlignment(int column) const
{
    return alignment(*m_grid->m_master, column, masterField(column));
}

// The detail level must exist when this is called; data() checks that and the column's range
// first. The field may be missing, in which case the column's own settings decide.
Qt::Alignment GridModel::detailAlignment(int column) const
{
    const db::Field* f = nullptr;
    if (m_linked && column >= 0 && column < static_cast<int>(m_detailFields.size())) {
        const int i = m_detailFields[static_cast<size_t>(column)];
        if (i >= 0 && i < m_detail->fieldCount())
            f = &m_detail->field(i);
    }
    return alignment(*m_grid->m_detail, column, f);
}

// ---------------------------------------------------------------- summaries

void GridModel::computeSummaries() const
{
    // Fills both caches in one go, one pass over the rows for each column that has a summary. It
    // is const because it runs on demand from summary().
    const GridLevel& master = *m_grid->m_master;
    const int cols = master.columnCount();
    m_footerSums.assign(static_cast<size_t>(cols), QVariant());
    m_groupSums.assign(m_groups.size(), std::vector<QVariant>(static_cast<size_t>(cols)));
    m_summariesValid = true;
    for (int c = 0; c < cols; ++c) {
        const GridColumn& col = master.column(c);
        const int f = m_fields[static_cast<size_t>(c)];
        if (col.footerSummary() != SummaryKind::None) {
            // Count, or a column without a field, feeds null values and does not read the query.
            // The rows are still counted, so Count works even without a field.
            Accumulator acc{col.footerSummary()};
            for (int r = 0; r < m_rowCount; ++r)
                acc.add(f < 0 || acc.kind == SummaryKind::Count ? QVariant() : m_query->valueAt(r, f));
            m_footerSums[static_cast<size_t>(c)] = acc.result();
        }
        if (col.groupSummary() != SummaryKind::None)
            for (size_t g = 0; g < m_groups.size(); ++g) {
                Accumulator acc{col.groupSummary()};
                for (int r : m_groups[g].rows)
                    acc.add(f < 0 || acc.kind == SummaryKind::Count ? QVariant() : m_query->valueAt(r, f));
                m_groupSums[g][static_cast<size_t>(c)] = acc.result();
            }
    }
}

// A negative group asks for the footer of the whole view, otherwise for that group's sum. The
// result is null if the column has no such summary.
QVariant GridModel::summary(int column, int group) const
{
    if (!m_active || column < 0 || column >= m_grid->m_master->columnCount())
        return {};
    if (!m_summariesValid)
        computeSummaries();
    if (group < 0)
        return m_footerSums[static_cast<size_t>(column)];
    if (group >= groupCount())
        return {};
    return m_groupSums[static_cast<size_t>(group)][static_cast<size_t>(column)];
}

// Falls back step by step: the summary's own format, "0" for Count, the column's format, then the
// field's.
QString GridModel::summaryFormat(int column, bool group) const
{
    const GridColumn& c = m_grid->m_master->column(column);
    const QString& own = group ? c.groupFormat() : c.footerFormat();
    if (!own.isEmpty())
        return own;
    // Comes before the column's format, since a count is not an amount: with ",0.00" three rows
    // would show as 3.00.
    if ((group ? c.groupSummary() : c.footerSummary()) == SummaryKind::Count)
        return QStringLiteral("0");
    if (!c.displayFormat().isEmpty())
        return c.displayFormat();
    if (const db::Field* f = masterField(column))
        return f->displayFormat;
    return {};
}

QString GridModel::summaryText(int column, int group) const
{
    const QVariant v = summary(column, group);
    // Min, Max and Average over no values leave the footer blank, while Sum shows a formatted 0.
    if (v.isNull())
        return {};
    return core::formatFloat(summaryFormat(column, group >= 0), v.toDouble());
}

// ---------------------------------------------------------------- model data

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const NodeKind k = kind(index);
    if (k == NodeKind::None)
        return {};
    // Answered before the switch, so the kind can be asked of every valid index, header and footer
    // rows included.
    if (role == KindRole)
        return static_cast<int>(k);
    const int col = index.column();
    switch (k) {
    case NodeKind::Data: {
        const int r = queryRow(index);
        const GridColumn& c = m_grid->m_master->column(col);
        switch (role) {
        case QueryRowRole:
            return r;
        case ValueRole:
            return cellValue(r, col);
        case Qt::DisplayRole:
            // A check box cell has no text, so nothing is drawn beside the box.
            return c.isCheckBox() ? QVariant() : QVariant(cellText(r, col));
        case Qt::EditRole:
            // The editor gets the plain value without the display format, so thousands separators
            // or captions from a pattern do not end up in the text to be edited.
            return c.isCheckBox() ? cellValue(r, col) : QVariant(core::varToStr(cellValue(r, col)));
        case Qt::CheckStateRole:
            if (!c.isCheckBox())
                return {};
            return cellChecked(r, col) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(masterAlignment(col) | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    case NodeKind::Group: {
        // The caption sits in the first column; the other cells of a group row are empty.
        if (col != 0)
            return {};
        Group& g = const_cast<Group&>(m_groups[static_cast<size_t>(index.row())]);
        if (role == Qt::DisplayRole) {
            // Composed on first display and kept until columnsChanged resets it to null or a
            // rebuild replaces the group. The ": " keeps the finished text from being null, even
            // for the group of null values.
            if (g.text.isNull()) {
                const int gc = m_grid->m_groupColumn;
                const GridColumn& c = m_grid->m_master->column(gc);
                g.text = c.title() + QStringLiteral(": ") + formatText(c, masterField(gc), g.value);
            }
            return g.text;
        }
        if (role == ValueRole)
            return g.value;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    case NodeKind::GroupFooter:
        if (role == Qt::DisplayRole)
            return summaryText(col, static_cast<int>(index.internalId()) - 1);
        if (role == ValueRole)
            return summary(col, static_cast<int>(index.internalId()) - 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(masterAlignment(col) | Qt::AlignVCenter);
        return {};
    case NodeKind::DetailBands:
        // The column number serves as the band number here: cell 0 shows the first band's title,
        // cell 1 the second's, and cells beyond the last band are empty.
        if (role == Qt::DisplayRole && m_grid->m_detail && col < m_grid->m_detail->bandCount())
            return m_grid->m_detail->band(col).title();
        return {};
    case NodeKind::DetailHeader:
        if (role == Qt::DisplayRole && m_grid->m_detail && col < m_grid->m_detail->columnCount())
            return m_grid->m_detail->column(col).title();
        return {};
    case NodeKind::Detail: {
        const int d = detailRow(index);
        // This is a row of the detail query, whereas a data index answers the same role with a row
        // of the master query. Callers must look at the kind first.
        if (role == QueryRowRole)
            return d;
        if (role == Qt::DisplayRole)
            return detailText(d, col);
        if (role == Qt::TextAlignmentRole && m_grid->m_detail && col < m_grid->m_detail->columnCount())
            return QVariant::fromValue(detailAlignment(col) | Qt::AlignVCenter);
        return {};
    }
    case NodeKind::None:
        break;
    }
    return {};
}

// Passes edits on to the grid and returns its answer. No dataChanged is emitted here; that happens
// in the slots when the source reports the change.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() decides whether a cell can be changed, so a direct call to setData obeys the same
    // rule as an editor opened by a view.
    if (kind(index) != NodeKind::Data || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int r = queryRow(index);
    const GridColumn& c = m_grid->m_master->column(index.column());
    if (role == Qt::CheckStateRole && c.isCheckBox()) {
        // Any state other than Checked, including a partial one, writes the unchecked value.
        const bool checked = value.toInt() == Qt::Checked;
        return m_grid->writeValue(r, index.column(), checked ? c.checkedValue() : c.uncheckedValue(), true, true);
    }
    if (role == Qt::EditRole && !c.isCheckBox())
        return m_grid->writeText(r, index.column(), value.toString());
    return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    switch (kind(index)) {
    case NodeKind::Data: {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Lets views skip the search for children in an unlinked grid. It must go by the link,
        // since any master row of a linked grid may have details.
        if (!m_linked)
            f |= Qt::ItemNeverHasChildren;
        const int r = queryRow(index);
        // A check box gets the checkable flag instead of the editable one, so it is toggled in
        // place and no text editor opens.
        if (m_grid->cellEditable(r, index.column()))
            f |= m_grid->m_master->column(index.column()).isCheckBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        return f;
    }
    case NodeKind::Group:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case NodeKind::Detail:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case NodeKind::GroupFooter:
    case NodeKind::DetailBands:
    case NodeKind::DetailHeader:
        // Neither enabled nor selectable, so the cursor passes over header and footer rows.
        return Qt::ItemNeverHasChildren;
    case NodeKind::None:
        break;
    }
    return Qt::NoItemFlags;
}

// Supplies the column titles alone; there are no row headers, and a missing section gives an empty
// value.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->m_master->column(section).title();
    return {};
}

} // namespace ui::Internal
