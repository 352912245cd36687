#pragma once

#include <QWidget>
#include <functional>

class ZQRoleSource;

// The alert that ends a classroom the platform cannot hold: one critical
// message with a single exit button, never two at once.
namespace ClassType {

// Shows the alert over the controller unless one is already up, in the
// role's texts; the exit button ends it, calls the completion (when given)
// and lets the next show.
void showClassTypeAlert(QWidget* controller, const ZQRoleSource& role, std::function<void()> completion = {});

// Whether the alert is up (the classroom's exit-alert flag).
bool isExitAlertShowing();

} // namespace ClassType
