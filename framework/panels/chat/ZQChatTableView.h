#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMultiHash>

class ZQChatBaseCell;

// Where the chat list gets its rows.
class ZQChatTableDataSource {
public:
    virtual ~ZQChatTableDataSource() = default;
    virtual int numberOfRows() const = 0;
    virtual qreal heightOfRow(int row) const = 0;
    // The filled cell of a row; the list owns it from then on.
    virtual ZQChatBaseCell* viewForRow(int row) = 0;
};

// The chat box's message list: rows of their own heights, one column as wide
// as the list. Only the rows in sight have cells; a cell that scrolls out of
// sight waits to be reused for another row of its identifier.
class ZQChatTableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ZQChatTableView(ZQChatTableDataSource& dataSource, QWidget* parent = nullptr);

    // Asks the data source again for every row.
    void reloadData();
    void scrollRowToVisible(int row);

    // A cell waiting to be reused under that identifier, or none.
    ZQChatBaseCell* makeViewWithIdentifier(const QString& identifier);

    int numberOfRows() const { return int(m_rowTops.size()); }
    // The row's rectangle in the list's content.
    QRectF rectOfRow(int row) const;
    // The cell that shows the row now, or none when the row is out of sight.
    ZQChatBaseCell* viewAtRow(int row) const { return m_visibleCells.value(row); }
    // Every cell the list has made, shown or waiting.
    int cellCount() const { return int(m_visibleCells.size() + m_reusableCells.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    void layoutRows();
    void recycleAll();

    ZQChatTableDataSource& m_dataSource;
    QList<qreal> m_rowTops;
    qreal m_contentHeight = 0;
    QHash<int, ZQChatBaseCell*> m_visibleCells;
    QMultiHash<QString, ZQChatBaseCell*> m_reusableCells;
};
