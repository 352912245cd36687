/*
 * Clears whatever the host presents, then presents a new controller and has it build the alert.
 * Without a host nothing is shown and the tap block never runs.
 */
#include "ZQMAlertTool.h"

#include "ZQMAlertController.h"
#include "ui/ZQPresentation.h"

void ZQMAlertTool::showAlertAt(QWidget* host, const QString& message, const QStringList& titles,
                               TapBlock tapBlock) const {
    if (!host)
        return;
    for (QWidget* presented : Presentation::presentedControllers(host))
        Presentation::dismissController(host, presented);
    auto* controller = new ZQMAlertController(host);
    Presentation::presentAsModalWindow(host, controller);
    controller->showWithMessage(message, titles, std::move(tapBlock));
}
