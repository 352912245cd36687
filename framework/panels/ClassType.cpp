#include "ClassType.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ClassType {

namespace {
bool exitAlertShowing = false;
}

bool isExitAlertShowing() {
    return exitAlertShowing;
}

void showClassTypeAlert(QWidget* controller, std::function<void()> completion) {
    if (exitAlertShowing)
        return;
    exitAlertShowing = true;
    auto* alert = new QMessageBox(controller);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Critical);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(QCoreApplication::translate("Tips", "Tips_ExitClassRoom_RoomError"));
    alert->addButton(QCoreApplication::translate("Tips", "Tips_Btn_Title_Exit"), QMessageBox::AcceptRole);
    alert->setWindowModality(controller ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(alert, &QMessageBox::finished, alert, [completion = std::move(completion)] {
        if (completion)
            completion();
        exitAlertShowing = false;
    });
    alert->open();
}

} // namespace ClassType
