#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// One card of the chooser's grid: its picture at the top (enlarged while the
// pointer is over it), its name, a star and its point value. It acts on the
// press. The pointer is tracked only while the item's window is the active one.
class ZQNSelCardItem : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize ImageSize{108, 117};
    static constexpr QSize HoverImageSize{120, 130};

    explicit ZQNSelCardItem(QWidget* parent = nullptr);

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
    QLabel* cardNameLabel() const { return m_cardNameLabel; }
    QLabel* cardPointLabel() const { return m_cardPointLabel; }
    QLabel* starView() const { return m_starView; }

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void layoutImage(QSize size);
    void layoutParts();

    QString m_cardId;
    QPixmap m_cardImg;
    QString m_cardName;
    qint64 m_cardPoint = 0;
    QRectF m_cardFrame;
    QSize m_imageSize = ImageSize;
    QLabel* m_cardImgView = nullptr;
    QLabel* m_cardNameLabel = nullptr;
    QLabel* m_cardPointLabel = nullptr;
    QLabel* m_starView = nullptr;
};
