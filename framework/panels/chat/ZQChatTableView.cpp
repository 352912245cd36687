/*
 * Shows a long list with cells for just the rows in sight. reloadData asks the data source for
 * heights and stores each row's top; layoutRows then matches cells to the scroll position. Cells
 * that leave the view wait, hidden, under their identifier until the data source takes them back
 * through makeViewWithIdentifier. The order in reloadData matters: positions, recycling, scroll
 * range, then layout.
 */
#include "ZQChatTableView.h"

#include "ZQChatBaseCell.h"

#include <QScrollBar>

ZQChatTableView::ZQChatTableView(ZQChatTableDataSource& dataSource, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_dataSource(dataSource) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
}

void ZQChatTableView::reloadData() {
    m_rowTops.clear();
    const int rows = qMax(0, m_dataSource.numberOfRows());
    qreal top = 0;
    for (int row = 0; row < rows; ++row) {
        m_rowTops.append(top);
        // A negative height counts as 0, so tops never decrease. Heights 10 and 65 give tops 0 and
        // 10 and a content height of 75.
        top += qMax<qreal>(0, m_dataSource.heightOfRow(row));
    }
    m_contentHeight = top;
    // Every cell goes back, because a row number may now stand for other content.
    recycleAll();
    updateScrollRange();
    layoutRows();
}

QRectF ZQChatTableView::rectOfRow(int row) const {
    if (row < 0 || row >= m_rowTops.size())
        return {};
    // A row ends where the next begins; the last one ends at the content height.
    const qreal bottom = row + 1 < m_rowTops.size() ? m_rowTops.at(row + 1) : m_contentHeight;
    return QRectF(0, m_rowTops.at(row), viewport()->width(), bottom - m_rowTops.at(row));
}

// Scrolls no further than needed. In a view 348 high at offset 0, a row from 400 to 465 moves the
// offset to 117.
void ZQChatTableView::scrollRowToVisible(int row) {
    const QRectF rect = rectOfRow(row);
    if (rect.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    const int visible = viewport()->height();
    if (rect.top() < bar->value())
        bar->setValue(qFloor(rect.top()));
    else if (rect.bottom() > bar->value() + visible)
        bar->setValue(qCeil(rect.bottom()) - visible);
}

ZQChatBaseCell* ZQChatTableView::makeViewWithIdentifier(const QString& identifier) {
    auto found = m_reusableCells.find(identifier);
    if (found == m_reusableCells.end())
        return nullptr;
    ZQChatBaseCell* cell = found.value();
    // Taken out of the pool so that one cell cannot serve two rows.
    m_reusableCells.erase(found);
    return cell;
}

void ZQChatTableView::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(20);
    // Content 1000 high in a 348 view scrolls from 0 to 652; content that fits gives no range.
    bar->setRange(0, qMax(0, qCeil(m_contentHeight) - viewport()->height()));
}

void ZQChatTableView::recycleAll() {
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        it.value()->hide();
        m_reusableCells.insert(it.value()->identifier(), it.value());
    }
    m_visibleCells.clear();
}

void ZQChatTableView::layoutRows() {
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width();
    // Rows that left the view give their cells back first, so that the rows
    // coming in can take them.
    QList<int> rowsInSight;
    for (int row = 0; row < m_rowTops.size(); ++row) {
        const QRectF rect = rectOfRow(row);
        // Rows that merely touch an edge or have no height get no cell.
        if (rect.bottom() > offset && rect.top() < offset + height && rect.height() > 0)
            rowsInSight.append(row);
    }
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (rowsInSight.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_reusableCells.insert(it.value()->identifier(), it.value());
        it = m_visibleCells.erase(it);
    }
    for (int row : rowsInSight) {
        ZQChatBaseCell* cell = m_visibleCells.value(row);
        if (!cell) {
            cell = m_dataSource.viewForRow(row);
            // A row without a cell stays blank and is asked for again at the next layout.
            if (!cell)
                continue;
            // The viewport now owns the cell. Changing the parent hides a widget, hence the show()
            // below.
            cell->setParent(viewport());
            m_visibleCells.insert(row, cell);
        }
        const QRectF rect = rectOfRow(row);
        // Both edges are rounded, not the height, so neighbours meet without gaps: rows 0 to 10.5
        // and 10.5 to 21 become 11 and 10 high.
        cell->setGeometry(0, qRound(rect.top()) - offset, width, qRound(rect.bottom()) - qRound(rect.top()));
        cell->show();
    }
}

void ZQChatTableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Comes before the layout because a smaller range can pull back the scroll value that
    // layoutRows reads.
    updateScrollRange();
    layoutRows();
}

// The distances are not needed, as cells are placed afresh from the scroll bar's value.
void ZQChatTableView::scrollContentsBy(int dx, int dy) {
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    layoutRows();
}
