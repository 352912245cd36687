#include "ZQPlaceholderMathViewController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QUrlQuery>
#include <QVBoxLayout>

ZQPlaceholderMathViewController::ZQPlaceholderMathViewController(const QString& rootUrl, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_rootUrl(rootUrl)
    , m_classroomId(
          QUrlQuery(QUrl(rootUrl)).queryItemValue(QStringLiteral("classroom_id"), QUrl::FullyDecoded)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Classroom %1").arg(m_classroomId));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Classroom %1").arg(m_classroomId), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void ZQPlaceholderMathViewController::setZqContentSize(const QSize& size) {
    resize(size);
}

void ZQPlaceholderMathViewController::userExit() {
    if (!m_exited)
        close();
}

void ZQPlaceholderMathViewController::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_exited)
        return;
    m_exited = true;
    // The block may drop the container's last reference: take it out first.
    DismissBlock dismiss = std::move(m_dismiss);
    if (dismiss)
        dismiss(m_classroomId);
}
