/*
 * Plays a frame-by-frame loading animation on the clock it is given. startLoading registers a
 * frame callback tied to a fresh QObject; the callback lets a tick through at most once per
 * interval, tick checks how old the last step is, and animateStep moves the dots and the picture
 * on and lays the content out again. stopLoading ends this by deleting the QObject. The picture
 * index and the dots survive a stop, so a restart goes on from the frame last shown.
 */
#include "ZQMacLoadingView.h"

#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QPainter>

namespace {

const quint32 LoadingGreen = 0x46C661;

void styleLabel(QLabel* label, int points) {
    Math::zq_setFontSize(label, points);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZQColor::colorWithHex(LoadingGreen));
    label->setPalette(palette);
}

} // namespace

ZQMacLoadingView::ZQMacLoadingView(const ZQRoleSource& role, QWidget* parent, ZQAnimationClock& clock)
    : QWidget(parent)
    , m_role(role)
    , m_clock(clock)
    , m_innerView(new QWidget(this))
    , m_animatedImageView(new QLabel(m_innerView))
    , m_englishLabel(Math::labelWithString(QString(), m_innerView))
    , m_chineseLabel(Math::labelWithString(QString(), m_innerView))
    , m_dotText(QStringLiteral(".")) {
    m_animatedImageView->setPixmap(Math::imageByName(imageName(m_animatedImageIndex), ZQBundle::framework()));
    styleLabel(m_englishLabel, 40);
    styleLabel(m_chineseLabel, 26);
    showEnglishText();
    m_chineseLabel->setText(ZQLocalize::localizeCommon(m_role, QStringLiteral("Label_Loading_Chinese")));
    layoutContent();
}

QString ZQMacLoadingView::imageName(qint64 index) {
    return QStringLiteral("img_room_loading_%1").arg(index);
}

void ZQMacLoadingView::startLoading() {
    // A second start replaces the running tick instead of adding another, which would make the
    // ticks come twice as often.
    delete m_displayLink;
    m_displayLink = new QObject(this);
    // A steady clock may read 0 at its start, and 0 means "not animating".
    m_lastAnimateTime = qMax<qint64>(1, m_clock.now());
    m_isLoading = true;
    qint64 nextTick = m_clock.now() + TickIntervalMs;
    // The lambda is mutable and holds its own copy of nextTick, so each start begins a schedule of
    // its own.
    m_clock.runFrames(m_displayLink, [this, nextTick]() mutable {
        const qint64 now = m_clock.now();
        if (now < nextTick)
            return true;
        // Ticks missed while the program was busy are not made up.
        nextTick += TickIntervalMs * ((now - nextTick) / TickIntervalMs + 1);
        // If nextTick was 1300 and the clock reads 1950, 650 / 300 + 1 = 3 intervals move it to
        // 2200, the next point on the same grid, and one tick runs here instead of three.
        tick();
        return true;
    });
}

void ZQMacLoadingView::stopLoading() {
    m_lastAnimateTime = 0;
    // The QPointer turns null by itself, so hasDisplayLink gives false from here on and a second
    // stop deletes nothing.
    delete m_displayLink;
    m_isLoading = false;
}

// The comparison is strict: with ticks exactly 300, 600 and 900 ms after the last step, the one at
// 600 does nothing and the one at 900 steps.
void ZQMacLoadingView::tick() {
    if (m_lastAnimateTime > 0 && m_clock.now() - m_lastAnimateTime > StepAfterMs)
        animateStep();
}

void ZQMacLoadingView::animateStep() {
    m_dotText.append(QLatin1Char('.'));
    // The text runs through one, two and three dots; the fourth cuts it back to one.
    if (m_dotText.size() > 3)
        m_dotText = m_dotText.right(1);
    showEnglishText();
    // Frames count from 1: after frame 6, 6 + 1 exceeds ImageCount and the index returns to 1.
    m_animatedImageIndex = m_animatedImageIndex + 1 > ImageCount ? 1 : m_animatedImageIndex + 1;
    m_animatedImageView->setPixmap(Math::imageByName(imageName(m_animatedImageIndex), ZQBundle::framework()));
    m_lastAnimateTime = qMax<qint64>(1, m_clock.now());
    // The dots change the English text and the new picture may differ in size, so everything is
    // measured again.
    layoutContent();
}

void ZQMacLoadingView::showEnglishText() {
    m_englishLabel->setText(
        ZQLocalize::localizeCommon(m_role, QStringLiteral("Label_Loading_English")).arg(m_dotText));
}

void ZQMacLoadingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void ZQMacLoadingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void ZQMacLoadingView::layoutContent() {
    // The picture on top, centred; the English label 21 points under the
    // picture across the whole inner width; the Chinese label 71 points under
    // it, ending the inner view. The inner view sits in the middle.
    const QSize picture = m_animatedImageView->sizeHint().expandedTo(QSize(0, 0));
    const QSize english = m_englishLabel->sizeHint();
    const QSize chinese = m_chineseLabel->sizeHint();
    const int innerWidth = qMax(english.width(), qMax(picture.width(), chinese.width()));
    const int innerHeight = picture.height() + ChineseLabelTop + chinese.height();
    // For example, a picture 100 high and a Chinese label 30 high give an inner height of 100 + 71
    // + 30 = 201, which in a view 300 high starts at (300 - 201) / 2 = 49. In a view smaller than
    // the content the offsets turn negative, and the content runs over both sides about evenly.
    m_innerView->setGeometry((width() - innerWidth) / 2, (height() - innerHeight) / 2, innerWidth,
                             innerHeight);
    m_animatedImageView->setGeometry((innerWidth - picture.width()) / 2, 0, picture.width(),
                                     picture.height());
    m_englishLabel->setGeometry(0, picture.height() + EnglishLabelTop, innerWidth, english.height());
    m_chineseLabel->setGeometry((innerWidth - chinese.width()) / 2, picture.height() + ChineseLabelTop,
                                chinese.width(), chinese.height());
}
