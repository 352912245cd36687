/*
 * Shows a window with the classroom's title and turns its closing into a single call of the
 * dismiss block. userExit and isCloseAllowed both lead to closeEvent, which does the leaving, so a
 * close by the user and one by the program take the same path.
 */
#include "ZQPlaceholderMathViewController.h"

#include "ui/ZQStringHelpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QUrlQuery>
#include <QVBoxLayout>

ZQPlaceholderMathViewController::ZQPlaceholderMathViewController(const QString& rootUrl,
                                                                 const ZQRoleSource& role, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_rootUrl(rootUrl)
    , m_classroomId(
          QUrlQuery(QUrl(rootUrl)).queryItemValue(QStringLiteral("classroom_id"), QUrl::FullyDecoded)) {
    // The window deletes itself after an accepted close, so its holder must drop the pointer by
    // then.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title =
        ZQLocalize::localizeCommon(role, QStringLiteral("Title_Classroom")).arg(m_classroomId);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void ZQPlaceholderMathViewController::setZqContentSize(const QSize& size) {
    resize(size);
}

bool ZQPlaceholderMathViewController::isCloseAllowed() {
    userExit();
    return false;
}

void ZQPlaceholderMathViewController::userExit() {
    if (!m_exited)
        close();
}

void ZQPlaceholderMathViewController::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_exited)
        return;
    // Set before the block runs, so that a userExit or close from within it cannot leave twice.
    m_exited = true;
    // The block may drop the container's last reference: take it out first.
    DismissBlock dismiss = std::move(m_dismiss);
    if (dismiss)
        dismiss(m_classroomId);
}
