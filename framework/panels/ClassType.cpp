#include "ClassType.h"

#include "ui/ZQStringHelpers.h"

#include <QMessageBox>
#include <QPushButton>

namespace ClassType {

namespace {
bool exitAlertShowing = false;
}

bool isExitAlertShowing() {
    return exitAlertShowing;
}

void showClassTypeAlert(QWidget* controller, const ZQRoleSource& role, std::function<void()> completion) {
    if (exitAlertShowing)
        return;
    exitAlertShowing = true;
    auto* alert = new QMessageBox(controller);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Critical);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(ZQLocalize::localizeTips(role, QStringLiteral("Tips_ExitClassRoom_RoomError")));
    alert->addButton(ZQLocalize::localizeTips(role, QStringLiteral("Tips_Btn_Title_Exit")),
                     QMessageBox::AcceptRole);
    alert->setWindowModality(controller ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(alert, &QMessageBox::finished, alert, [completion = std::move(completion)] {
        if (completion)
            completion();
        exitAlertShowing = false;
    });
    alert->open();
}

} // namespace ClassType
