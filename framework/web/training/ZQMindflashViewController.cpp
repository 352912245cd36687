/*
 * Shows a training page in a panel over its parent, from an address whose query also carries data
 * for the panel itself. The first show runs ensureViewLoaded, which splits the address with
 * readTrainingUrl, builds the browser and the title bar and loads what is left of the address. The
 * ids taken out wait in m_page until the panel is hidden, when reportExit sends them with the
 * token. So the address must be set before the first show and the token before the hide.
 */
#include "ZQMindflashViewController.h"

#include "ZQTrainingExitReport.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"

#include <QAction>
#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

const QColor NavbarColor = QColor::fromRgbF(0.84f, 0.95f, 0.85f, 1.0f);
const QColor TitleColor = QColor::fromRgbF(0.05f, 0.63f, 0.16f, 1.0f);

} // namespace

// A query of assignUserId=7&courseId=9&text=Intro%20A&lang=en gives user 7, course 9 and the title
// "Intro A", and leaves lang=en in the address. When a name is repeated, the last one counts.
ZQMindflashViewController::TrainingPage ZQMindflashViewController::readTrainingUrl(const QString& text) {
    TrainingPage page;
    page.url = QUrl(text);
    if (!page.url.hasQuery())
        return page;
    // Item by item on the encoded query, so the items that stay keep their
    // encoding; names and values are percent-decoded, "+" stays a plus.
    QStringList kept;
    for (const QString& piece : page.url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        // Only the first equals sign splits a piece, so a value may contain more of them.
        // "courseId=" gives an empty string, which reportExit takes as present; "courseId" alone
        // leaves the value unset, and no report is sent.
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString name =
            QUrl::fromPercentEncoding(piece.left(equals < 0 ? piece.size() : equals).toUtf8());
        std::optional<QString> value;
        if (equals >= 0)
            value = QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        if (name == QLatin1String("assignUserId"))
            page.userId = value;
        else if (name == QLatin1String("courseId"))
            page.courseId = value;
        else if (name == QLatin1String("text"))
            page.courseTitle = value;
        else
            kept << piece;
    }
    // A null query takes the question mark away too; an empty but non-null one would leave it at
    // the end of the address.
    if (kept.isEmpty())
        page.url.setQuery(QString());
    else
        page.url.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return page;
}

ZQMindflashViewController::ZQMindflashViewController(ZQNotificationCenter& notifications,
                                                     const ZQRoleSource& role, QWebEngineProfile* profile,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_notifications(notifications)
    , m_role(role)
    , m_profile(profile ? profile : QWebEngineProfile::defaultProfile()) {
    // The panel lies over the window's content: it takes the content's size
    // whenever the window is resized.
    if (parent)
        parent->installEventFilter(this);
}

// The resize is only observed: the base class returns false, so the parent still handles the event
// itself.
bool ZQMindflashViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ZQMindflashViewController::showEvent(QShowEvent* event) {
    ensureViewLoaded();
    QWidget::showEvent(event);
}

void ZQMindflashViewController::ensureViewLoaded() {
    if (m_viewLoaded)
        return;
    // Set before the address is checked, so a panel first shown without an address stays empty on
    // later shows too.
    m_viewLoaded = true;
    setWindowTitle(ZQLocalize::localizeCommon(m_role, QStringLiteral("Title_Training")));
    if (m_url.isEmpty())
        return;
    // Has to come before buildNavbar, which takes the title from m_page.
    m_page = readTrainingUrl(m_url);
    buildWebView();
    buildNavbar();
    layoutViews();
    // Made while the panel is being shown: they show themselves.
    m_webView->show();
    m_navbar->show();
    m_webView->load(m_page.url);
}

void ZQMindflashViewController::buildWebView() {
    m_webView = new QWebEngineView(this);
    // The view is the page's parent, so the page is deleted with it. Qt requires a profile to
    // outlive its pages, which binds whoever passes one in.
    m_webView->setPage(new QWebEnginePage(m_profile, m_webView));
#ifdef NDEBUG
    m_webView->pageAction(QWebEnginePage::InspectElement)->setVisible(false);
#else
    // Developer tools come only with debug builds, as in the main container.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F12), m_webView);
    connect(shortcut, &QShortcut::activated, this, [this] {
        auto* tools = new QWebEngineView;
        // This window has no parent to delete it, so it deletes itself when closed.
        tools->setAttribute(Qt::WA_DeleteOnClose);
        tools->page()->setInspectedPage(m_webView->page());
        tools->show();
    });
#endif
}

void ZQMindflashViewController::buildNavbar() {
    m_navbar = new QWidget(this);
    m_navbar->setAutoFillBackground(true);
    QPalette palette = m_navbar->palette();
    palette.setColor(QPalette::Window, NavbarColor);
    m_navbar->setPalette(palette);

    m_backBtn = Math::buttonWithImageName(QStringLiteral("ic_app_back"), ZQBundle::framework(), m_navbar);
    m_backBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_backBtn->setGeometry(BackButtonLeft, BackButtonTop, BackButtonSize, BackButtonSize);
    m_backBtn->setIconSize(QSize(BackButtonSize, BackButtonSize));
    Math::addTarget(m_backBtn, this, [this] { backAction(); });

    m_textField = Math::labelWithString(m_page.courseTitle.value_or(QString()), m_navbar);
    m_textField->setAlignment(Qt::AlignCenter);
    Math::zq_setFontSize(m_textField, 30);
    QPalette titlePalette = m_textField->palette();
    titlePalette.setColor(QPalette::WindowText, TitleColor);
    m_textField->setPalette(titlePalette);
    m_navbar->raise();
}

void ZQMindflashViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void ZQMindflashViewController::layoutViews() {
    // The bar lies over the browser's top, which starts 15 points down.
    if (m_webView)
        m_webView->setGeometry(0, WebViewTopInset, width(), qMax(0, height() - WebViewTopInset));
    // A resize can arrive before the first show, when neither child exists yet. The title label is
    // made together with the bar, so one check covers both.
    if (m_navbar) {
        m_navbar->setGeometry(0, 0, width(), NavbarHeight);
        // The same inset on both sides keeps the title in the middle of the bar, and qMax prevents
        // a negative width in a narrow panel.
        m_textField->setGeometry(TitleInset, (NavbarHeight - TitleHeight) / 2,
                                 qMax(0, width() - 2 * TitleInset), TitleHeight);
    }
}

// Hiding sends the hide event, and with it the exit report, while the panel is still whole.
// deleteLater waits for the event loop, so the back button is not destroyed in the middle of its
// own click.
void ZQMindflashViewController::backAction() {
    hide();
    deleteLater();
}

// The report hangs on the hide event and not on the back button, so hiding the panel from other
// code sends it as well.
void ZQMindflashViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window hides the panel without it going away.
    if (!event->spontaneous())
        reportExit();
}

// Both ids must have been in the address. Until the first show has read it, m_page holds neither,
// so nothing is sent.
void ZQMindflashViewController::reportExit() {
    if (!m_page.userId || !m_page.courseId)
        return;
    ZQTrainingExitReport::send(*m_page.userId, *m_page.courseId, m_token, m_notifications);
}
