/*
 * Lays a single line of white text over a banner picture stretched to the view. The constructor
 * creates the picture before the text, which keeps it beneath, and then runs the same layout that
 * later resizes repeat.
 */
#include "ZQMMediaTipsView.h"

#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>

ZQMMediaTipsView::ZQMMediaTipsView(const QRectF& frame, const ZQRoleSource& role, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame.toRect());
    m_imgBG = new QLabel(this);
    m_imgBG->setObjectName(QStringLiteral("imgBG"));
    m_imgBG->setPixmap(
        Math::imageByName(QStringLiteral("img_math_teacher_tip_bg_left"), ZQBundle::framework()));
    m_imgBG->setScaledContents(true);
    m_labTips = Math::labelWithString(
        ZQLocalize::localizeTips(role, QStringLiteral("Tips_Teacher_Close_CameraOrMicophone")), this);
    m_labTips->setObjectName(QStringLiteral("labTips"));
    m_labTips->setFont(ZQFont::system(FontSize));
    QPalette palette = m_labTips->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_labTips->setPalette(palette);
    // A hidden widget gets its resize event only once it is shown, so the first layout is run
    // here.
    layoutViews();
}

void ZQMMediaTipsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void ZQMMediaTipsView::layoutViews() {
    m_imgBG->setGeometry(rect());
    // One line, as wide as its text (within the banner), centred vertically.
    const QSize text = m_labTips->sizeHint();
    // A banner 200 wide leaves 184 for the text; one narrower than the left inset leaves 0, not a
    // negative width.
    const int width = qMin(text.width(), qMax(0, this->width() - TextLeft));
    m_labTips->setGeometry(TextLeft, (height() - text.height()) / 2, width, text.height());
}
