#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QLabel;

// A tab or image button of the card chooser: a background picture and a
// centred title, each with a normal and a selected look. It acts on the press.
class ZQNCardSelSwitch : public QWidget {
    Q_OBJECT
public:
    static constexpr int TitleFontSize = 15;

    explicit ZQNCardSelSwitch(QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    // Shows the selected or the normal title colour and picture.
    void setSelected(bool selected);

    QPixmap norBackImage() const { return m_norBackImage; }
    void setNorBackImage(const QPixmap& image) { m_norBackImage = image; }
    QPixmap selBackImage() const { return m_selBackImage; }
    void setSelBackImage(const QPixmap& image) { m_selBackImage = image; }
    QColor norTitleColor() const { return m_norTitleColor; }
    void setNorTitleColor(const QColor& color) { m_norTitleColor = color; }
    QColor selTitleColor() const { return m_selTitleColor; }
    void setSelTitleColor(const QColor& color) { m_selTitleColor = color; }

    QString zqTitle() const { return m_zqTitle; }
    void setZqTitle(const QString& title);

    QLabel* backImgView() const { return m_backImgView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    // The picture shown now.
    QPixmap backImage() const { return m_backImage; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBackImage(const QPixmap& image);

    bool m_selected = false;
    QPixmap m_norBackImage;
    QPixmap m_selBackImage;
    QColor m_norTitleColor;
    QColor m_selTitleColor;
    QString m_zqTitle;
    QPixmap m_backImage;
    QLabel* m_backImgView = nullptr;
    QLabel* m_titleLabel = nullptr;
};
