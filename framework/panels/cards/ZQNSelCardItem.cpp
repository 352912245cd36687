/*
 * Lays out a card in two independent parts: layoutImage places the picture from the top,
 * layoutParts the star, points and name from the bottom. layoutParts works out the name's frame in
 * item coordinates, then placeName picks the view that holds the label. Once the label lives
 * outside the item, Qt no longer moves, shows, hides or deletes it along with the item, so the
 * event handlers, the event filter and the destructor do that.
 */
#include "ZQNSelCardItem.h"

#include "panels/ZQPanelText.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int StarSize = 20;
constexpr int StarBottom = 24;
constexpr int NameGap = 10;
constexpr int PointFontSize = 14;
constexpr int NameFontSize = 16;

} // namespace

ZQNSelCardItem::ZQNSelCardItem(QWidget* parent)
    : QWidget(parent)
    , m_cardImgView(new QLabel(this))
    , m_cardNameLabel(Math::labelWithString(QString(), this))
    , m_cardPointLabel(Math::labelWithString(QString(), this))
    , m_starView(new QLabel(this)) {
    setProperty("flipped", true);
    m_cardImgView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_starView->setScaledContents(true);
    m_starView->setPixmap(Math::imageByName(QStringLiteral("starcard_icon"), ZQBundle::framework()));
    Math::zq_setFontSize(m_cardPointLabel, PointFontSize);
    PanelText::setColor(m_cardPointLabel, ZQColor::colorWithRGB(255, 221, 0));
    Math::zq_setFontSize(m_cardNameLabel, NameFontSize);
    PanelText::setColor(m_cardNameLabel, Qt::white);
    m_cardNameLabel->setAlignment(Qt::AlignCenter);
    // Presses on the labels must reach the item, which handles them for the whole card.
    for (QLabel* part : {m_cardImgView, m_cardNameLabel.data(), m_cardPointLabel, m_starView})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

ZQNSelCardItem::~ZQNSelCardItem() {
    // A label in an outer view is not deleted with the item's children. The pointer is null if
    // that view was destroyed first.
    if (m_cardNameLabel && m_cardNameLabel->parentWidget() != this)
        delete m_cardNameLabel;
}

void ZQNSelCardItem::setCardImg(const QPixmap& image) {
    m_cardImg = image;
    layoutImage(m_imageSize);
}

void ZQNSelCardItem::setCardName(const QString& name) {
    m_cardName = name;
    m_cardNameLabel->setText(name);
    layoutParts();
}

void ZQNSelCardItem::setCardPoint(qint64 point) {
    m_cardPoint = point;
    m_cardPointLabel->setText(point > 0 ? QStringLiteral("+%1").arg(point) : QString::number(point));
    layoutParts();
}

void ZQNSelCardItem::setCardFrame(const QRectF& frame) {
    m_cardFrame = frame;
    setGeometry(frame.toRect());
}

void ZQNSelCardItem::layoutImage(QSize size) {
    m_imageSize = size;
    // The picture stays at the top and grows sideways and down: in an item 138 wide its left edge
    // moves from 15 to 9 on hover.
    m_cardImgView->setGeometry((width() - size.width()) / 2, 0, size.width(), size.height());
    m_cardImgView->setPixmap(Math::scaledImage(m_cardImg, size, this));
}

void ZQNSelCardItem::layoutParts() {
    const int centre = width() / 2;
    // In an item of 138 × 204 the star's top is 160 and the centre 69, so the star spans 49 to 69,
    // the points start at 69 and the name ends at 150.
    const int starTop = height() - StarBottom - StarSize;
    m_starView->setGeometry(centre - StarSize, starTop, StarSize, StarSize);
    m_cardPointLabel->adjustSize();
    m_cardPointLabel->move(centre, starTop + (StarSize - m_cardPointLabel->height()) / 2);
    if (!m_cardNameLabel)
        return;
    // The size hint gives the full text width, whatever size the label has now.
    const QSize name = m_cardNameLabel->sizeHint();
    m_cardNameFrame =
        QRect(centre - name.width() / 2, starTop - NameGap - name.height(), name.width(), name.height());
    placeName();
}

void ZQNSelCardItem::placeName() {
    if (!m_cardNameLabel)
        return;
    // The closest view, from the item outwards, that holds the whole name.
    QWidget* host = this;
    QPoint origin = m_cardNameFrame.topLeft();
    // A name 160 wide in a 138 wide item starts at 69 - 80 = -11. In the chooser's first column
    // that also falls outside the grid, so the panel, where it starts at 49, becomes the host. If
    // no view up to the window holds the name, it stays in the item.
    if (!rect().contains(m_cardNameFrame)) {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            const QPoint mapped = mapTo(ancestor, m_cardNameFrame.topLeft());
            if (ancestor->rect().contains(QRect(mapped, m_cardNameFrame.size()))) {
                host = ancestor;
                origin = mapped;
                break;
            }
            if (ancestor->isWindow())
                break;
        }
    }
    // setParent hides the label and moves it to (0, 0), so it is called only for a real change of
    // host and the geometry is set after it.
    if (m_cardNameLabel->parentWidget() != host)
        m_cardNameLabel->setParent(host);
    m_cardNameLabel->setGeometry(QRect(origin, m_cardNameFrame.size()));

    // The host may have changed, so the old filters go before new ones are installed; a watched
    // view may have been destroyed meanwhile.
    for (const QPointer<QWidget>& watched : std::as_const(m_nameWatched))
        if (watched)
            watched->removeEventFilter(this);
    m_nameWatched.clear();
    // When a view between the item and an outer host moves or is hidden, the item's position in
    // its own parent stays the same and it gets no move event, so those views are watched
    // directly.
    for (QWidget* view = parentWidget(); view && view != host; view = view->parentWidget()) {
        view->installEventFilter(this);
        m_nameWatched.append(view);
    }
    showNameWithItem();
}

void ZQNSelCardItem::showNameWithItem() {
    QWidget* host = m_cardNameLabel ? m_cardNameLabel->parentWidget() : nullptr;
    if (!host || host == this)
        return;
    // isVisibleTo ignores whether the host itself is on screen, so the state is right even before
    // the window is shown. An item in a hidden grid gives false, and its name disappears with the
    // grid.
    m_cardNameLabel->setVisible(isVisibleTo(host));
    m_cardNameLabel->raise();
}

bool ZQNSelCardItem::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        showNameWithItem();
        break;
    case QEvent::Move:
    case QEvent::ParentChange:
        placeName();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool ZQNSelCardItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        showNameWithItem();
    else if (event->type() == QEvent::Move)
        placeName();
    // The event is only observed here; the watched view still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void ZQNSelCardItem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the stored size, so a resize during hover keeps the enlarged picture.
    layoutImage(m_imageSize);
    layoutParts();
}

void ZQNSelCardItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    emit clicked();
}

void ZQNSelCardItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // While the window is inactive the picture keeps the size it has, on entering and on leaving.
    if (isActiveWindow())
        layoutImage(HoverImageSize);
}

void ZQNSelCardItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (isActiveWindow())
        layoutImage(ImageSize);
}
