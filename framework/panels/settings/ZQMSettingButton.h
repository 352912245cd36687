#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// A menu button of four states (0 normal, 1 hover, 2 pressed, 3 selected),
// each with its own text colour, background and corner radius; a colour left
// unset keeps what the button shows. With an image the image sits above the
// title. It fires on every release while enabled.
class ZQMSettingButton : public QAbstractButton {
    Q_OBJECT

public:
    enum State : quint32 { Normal = 0, Hover = 1, Pressed = 2, Selected = 3 };

    explicit ZQMSettingButton(QWidget* parent = nullptr);
    ZQMSettingButton(const QRect& frame, QWidget* parent);

    quint32 buttonState() const { return m_buttonState; }
    void setButtonState(quint32 state);
    bool selected() const { return m_selected; }
    bool canSelected() const { return m_canSelected; }
    void setCanSelected(bool canSelected);
    bool hasBorder() const { return m_hasBorder; }
    void setHasBorder(bool hasBorder);
    bool mouseUp() const { return m_mouseUp; }

    void setTitle(const QString& title);
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap& image);

    void setNormalColor(const QColor& color) { m_normalColor = color; }
    void setHoverColor(const QColor& color) { m_hoverColor = color; }
    void setHighlightColor(const QColor& color) { m_highlightColor = color; }
    void setSelectedColor(const QColor& color) { m_selectedColor = color; }
    void setBackgroundNormalColor(const QColor& color) { m_backgroundNormalColor = color; }
    void setBackgroundHoverColor(const QColor& color) { m_backgroundHoverColor = color; }
    void setBackgroundHighlightColor(const QColor& color) { m_backgroundHighlightColor = color; }
    void setBackgroundSelectedColor(const QColor& color) { m_backgroundSelectedColor = color; }
    void setCornerNormalRadius(qreal radius) { m_cornerNormalRadius = radius; }
    void setCornerHoverRadius(qreal radius) { m_cornerHoverRadius = radius; }
    void setCornerHighlightRadius(qreal radius) { m_cornerHighlightRadius = radius; }
    void setCornerSelectedRadius(qreal radius) { m_cornerSelectedRadius = radius; }

    // What the button shows now.
    QColor titleColor() const { return m_titleColor; }
    QColor layerBackground() const { return m_layerBackground; }
    qreal layerCornerRadius() const { return m_layerCornerRadius; }
    // Where the title and the image are drawn: with an image the title goes
    // 10 and the image 30 below where a plain button would put them.
    QRectF titleRect() const;
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyState(quint32 state);

    quint32 m_buttonState = Normal;
    bool m_selected = false;
    bool m_canSelected = true;
    bool m_hasBorder = false;
    bool m_mouseUp = false;
    QPixmap m_image;
    QColor m_normalColor{235, 236, 245};
    QColor m_hoverColor{235, 236, 245};
    QColor m_highlightColor;
    QColor m_selectedColor{235, 236, 245};
    QColor m_backgroundNormalColor{47, 47, 69};
    QColor m_backgroundHoverColor;
    QColor m_backgroundHighlightColor;
    QColor m_backgroundSelectedColor;
    qreal m_cornerNormalRadius = 0;
    qreal m_cornerHoverRadius = 0;
    qreal m_cornerHighlightRadius = 0;
    qreal m_cornerSelectedRadius = 0;
    QColor m_titleColor{235, 236, 245};
    QColor m_layerBackground;
    qreal m_layerCornerRadius = 0;
};
