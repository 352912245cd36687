#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class ZQNContainerView;
class ZQNCusControlItem;
class ZQSettingDataSource;
class ZQSettingDelegate;

// The settings drop-down: a transparent overlay over the whole classroom view
// with the main list hanging right-aligned under an anchor and, for the
// chosen row, a side list opening to its left. A click outside both lists
// closes it. Rows, sizes and titles come from the data source; clicks go to
// the delegate.
class ZQNSettingView : public QWidget {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    static constexpr int MainTagBase = 100;
    static constexpr int SubTagBase = 1000;

    explicit ZQNSettingView(QWidget* parent = nullptr);

    // Both must be QObjects too; they are held weakly.
    template <class Source> void setDataSource(Source* source) {
        m_dataSourceOwner = source;
        m_dataSource = source;
    }
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }

    // The anchor is in this view's coordinates.
    void showAtRect(const QRectF& anchor, Completion completionBlock);
    // Runs the completion, then takes the menu away.
    void dissmiss();

    ZQNContainerView* mainMenu();
    ZQNContainerView* subMenu();
    ZQNCusControlItem* flagItem() const { return m_flagItem; }
    qint64 mainIndex() const { return m_mainIndex; }
    QList<ZQNCusControlItem*> mainRows() const { return m_mainRows; }
    QList<ZQNCusControlItem*> subRows() const { return m_subRows; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZQSettingDataSource* dataSource() const;
    ZQSettingDelegate* delegate() const;
    void mainRowClick(ZQNCusControlItem* item);
    void subRowClick(ZQNCusControlItem* item);
    void closeSubMenu();
    void openSubMenu(const QRect& anchor);

    QPointer<QObject> m_dataSourceOwner;
    ZQSettingDataSource* m_dataSource = nullptr;
    QPointer<QObject> m_delegateOwner;
    ZQSettingDelegate* m_delegate = nullptr;
    ZQNContainerView* m_mainMenu = nullptr;
    ZQNContainerView* m_subMenu = nullptr;
    QList<ZQNCusControlItem*> m_mainRows;
    QList<ZQNCusControlItem*> m_subRows;
    QPointer<ZQNCusControlItem> m_flagItem;
    qint64 m_mainIndex = -1;
    Completion m_completionBlock;
    bool m_dismissed = false;
};
