#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class ZQMSettingButton;
class ZQMSettingMenu;
class ZQSettingDataSource;
class ZQSettingDelegate;
class QWidget;

// A settings menu living in a host view: a column of tall rows (icon above
// title) under a small arrow, hanging centred under an anchor point, and for
// the chosen row a side list of titles opening to its left. Taking the menu
// away also takes the host out of its own superview, so the host is meant to
// be an overlay made for the menu. Not a view itself.
class ZQMSettingView : public QObject {
    Q_OBJECT

public:
    static constexpr int MainTagBase = 1000;
    static constexpr int SubTagBase = 2000;
    static constexpr int FadeInMs = 500;

    explicit ZQMSettingView(QWidget* superView);
    ~ZQMSettingView() override;

    // Both must be QObjects too; they are held weakly.
    template <class Source> void setDataSource(Source* source) {
        m_dataSourceOwner = source;
        m_dataSource = source;
    }
    template <class Delegate> void setDelegete(Delegate* delegate) {
        m_delegeteOwner = delegate;
        m_delegete = delegate;
    }

    // The point is in the host's coordinates.
    void showAtPoint(const QPointF& point);
    void hideSelf();

    QWidget* superV() const { return m_superV; }
    ZQMSettingMenu* menuView() const { return m_menuView; }
    ZQMSettingMenu* subMenuView() const { return m_subMenuView; }
    qreal menuWidth() const { return m_menuWidth; }
    qreal menuCellHeight() const { return m_menuCellHeight; }
    qreal subMenuWidth() const { return m_subMenuWidth; }
    qreal subMenuCellHeight() const { return m_subMenuCellHeight; }
    QColor seperaterColor() const { return m_seperaterColor; }
    qint64 selectedMenuIndex() const { return m_selectedMenuIndex; }
    ZQMSettingButton* selBtn() const { return m_selBtn; }
    QPointF locatePoint() const { return m_locatePoint; }
    QRectF menuFrame() const { return m_menuFrame; }
    QRectF subMenuFrame() const { return m_subMenuFrame; }

private:
    ZQSettingDataSource* dataSource() const;
    ZQSettingDelegate* delegete() const;
    void buildMainMenu();
    void mainRowClick(ZQMSettingButton* button);
    void subRowClick(ZQMSettingButton* button);
    void removeSubMenu();

    QPointer<QObject> m_dataSourceOwner;
    ZQSettingDataSource* m_dataSource = nullptr;
    QPointer<QObject> m_delegeteOwner;
    ZQSettingDelegate* m_delegete = nullptr;
    QPointer<QWidget> m_superV;
    QPointer<ZQMSettingMenu> m_menuView;
    QPointer<ZQMSettingMenu> m_subMenuView;
    qreal m_menuWidth = 120;
    qreal m_menuCellHeight = 121;
    qreal m_subMenuWidth = 0;
    qreal m_subMenuCellHeight = 62;
    QColor m_seperaterColor{82, 82, 99};
    qint64 m_selectedMenuIndex = -1;
    QPointer<ZQMSettingButton> m_selBtn;
    QPointF m_locatePoint;
    QRectF m_menuFrame;
    QRectF m_subMenuFrame;
};
