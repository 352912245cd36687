#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;

// One card of the chooser's grid: its picture at the top (enlarged while the
// pointer is over it), its name, a star and its point value. It acts on the
// press. The pointer is tracked only while the item's window is the active one.
// The item does not clip its name: a name wider than the item is drawn across
// its edges, in the closest enclosing view that holds it whole.
class ZQNSelCardItem : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize ImageSize{108, 117};
    static constexpr QSize HoverImageSize{120, 130};

    explicit ZQNSelCardItem(QWidget* parent = nullptr);
    ~ZQNSelCardItem() override;

    bool isFlipped() const { return true; }

    QString cardId() const { return m_cardId; }
    void setCardId(const QString& cardId) { m_cardId = cardId; }
    QPixmap cardImg() const { return m_cardImg; }
    void setCardImg(const QPixmap& image);
    QString cardName() const { return m_cardName; }
    void setCardName(const QString& name);
    qint64 cardPoint() const { return m_cardPoint; }
    // "+1" for a positive value, "-1" (or "0") otherwise.
    void setCardPoint(qint64 point);

    // The frame the chooser gives the item, which may fall between pixels.
    QRectF cardFrame() const { return m_cardFrame; }
    void setCardFrame(const QRectF& frame);

    QLabel* cardImgView() const { return m_cardImgView; }
    // The name label may live in an enclosing view; `cardNameFrame` is its
    // frame in the item's coordinates.
    QLabel* cardNameLabel() const { return m_cardNameLabel; }
    QRect cardNameFrame() const { return m_cardNameFrame; }
    QLabel* cardPointLabel() const { return m_cardPointLabel; }
    QLabel* starView() const { return m_starView; }

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void layoutImage(QSize size);
    void layoutParts();
    void placeName();
    void showNameWithItem();

    QString m_cardId;
    QPixmap m_cardImg;
    QString m_cardName;
    qint64 m_cardPoint = 0;
    QRectF m_cardFrame;
    QSize m_imageSize = ImageSize;
    QLabel* m_cardImgView = nullptr;
    // Not always a child of the item, so it may go first at teardown.
    QPointer<QLabel> m_cardNameLabel;
    QRect m_cardNameFrame;
    // The views between the item and its name label's host, watched for being
    // shown and hidden.
    QList<QPointer<QWidget>> m_nameWatched;
    QLabel* m_cardPointLabel = nullptr;
    QLabel* m_starView = nullptr;
};
