#pragma once

#include <QAbstractButton>
#include <QColor>

// A borderless push button with a title colour, a background colour and a
// corner radius for each of its states, and its own mouse handling: pressing
// shows the pressed look, and only a release over the button sends the click.
// The colours are opaque black until set. A colour set while the button shows
// a state takes effect at the next change of state or of parent, as the look
// is applied only then.
class ZQMAlertNSButton : public QAbstractButton {
    Q_OBJECT

public:
    enum ButtonState : uint { Normal = 0, Hover = 1, Highlight = 2, Selected = 3 };

    explicit ZQMAlertNSButton(QWidget* parent = nullptr);
    explicit ZQMAlertNSButton(const QRect& frame, QWidget* parent = nullptr);

    QColor normalColor() const { return m_normalColor; }
    void setNormalColor(const QColor& color) { m_normalColor = color; }
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color) { m_hoverColor = color; }
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color) { m_highlightColor = color; }
    QColor selectedColor() const { return m_selectedColor; }
    void setSelectedColor(const QColor& color) { m_selectedColor = color; }

    QColor backgroundNormalColor() const { return m_backgroundNormalColor; }
    void setBackgroundNormalColor(const QColor& color) { m_backgroundNormalColor = color; }
    QColor backgroundHoverColor() const { return m_backgroundHoverColor; }
    void setBackgroundHoverColor(const QColor& color) { m_backgroundHoverColor = color; }
    QColor backgroundHighlightColor() const { return m_backgroundHighlightColor; }
    void setBackgroundHighlightColor(const QColor& color) { m_backgroundHighlightColor = color; }
    QColor backgroundSelectedColor() const { return m_backgroundSelectedColor; }
    void setBackgroundSelectedColor(const QColor& color) { m_backgroundSelectedColor = color; }

    qreal cornerNormalRadius() const { return m_cornerNormalRadius; }
    void setCornerNormalRadius(qreal radius) { m_cornerNormalRadius = radius; }
    qreal cornerHoverRadius() const { return m_cornerHoverRadius; }
    void setCornerHoverRadius(qreal radius) { m_cornerHoverRadius = radius; }
    qreal cornerHighlightRadius() const { return m_cornerHighlightRadius; }
    void setCornerHighlightRadius(qreal radius) { m_cornerHighlightRadius = radius; }
    qreal cornerSelectedRadius() const { return m_cornerSelectedRadius; }
    void setCornerSelectedRadius(qreal radius) { m_cornerSelectedRadius = radius; }

    // The title's font size in logical pixels; 0 is the standard size.
    qreal size() const { return m_size; }
    void setSize(qreal size) { m_size = size; }

    // Sets the title and styles it with the normal colour and the size.
    void setTitle(const QString& title);
    QString title() const { return text(); }

    // Gives a non-empty title the colour and the font size, unless it has that
    // colour already (then the size stays too).
    void setFontColor(const QColor& color, qreal size);

    uint buttonState() const { return m_buttonState; }
    // A change of state stores it and shows its look; the same state again
    // changes nothing.
    void setButtonState(uint state);
    // Shows the present state's look again, after its colours or radii changed.
    void updateLook();
    bool selected() const { return m_selected; }
    bool hover() const { return m_hover; }
    bool mouseUp() const { return m_mouseUp; }

    // What the button shows now.
    QColor titleColor() const { return m_titleColor; }
    qreal titleSize() const { return m_titleSize; }
    QColor backgroundColor() const { return m_background; }
    qreal cornerRadius() const { return m_cornerRadius; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QColor m_normalColor{Qt::black};
    QColor m_hoverColor{Qt::black};
    QColor m_highlightColor{Qt::black};
    QColor m_selectedColor{Qt::black};
    QColor m_backgroundNormalColor{Qt::black};
    QColor m_backgroundHoverColor{Qt::black};
    QColor m_backgroundHighlightColor{Qt::black};
    QColor m_backgroundSelectedColor{Qt::black};
    qreal m_cornerNormalRadius = 0;
    qreal m_cornerHoverRadius = 0;
    qreal m_cornerHighlightRadius = 0;
    qreal m_cornerSelectedRadius = 0;
    qreal m_size = 0;

    uint m_buttonState = Normal;
    bool m_selected = false;
    bool m_hover = false;
    bool m_mouseUp = false;

    // The styled title (an unstyled one has no colour) and the applied look.
    QColor m_titleColor;
    qreal m_titleSize = 0;
    QColor m_background;
    qreal m_cornerRadius = 0;
};
