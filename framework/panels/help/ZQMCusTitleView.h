/*
 * Holds the look and identity of a clickable row: colours, font, corner radius and left space are
 * inputs, while the m_shown fields keep what the last state change put on screen. The inline
 * setters only store. A stored colour or radius reaches the screen at the next state change or
 * when the row gets a parent, a stored font at the next setTitleString.
 */
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

class QLabel;

// A title row of four states (0 normal, 1 hover, 2 pressed, 3 selected) with
// a colour pair per state; an unset colour keeps what is shown. It fires on
// release.
class ZQMCusTitleView : public QAbstractButton {
    Q_OBJECT

public:
    // setViewState takes a plain quint32, so values outside this enum can arrive; they are stored
    // but change no colour.
    enum State : quint32 { Normal = 0, Hover = 1, Pressed = 2, Selected = 3 };

    explicit ZQMCusTitleView(QWidget* parent = nullptr);
    ZQMCusTitleView(const QRect& frame, QWidget* parent);

    quint32 viewState() const { return m_viewState; }
    void setViewState(quint32 state);
    bool selected() const { return m_viewState == Selected; }
    void setSelected(bool selected);
    // Sets the normal background and shows the normal state.
    void updateBackColor(const QColor& color);

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString& title);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font) { m_titleFont = font; }
    quint64 uid() const { return m_uid; }
    void setUid(quint64 uid) { m_uid = uid; }
    qreal leftSpace() const { return m_leftSpace; }
    void setLeftSpace(qreal space);
    qreal normalCornerRadius() const { return m_normalCornerRadius; }
    void setNormalCornerRadius(qreal radius) { m_normalCornerRadius = radius; }

    void setNormalTitleColor(const QColor& color) { m_normalTitleColor = color; }
    void setHoverTitleColor(const QColor& color) { m_hoverTitleColor = color; }
    void setHighTitleColor(const QColor& color) { m_highTitleColor = color; }
    void setSelTitleColor(const QColor& color) { m_selTitleColor = color; }
    QColor normalBackColor() const { return m_normalBackColor; }
    void setNormalBackColor(const QColor& color) { m_normalBackColor = color; }
    void setHoverBackColor(const QColor& color) { m_hoverBackColor = color; }
    void setHighBackColor(const QColor& color) { m_highBackColor = color; }
    void setSelBackColor(const QColor& color) { m_selBackColor = color; }

    QLabel* txtLabel() const { return m_txtLabel; }
    // What is shown now.
    QColor shownBackColor() const { return m_shownBack; }
    QColor shownTitleColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showState(quint32 state);
    void layoutLabel();

    quint32 m_viewState = Normal;
    // White and transparent are valid colours, so by default a return to normal resets both title
    // and background. The other states start with invalid colours.
    QColor m_normalTitleColor{Qt::white};
    QColor m_hoverTitleColor;
    QColor m_highTitleColor;
    QColor m_selTitleColor;
    QColor m_normalBackColor{Qt::transparent};
    QColor m_hoverBackColor;
    QColor m_highBackColor;
    QColor m_selBackColor;
    QFont m_titleFont;
    QString m_titleString;
    // Carried for the row's owner, such as the user id in ZQMFeedView; it has no effect on the
    // look.
    quint64 m_uid = 0;
    qreal m_leftSpace = 0;
    // 0 leaves m_shownRadius as it was, so setting 0 does not undo a radius already shown.
    qreal m_normalCornerRadius = 0;
    QLabel* m_txtLabel;
    // Can differ from the current state's own colour: with no hover colour set, a hovered row
    // still has its normal background here.
    QColor m_shownBack;
    qreal m_shownRadius = 0;
};
