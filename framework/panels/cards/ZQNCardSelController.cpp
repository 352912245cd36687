/*
 * Builds the whole chooser once, in the constructor, from two fixed card tables; afterwards only
 * the title, the tab looks and the visible grid change. Both grids lie in the same rectangle and
 * the tabs show one while hiding the other. A press on a card runs through cardItemClick to the
 * delegate and then to cancelAction, which asks the presenting host to dismiss the window. The
 * recipient's id is passed on as it was set, so it must be set before a card is chosen.
 */
#include "ZQNCardSelController.h"

#include "ZQNCardSelSwitch.h"
#include "ZQNCardSelView.h"
#include "ZQNSelCardItem.h"
#include "ZQNSelCardModel.h"
#include "panels/ZQPanelText.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace {

constexpr int TitleInset = 14;
constexpr int TitleFontSize = 14;
constexpr QSize CloseSize{36, 32};
constexpr int CloseInset = 12;
constexpr QSize TabSize{140, 32};
constexpr int TabOverlap = 10;
constexpr int GridInsetX = 60;
constexpr int GridInsetY = 30;
constexpr qreal ItemStepX = 154.5;
constexpr qreal ItemStepY = 228;
constexpr QSizeF ItemSize{138, 204};

// The point value is kept as text, like the rest. The name is a lookup key, not the text shown:
// addGrid translates it for the user's role.
QVariantMap cardEntry(const char* id, const char* image, const char* nameKey, const char* point) {
    return {{QStringLiteral("cardId"), QLatin1String(id)},
            {QStringLiteral("cardImg"), QLatin1String(image)},
            {QStringLiteral("cardName"), QLatin1String(nameKey)},
            {QStringLiteral("cardPoint"), QLatin1String(point)}};
}

QColor dimColor() {
    QColor color = ZQColor::colorWithRGB(19, 22, 26);
    color.setAlphaF(0.8);
    return color;
}

} // namespace

// The role is held by reference and read again at each title update, so it must outlive the
// chooser.
ZQNCardSelController::ZQNCardSelController(const ZQRoleSource& role)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_role(role) {
    // The window needs a see-through background, or the partly transparent fill in paintEvent
    // would not let the host show behind it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Creates m_cardView, which resizeEvent uses without a null check, so it has to come before
    // any resize event.
    viewDidLoad();
    resize(PanelSize);
}

void ZQNCardSelController::viewDidLoad() {
    // Table order is grid order, three to a row: cards 5, 2 and 3 above, 4 and 1 below.
    m_postiveCards = {
        cardEntry("5", "honor_s_card", "Great_Achievement", "1"),
        cardEntry("2", "positive_s_card", "Participation", "1"),
        cardEntry("3", "cooperation_card_icon", "Follow_Directions", "1"),
        cardEntry("4", "creative_s_card", "Creative_idea", "1"),
        cardEntry("1", "help_card_icon", "Helping_Others", "1"),
    };
    m_needWorkCards = {
        cardEntry("6", "left_card_icon", "Out_Of_Chair", "-1"),
        cardEntry("7", "disturbclass_s_card", "Disruptive", "-1"),
    };

    m_cardView = new ZQNCardSelView(this);
    // The panel's fill lies over the window's own fill of the same colour: two layers of 0.8 leave
    // 0.2 × 0.2 of the host visible, so the panel is 96% opaque.
    m_cardView->setBackgroundColor(dimColor());
    m_cardView->resize(PanelSize);
    addTitleBar();
    addTabs();
    m_postiveView = addGrid(m_postiveCards, m_positiveItems);
    m_needWorkView = addGrid(m_needWorkCards, m_needWorkItems);
    m_needWorkView->hide();
    // Sets the opening state and also gives the tabs their first pictures and title colours, so it
    // must follow addTabs and both addGrid calls.
    positiveBtnClick();
}

void ZQNCardSelController::addTitleBar() {
    auto* bar = new ZQNCardSelView(m_cardView);
    bar->setBackgroundColor(ZQColor::colorWithRGB(19, 22, 26));
    bar->setGeometry(0, 0, PanelSize.width(), BarHeight);
    m_topV = bar;

    m_tipLabel = Math::labelWithString(QString(), m_topV);
    Math::zq_setFontSize(m_tipLabel, TitleFontSize);
    PanelText::setColor(m_tipLabel, Qt::white);
    updateTitle();

    m_closeButton = new ZQNCardSelSwitch(m_topV);
    m_closeButton->setNorBackImage(Math::imageByName(QStringLiteral("close_icon"), ZQBundle::framework()));
    m_closeButton->setGeometry(PanelSize.width() - CloseInset - CloseSize.width(),
                               (BarHeight - CloseSize.height()) / 2, CloseSize.width(), CloseSize.height());
    // setNorBackImage only stores the picture; this call puts it on show, fitted to the size set
    // just before.
    m_closeButton->setSelected(false);
    connect(m_closeButton, &ZQNCardSelSwitch::clicked, this, &ZQNCardSelController::cancelAction);
}

