#include "ClassType.h"

#include "classroom/context/ZQClassroomContext.h"
#include "ui/ZQStringHelpers.h"

#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace ClassType {

QMessageBox* showClassTypeAlert(QWidget* controller, ZQClassroomContext& context, const ZQRoleSource& role,
                                std::function<void()> exitBlock) {
    if (context.hasShowExitAlert())
        return nullptr;
    context.setHasShowExitAlert(true);

    auto* alert = new QMessageBox(controller);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Critical);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(ZQLocalize::localizeTips(role, QStringLiteral("Tips_ExitClassRoom_RoomError")));
    alert->addButton(ZQLocalize::localizeTips(role, QStringLiteral("Tips_Btn_Title_Exit")),
                     QMessageBox::AcceptRole);
    alert->setWindowModality(controller ? Qt::WindowModal : Qt::ApplicationModal);

    // The only way out of the alert is its one button, so closing it counts as
    // Exit. Going away with the controller ends it without Exit, and must not
    // leave the flag set for good.
    auto ended = std::make_shared<bool>(false);
    QObject::connect(alert, &QMessageBox::finished, alert,
                     [&context, ended, exitBlock = std::move(exitBlock)] {
                         if (*ended)
                             return;
                         *ended = true;
                         if (exitBlock)
                             exitBlock();
                         context.setHasShowExitAlert(false);
                     });
    QObject::connect(alert, &QObject::destroyed, [&context, ended] {
        if (*ended)
            return;
        *ended = true;
        context.setHasShowExitAlert(false);
    });
    alert->open();
    return alert;
}

} // namespace ClassType
