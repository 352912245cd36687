/*
 * Picks up to two lines of text from the viewer's role and the tile's, builds a picture and two
 * labels inside one container, and stacks them by the view's height and the screen ratio. The
 * layout runs at the end of construction and again on each resize. Both labels exist even when
 * their text is empty, so the stack keeps the same slots whichever lines are used.
 */
#include "ZQMPlaceholderView.h"

#include "session/ZQRoleSource.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

QLabel* makeLabel(const QString& text, double ratio, QWidget* parent) {
    QLabel* label = Math::labelWithString(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // The size is cut to a whole number: a ratio of 0.8 gives 9.6, so 9.
    label->setFont(ZQFont::system(std::trunc(12 * ratio)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// A label is a line high, also without a text; a text drawn with a
// fallback font may need more.
double lineHeight(const QLabel* label) {
    return std::max(std::ceil(QFontMetricsF(label->font()).height()), double(label->sizeHint().height()));
}

} // namespace

ZQMPlaceholderView::ZQMPlaceholderView(bool isTeacher, const ZQRoleSource& viewer, double screenRatio,
                                       QWidget* parent)
    : QWidget(parent)
    , m_isTeacher(isTeacher)
    , m_ratio(screenRatio) {
    QString title;
    QString subtitle;
    const QString wait = QString::fromUtf8("请耐心等待...");
    // A teacher gets only the subtitle at a teacher's tile and only the title at a student's.
    // Other viewers get both lines at a teacher's tile and the title alone at a student's.
    if (viewer.isTeacher()) {
        if (isTeacher)
            subtitle = wait;
        else
            title = ZQLocalize::localizeStates(viewer, QStringLiteral("State_Student_OffLine"));
    } else if (isTeacher) {
        title = QString::fromUtf8("老师不在教室中");
        subtitle = wait;
    } else {
        title = QString::fromUtf8("不在教室中");
    }

    m_viewBottom = new QWidget(this);
    m_viewBottom->setObjectName(QStringLiteral("viewBottom"));
    m_imgPlaceholder = new QLabel(m_viewBottom);
    m_imgPlaceholder->setObjectName(QStringLiteral("imgPlaceholder"));
    m_imgPlaceholder->setPixmap(
        Math::imageByName(isTeacher ? QStringLiteral("status_teacher") : QStringLiteral("status_student"),
                          ZQBundle::framework()));
    m_imgPlaceholder->setScaledContents(true); // both axes
    m_labTitle = makeLabel(title, screenRatio, m_viewBottom);
    m_labTitle->setObjectName(QStringLiteral("labTitle"));
    m_labSubtitle = makeLabel(subtitle, screenRatio, m_viewBottom);
    m_labSubtitle->setObjectName(QStringLiteral("labSubtitle"));
    layoutViews();
}

void ZQMPlaceholderView::hideTitleAndRefreshLayout() {
    // Hidden labels are still measured by the layout, so the picture keeps its place after later
    // resizes too.
    m_labTitle->hide();
    m_labSubtitle->hide();
}

void ZQMPlaceholderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void ZQMPlaceholderView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter(this).fillRect(rect(), backgroundColor());
}

void ZQMPlaceholderView::layoutViews() {
    const double width = this->width();
    const double height = this->height();
    const double gap = 3 * m_ratio;
    const double titleHeight = lineHeight(m_labTitle);
    const double subtitleHeight = lineHeight(m_labSubtitle);
    const double picture = 0.3 * height;
    const double content = picture + gap + titleHeight + gap + subtitleHeight;
    // The content's vertical centre lies 10 x ratio above the view's.
    const double top = height * 0.5 - 10 * m_ratio - content * 0.5;
    m_viewBottom->setGeometry(QRectF(0, top, width, content).toRect());
    // From here on the coordinates are the container's, so the picture starts at 0 and not at the
    // content's top.
    m_imgPlaceholder->setGeometry(QRectF((width - picture) * 0.5, 0, picture, picture).toRect());
    m_labTitle->setGeometry(QRectF(0, picture + gap, width, titleHeight).toRect());
    m_labSubtitle->setGeometry(QRectF(0, picture + gap + titleHeight + gap, width, subtitleHeight).toRect());
}
