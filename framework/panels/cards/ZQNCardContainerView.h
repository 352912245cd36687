#pragma once

#include "ZQNCardLayoutTool.h"
#include "ZQNCardModel.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class ZQNStarCardView;

// The shelf of the reward cards the user holds: one card per kind, in eight
// slots taken in order of arrival, with a placeholder picture until the first
// card comes. Cards are only added or recounted, never removed; a ninth kind
// finds no slot and stays unplaced.
class ZQNCardContainerView : public QWidget {
    Q_OBJECT
public:
    explicit ZQNCardContainerView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

    // Lays out the slots for the current bounds and places every card and the
    // placeholder.
    void layoutForRect();
    void creatCardWithCardIds(const QList<ZQNCardModel>& cards);
    // Shows the count on the card of that id (a decimal text), adding the card
    // when it is new.
    void addCardViewWithCardId(const QString& cardId, qint64 cardNumber);

    // The card table: id to name.
    QHash<QString, QString> dicCards() const { return m_dicCards; }
    ZQNStarCardView* cardView(const QString& cardId) const { return m_cardViews.value(cardId); }
    // In order of arrival: a card's position is its slot.
    QList<ZQNStarCardView*> cardArray() const { return m_cardArray; }
    QLabel* placeHolderView() const { return m_placeHolderView; }
    const ZQNCardLayoutTool& layoutTool() const { return m_layoutTool; }
    bool haveLayout() const { return m_haveLayout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeCard(ZQNStarCardView* card, qsizetype index);

    QHash<QString, QString> m_dicCards;
    QHash<QString, ZQNStarCardView*> m_cardViews;
    QList<ZQNStarCardView*> m_cardArray;
    QLabel* m_placeHolderView = nullptr;
    ZQNCardLayoutTool m_layoutTool;
    bool m_haveLayout = false;
};
