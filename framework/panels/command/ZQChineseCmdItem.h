#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// One clickable recipient or command of the command panel: a centred white
// title of at most two lines on a coloured background. The background follows
// the pointer (hover colour while over an unselected button, highlight colour
// while pressed) and the selection (select colour); a colour that is not set
// leaves the normal one. A press that is released inside the button clicks it;
// released elsewhere it is cancelled. The pointer is tracked only while the
// button's window is the active one.
class ZQChineseCmdItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int TitleMaxWidth = 329;
    static constexpr int TitleFontSize = 15;

    explicit ZQChineseCmdItem(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool zq_selected() const { return m_selected; }
    void setZq_selected(bool selected);

    QColor normalColor() const { return m_normalColor; }
    // Paints the background at once.
    void setNormalColor(const QColor& color);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color) { m_highlightColor = color; }
    QColor selectColor() const { return m_selectColor; }
    void setSelectColor(const QColor& color) { m_selectColor = color; }
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& color) { m_hoverColor = color; }

    // What the button shows now (invalid for none).
    QColor backgroundColor() const { return m_background; }
    QLabel* titleLabel() const { return m_titleLabel; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showBackground(const QColor& color);
    // The look without a press: selected, under the pointer, or normal.
    void showRestingLook(bool pointerInside);
    void layoutTitle();

    QString m_title;
    int m_tag = 0;
    bool m_selected = false;
    bool m_pressed = false;
    QColor m_normalColor;
    QColor m_highlightColor;
    QColor m_selectColor;
    QColor m_hoverColor;
    QColor m_background;
    QLabel* m_titleLabel = nullptr;
};
