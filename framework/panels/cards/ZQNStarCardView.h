#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// One kind of reward card on the shelf: its picture, a round badge with the
// count at the picture's top right (green, red for the needs-work cards 6 and
// 7) and its name below. Ids outside the card table show no picture.
class ZQNStarCardView : public QWidget {
    Q_OBJECT
public:
    ZQNStarCardView(const QString& cardId, const QString& cardName, QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

    qint64 cardId() const { return m_cardId; }
    QString cardName() const { return m_cardName; }
    QLabel* cardImgView() const { return m_cardImgView; }
    QLabel* cardNumLabel() const { return m_cardNumLabel; }
    QLabel* cardNameLabel() const { return m_cardNameLabel; }
    QColor badgeColor() const { return m_badgeColor; }

    // Shows the count as given, replacing the previous one.
    void refreshCardNumber(qint64 number);
    // Places the picture, the badge and the name for the current size.
    void configLayout();

    // The picture of a card id, and whether the id is a needs-work card.
    static QString imageNameForCardId(const QString& cardId);
    static bool isNeedsWorkCard(const QString& cardId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    qint64 m_cardId = 0;
    QString m_cardName;
    QColor m_badgeColor;
    QLabel* m_cardImgView = nullptr;
    QLabel* m_cardNumLabel = nullptr;
    QLabel* m_cardNameLabel = nullptr;
};
