#pragma once

#include <functional>

class QMessageBox;
class QWidget;
class ZQClassroomContext;
class ZQRoleSource;

// The alert that ends a classroom the platform cannot hold: a critical
// message with a single Exit button in the role's texts, never two at once.
// The classroom context's exit-alert flag is set from the request until Exit
// has been chosen; requests while it is set do nothing.
namespace ClassType {

// Shows the alert over the controller (over the whole application without
// one) and returns it, or returns null when one is up already. Choosing Exit
// calls the exit block (when given), then clears the flag. An alert that goes
// away with its controller before Exit was chosen only clears the flag. The
// context must outlive the alert.
QMessageBox* showClassTypeAlert(QWidget* controller, ZQClassroomContext& context, const ZQRoleSource& role,
                                std::function<void()> exitBlock = {});

} // namespace ClassType
