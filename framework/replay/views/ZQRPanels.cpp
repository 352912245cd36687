/*
 * Builds four dark replay panels from a picture and, in three of them, centred white text. The
 * constructors create the children and set images and texts but no positions; resizeEvent computes
 * the frames from the current size, so the layout follows each resize. Qt's parent ownership
 * deletes the children with their panel.
 */
#include "ZQRPanels.h"

#include "classroom-window/tiles/ZQMImageView.h"
#include "classroom-window/tiles/ZQMTileFrame.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QLabel>
#include <cmath>

namespace {

// A plain child QWidget does not paint its palette's window colour by itself, so auto-fill has to
// be on for the ground to show.
void darkGround(QWidget* view) {
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, ZQRPanel::background());
    view->setPalette(palette);
}

QLabel* whiteLabel(const QString& text, qreal fontSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ZQFont::system(fontSize));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// The hint depends on the label's font and text. It is read again at each resize, so a later
// change of text moves nothing until the next one.
QSizeF fitting(const QLabel* label) {
    return QSizeF(label->sizeHint());
}

} // namespace

ZQRPlayFailedView::ZQRPlayFailedView(QWidget* parent)
    : QWidget(parent) {
    darkGround(this);
    m_picture = new ZQMImageView(ZQMImageView::Scaling::Fit, this);
    m_picture->setImage(ZQBundle::frameworkImage("replay_img_failed"));
    m_message = whiteLabel(QStringLiteral("视频加载失败"), 16, this);
}

// The picture keeps its natural size, centred 65 above the middle, with the message 40 below it.
// In a 1024 × 768 panel a 200 × 100 picture is centred at (512, 319) and ends at 369, so the
// message starts at 409.
void ZQRPlayFailedView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSizeF natural = m_picture->image().deviceIndependentSize();
    const QPointF centre(width() / 2.0, height() / 2.0 - 65);
    const QRectF picture(centre.x() - natural.width() / 2, centre.y() - natural.height() / 2, natural.width(),
                         natural.height());
    ZQMTileFrame::setFrame(m_picture, picture);
    const QSizeF message = fitting(m_message);
    ZQMTileFrame::setFrame(
        m_message, QRectF(QPointF(width() / 2.0 - message.width() / 2, picture.bottom() + 40), message));
}

ZQRPlayerFailureView::ZQRPlayerFailureView(QWidget* parent)
    : QWidget(parent) {
    darkGround(this);
    m_inner = new QWidget(this);
    m_imgError = new ZQMImageView(ZQMImageView::Scaling::Fit, m_inner);
    m_imgError->setImage(ZQBundle::frameworkImage("replay_video_decode_error"));
    m_labMsg = whiteLabel(QStringLiteral("暂无视频"), 12, m_inner);
}

void ZQRPlayerFailureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qreal w = width();
    ZQMTileFrame::setFrame(m_inner, QRectF(0, 0, w, height()));
    // The picture ends 2 above the middle and the text starts 10 below it. At 168 × 126 the middle
    // is 63: the picture, about 55.9 × 50.3, ends at 61 and the text starts at 73.
    const qreal middle = height() / 2.0;
    // 115 ÷ 384 of the width high, a third of it wide.
    const QSizeF picture(0.333 * w, 0.2994791666666667 * w);
    ZQMTileFrame::setFrame(
        m_imgError, QRectF(QPointF(w / 2 - picture.width() / 2, middle - 2 - picture.height()), picture));
    const QSizeF message = fitting(m_labMsg);
    ZQMTileFrame::setFrame(m_labMsg, QRectF(QPointF(w / 2 - message.width() / 2, middle + 10), message));
}

ZQRDeviceLimitView::ZQRDeviceLimitView(double screenRadio, QWidget* parent)
    : QWidget(parent)
    , m_radio(screenRadio) {
    m_box = new QWidget(this);
    m_imgPortrait = new ZQMImageView(ZQMImageView::Scaling::Stretch, m_box);
    m_imgPortrait->setImage(ZQBundle::frameworkImage("status_limit"));
    // Rounded down to a whole size: a ratio of 1.3 gives 15.6, so 15.
    const qreal font = std::floor(12 * m_radio);
    m_labTitle = whiteLabel(QStringLiteral("您的设备性能较差"), font, m_box);
    m_labSubtitle = whiteLabel(QStringLiteral("将看不到其他学生的视频画面"), font, m_box);
    darkGround(this);
}

void ZQRDeviceLimitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qreal w = width();
    const qreal icon = 0.3 * height();
    const qreal gap = 3 * m_radio;
    const QSizeF title = fitting(m_labTitle);
    const QSizeF subtitle = fitting(m_labSubtitle);
    // The box is exactly as high as its stack, so centring it centres icon and texts together. For
    // height 126, ratio 1 and texts 15 high: 37.8 + 3 + 15 + 3 + 15 = 73.8, with the top at 63 −
    // 36.9 = 26.1.
    const qreal boxHeight = icon + gap + title.height() + gap + subtitle.height();
    ZQMTileFrame::setFrame(m_box, QRectF(0, height() / 2.0 - boxHeight / 2, w, boxHeight));
    ZQMTileFrame::setFrame(m_imgPortrait, QRectF(w / 2 - icon / 2, 0, icon, icon));
    ZQMTileFrame::setFrame(m_labTitle, QRectF(QPointF(w / 2 - title.width() / 2, icon + gap), title));
    ZQMTileFrame::setFrame(
        m_labSubtitle,
        QRectF(QPointF(w / 2 - subtitle.width() / 2, icon + gap + title.height() + gap), subtitle));
}

ZQRPortraitView::ZQRPortraitView(QWidget* parent)
    : QWidget(parent) {
    m_imgPortrait = new ZQMImageView(ZQMImageView::Scaling::Fit, this);
    m_imgPortrait->setImage(ZQBundle::frameworkImage("status_student"));
    darkGround(this);
}

void ZQRPortraitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ZQMTileFrame::setFrame(m_imgPortrait, QRectF(0, 0, width(), height()));
}
