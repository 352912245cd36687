#pragma once

#include "ZQAnimationClock.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

// A borderless image button with hover and selected images, optional hover
// and normal background colours and a bounce when the pointer enters. A
// selected button keeps its selected image while the pointer passes. The
// bounce plays by the clock the button is given, which must outlive it.
class ZQMButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int BounceDurationMs = 450;

    explicit ZQMButton(QWidget* parent = nullptr, ZQAnimationClock& clock = ZQAnimationClock::system());

    static ZQMButton* withImageName(const QString& normalName, const QString& hoverName,
                                    const QString& bundle, QWidget* parent = nullptr,
                                    ZQAnimationClock& clock = ZQAnimationClock::system());
    void resetImageName(const QString& normalName, const QString& hoverName, const QString& bundle);

    QPixmap imgNormal() const { return m_imgNormal; }
    QPixmap imgHover() const { return m_imgHover; }
    QPixmap imgSelected() const { return m_imgSelected; }
    void setImgSelected(const QPixmap& image) { m_imgSelected = image; }

    QColor colorNormal() const { return m_colorNormal; }
    void setColorNormal(const QColor& color) { m_colorNormal = color; }
    QColor colorHover() const { return m_colorHover; }
    void setColorHover(const QColor& color) { m_colorHover = color; }

    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool autoScale) { m_autoScale = autoScale; }

    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    // What the button shows now: its image, its background (invalid when none)
    // and the bounce scale (1 at rest).
    QPixmap image() const { return m_image; }
    QColor backgroundColor() const { return m_background; }
    qreal scale() const { return m_scale; }

    void animationStart();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showImage(const QPixmap& image);
    void showScale(qreal scale);
    // One frame of the bounce; false once it has come to rest.
    bool bounceFrame();
    // Pointer tracking reports only while the button's window is the active one.
    bool tracksPointer() const;

    QPixmap m_imgNormal;
    QPixmap m_imgHover;
    QPixmap m_imgSelected;
    QColor m_colorNormal;
    QColor m_colorHover;
    bool m_autoScale = false;
    bool m_selected = false;

    QPixmap m_image;
    QColor m_background;
    qreal m_scale = 1.0;
    ZQAnimationClock& m_clock;
    qint64 m_bounceStart = 0;
    bool m_bouncing = false;
};
