#pragma once

#include "ui/ZQMButton.h"

#include <QColor>
#include <QString>

class QLabel;
class ZQTimerSource;

// A pill-shaped bar button with a title, an image or both. It fires on
// release and then ignores releases for half a second, so a double click
// sends one action.
class ZQMTopBarButton : public ZQMButton {
    Q_OBJECT

public:
    static constexpr int ClickLockMs = 500;

    // A null title or image name leaves that part out.
    ZQMTopBarButton(const QString& title, const QString& imageName, QWidget* parent = nullptr,
                    ZQTimerSource& timers = defaultTimers());

    void setStatusTitle(const QString& text);

    QString title() const { return m_title; }
    QString imageName() const { return m_imageName; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* imageView() const { return m_imageView; }
    QColor titleColor() const { return m_titleColor; }
    QColor backColor() const { return m_backColor; }
    QColor backHoverColor() const { return m_backHoverColor; }
    QColor backHighColor() const { return m_backHighColor; }
    // The background shown now.
    QColor currentBackColor() const { return m_current; }
    bool doubleClick() const { return m_doubleClick; }

    // Draws a border of this width and colour along the pill's edge.
    void setBorder(qreal width, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static ZQTimerSource& defaultTimers();
    void showBack(const QColor& color);
    void layoutContent();

    ZQTimerSource& m_timers;
    QString m_title;
    QString m_imageName;
    QColor m_titleColor{235, 236, 244};
    QColor m_backColor{Qt::transparent};
    QColor m_backHoverColor{47, 47, 76};
    QColor m_backHighColor{41, 41, 68};
    QColor m_current{Qt::transparent};
    QLabel* m_titleLabel = nullptr;
    QLabel* m_imageView = nullptr;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    bool m_doubleClick = false;
};