void ZQNCardSelController::addTabs() {
    const auto makeTab = [this](const char* titleKey, const char* normal, const char* selected, int x) {
        auto* tab = new ZQNCardSelSwitch(m_cardView);
        QColor dimWhite(Qt::white);
        dimWhite.setAlphaF(0.6);
        tab->setNorTitleColor(dimWhite);
        tab->setSelTitleColor(Qt::white);
        tab->setNorBackImage(ZQBundle::frameworkImage(normal));
        tab->setSelBackImage(ZQBundle::frameworkImage(selected));
        tab->setZqTitle(ZQLocalize::cardName(m_role, QLatin1String(titleKey)));
        tab->setGeometry(QRect(QPoint(x, BarHeight), TabSize));
        return tab;
    };
    m_positiveBtn = makeTab("Card_Positive", "positiveNormal", "positiveSel", 0);
    // The second tab starts at 140 - 10 = 130. Being created later, it lies on top in the shared
    // 10 pixels and takes the presses there.
    m_needWorkBtn = makeTab("Card_Needword", "needWorkNormal", "needWorkSel", TabSize.width() - TabOverlap);
    connect(m_positiveBtn, &ZQNCardSelSwitch::clicked, this, &ZQNCardSelController::positiveBtnClick);
    connect(m_needWorkBtn, &ZQNCardSelSwitch::clicked, this, &ZQNCardSelController::needWorkBtnClick);
}

ZQNCardSelView* ZQNCardSelController::addGrid(const QList<QVariantMap>& cards,
                                              QList<ZQNSelCardItem*>& items) {
    auto* grid = new ZQNCardSelView(m_cardView);
    // 32 + 32 + 30 = 94, which leaves the grid 480 × 430 inside the panel.
    const int top = BarHeight + TabSize.height() + GridInsetY;
    grid->setGeometry(GridInsetX, top, PanelSize.width() - 2 * GridInsetX,
                      PanelSize.height() - GridInsetY - top);
    for (int i = 0; i < cards.size(); ++i) {
        const ZQNSelCardModel model = ZQBaseObject::initWithInfo<ZQNSelCardModel>(cards.at(i)).value();
        auto* item = new ZQNSelCardItem(grid);
        // The frame comes first because the picture, name and point setters lay out their parts
        // from the item's current size. Item 4 falls in column 1, row 1, at (154.5, 228).
        item->setCardFrame(QRectF(QPointF((i % 3) * ItemStepX, (i / 3) * ItemStepY), ItemSize));
        item->setCardId(model.cardId);
        item->setCardImg(Math::imageByName(model.cardImg, ZQBundle::framework()));
        item->setCardName(ZQLocalize::cardName(m_role, model.cardName));
        item->setCardPoint(model.cardPoint);
        connect(item, &ZQNSelCardItem::clicked, this, [this, item] { cardItemClick(item); });
        items.append(item);
    }
    return grid;
}

void ZQNCardSelController::setUserName(const QString& userName) {
    m_userName = userName;
    updateTitle();
}

void ZQNCardSelController::setUserId(const QString& userId) {
    m_userId = userId;
    updateTitle();
}

// Runs after either setter, so the name and the id may be set in any order. With the id "0" the
// name is left out.
void ZQNCardSelController::updateTitle() {
    m_tipLabel->setText(m_userId == u"0"
                            ? ZQLocalize::cardName(m_role, QStringLiteral("Card_Send_All"))
                            : ZQLocalize::cardName(m_role, QStringLiteral("Card_Please_Choose")) +
                                  QLatin1Char(' ') + m_userName);
    // The label takes its natural size first, since the next steps read its width and height. The
    // limit is 600 - 12 - 36 - 28 = 524, so the text ends at 538 at the latest, 14 pixels before
    // the close button.
    m_tipLabel->adjustSize();
    // A long name stops short of the close button.
    const int maxWidth = PanelSize.width() - CloseInset - CloseSize.width() - 2 * TitleInset;
    m_tipLabel->setGeometry(TitleInset, (BarHeight - m_tipLabel->height()) / 2,
                            qMin(m_tipLabel->width(), maxWidth), m_tipLabel->height());
}

// Both tabs are set each time, so pressing the selected tab again changes nothing.
void ZQNCardSelController::positiveBtnClick() {
    m_positiveBtn->setSelected(true);
    m_needWorkBtn->setSelected(false);
    m_postiveView->show();
    m_needWorkView->hide();
}

void ZQNCardSelController::needWorkBtnClick() {
    m_needWorkBtn->setSelected(true);
    m_positiveBtn->setSelected(false);
    m_needWorkView->show();
    m_postiveView->hide();
}

void ZQNCardSelController::cardItemClick(ZQNSelCardItem* item) {
    ZQNSelectCardProtocol* delegate = cardDelegate();
    if (!item || !delegate)
        return;
    // The delegate is told before the window is dismissed, and it must not delete the chooser
    // during this call, because cancelAction still uses it. A delegate that has been destroyed was
    // already turned away above, as cardDelegate then gives null.
    delegate->afterSelectCardWithCardId(item->cardId(), m_userId, item->cardPoint());
    cancelAction();
}

void ZQNCardSelController::cancelAction() {
    // Without a host, or after the host has been destroyed, the chooser stays open, even when a
    // card was chosen.
    if (m_preVC)
        Presentation::dismissController(m_preVC, this);
}

void ZQNCardSelController::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), dimColor());
}

void ZQNCardSelController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the position changes; the panel keeps its size. In a 1000 × 754 window it moves to
    // (200, 100).
    m_cardView->move((width() - PanelSize.width()) / 2, (height() - PanelSize.height()) / 2);
}
