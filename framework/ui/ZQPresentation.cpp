#include "ZQPresentation.h"

#include <QPointer>
#include <QWidget>

namespace Presentation {

namespace {

const char* const HolderName = "zq_presentations";

// Lives as a child of the host, so the list ends with it.
class Presentations : public QObject {
public:
    explicit Presentations(QWidget* host)
        : QObject(host) {
        setObjectName(QLatin1String(HolderName));
    }
    QList<QPointer<QWidget>> controllers;
};

Presentations* findPresentations(const QWidget* host) {
    return host->findChild<Presentations*>(QLatin1String(HolderName), Qt::FindDirectChildrenOnly);
}

} // namespace

void presentAsModalWindow(QWidget* host, QWidget* controller) {
    if (!host || !controller)
        return;
    Presentations* holder = findPresentations(host);
    if (!holder)
        holder = new Presentations(host);
    holder->controllers.removeIf([](const QPointer<QWidget>& presented) { return presented.isNull(); });
    holder->controllers.append(controller);
    controller->setParent(host->window(), controller->windowFlags() | Qt::Window);
    controller->setWindowModality(Qt::WindowModal);
    controller->setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
    controller->show();
    controller->activateWindow();
}

QList<QWidget*> presentedControllers(const QWidget* host) {
    QList<QWidget*> presented;
    if (const Presentations* holder = host ? findPresentations(host) : nullptr)
        for (const QPointer<QWidget>& controller : holder->controllers)
            if (controller)
                presented.append(controller);
    return presented;
}

void dismissController(QWidget* host, QWidget* controller) {
    Presentations* holder = host && controller ? findPresentations(host) : nullptr;
    if (!holder)
        return;
    const qsizetype at = holder->controllers.indexOf(controller);
    if (at < 0)
        return;
    holder->controllers.removeAt(at);
    controller->hide();
    // The dismissal may come from inside the controller's own event handling.
    controller->deleteLater();
}

} // namespace Presentation
