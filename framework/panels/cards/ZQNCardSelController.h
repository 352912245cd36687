#pragma once

#include "ZQNSelectCardProtocol.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class ZQNCardSelSwitch;
class ZQNCardSelView;
class ZQNSelCardItem;
class ZQRoleSource;

// The teacher's card chooser: a title naming the recipient, a positive and a
// needs-work tab, each with its grid of cards, and a close button. A chosen
// card goes to the delegate and the chooser closes; without a delegate a card
// does nothing. The chooser is a borderless window that its host presents as
// a modal window over itself, dimmed, with the chooser's panel in the middle.
class ZQNCardSelController : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize PanelSize{600, 554};
    static constexpr int BarHeight = 32;

    // Texts come from the card-name table of the user's role.
    explicit ZQNCardSelController(const ZQRoleSource& role);

    QString userName() const { return m_userName; }
    void setUserName(const QString& userName);
    // "0" stands for all students.
    QString userId() const { return m_userId; }
    void setUserId(const QString& userId);

    QWidget* preVC() const { return m_preVC; }
    void setPreVC(QWidget* preVC) { m_preVC = preVC; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setCardDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_cardDelegate = delegate;
    }
    ZQNSelectCardProtocol* cardDelegate() const { return m_delegateOwner ? m_cardDelegate : nullptr; }

    ZQNCardSelView* cardView() const { return m_cardView; }
    QLabel* tipLabel() const { return m_tipLabel; }
    ZQNCardSelSwitch* closeButton() const { return m_closeButton; }
    ZQNCardSelSwitch* positiveBtn() const { return m_positiveBtn; }
    ZQNCardSelSwitch* needWorkBtn() const { return m_needWorkBtn; }
    ZQNCardSelView* postiveView() const { return m_postiveView; }
    ZQNCardSelView* needWorkView() const { return m_needWorkView; }
    QList<QVariantMap> postiveCards() const { return m_postiveCards; }
    QList<QVariantMap> needWorkCards() const { return m_needWorkCards; }
    // The grids' items in table order.
    QList<ZQNSelCardItem*> positiveItems() const { return m_positiveItems; }
    QList<ZQNSelCardItem*> needWorkItems() const { return m_needWorkItems; }

    void positiveBtnClick();
    void needWorkBtnClick();
    void cardItemClick(ZQNSelCardItem* item);
    // Closes the chooser through its host.
    void cancelAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void viewDidLoad();
    void addTitleBar();
    void addTabs();
    ZQNCardSelView* addGrid(const QList<QVariantMap>& cards, QList<ZQNSelCardItem*>& items);
    void updateTitle();

    const ZQRoleSource& m_role;
    QString m_userName;
    QString m_userId;
    QPointer<QWidget> m_preVC;
    QPointer<QObject> m_delegateOwner;
    ZQNSelectCardProtocol* m_cardDelegate = nullptr;

    ZQNCardSelView* m_cardView = nullptr;
    QWidget* m_topV = nullptr;
    QLabel* m_tipLabel = nullptr;
    ZQNCardSelSwitch* m_closeButton = nullptr;
    ZQNCardSelSwitch* m_positiveBtn = nullptr;
    ZQNCardSelSwitch* m_needWorkBtn = nullptr;
    ZQNCardSelView* m_postiveView = nullptr;
    ZQNCardSelView* m_needWorkView = nullptr;
    QList<QVariantMap> m_postiveCards;
    QList<QVariantMap> m_needWorkCards;
    QList<ZQNSelCardItem*> m_positiveItems;
    QList<ZQNSelCardItem*> m_needWorkItems;
};
