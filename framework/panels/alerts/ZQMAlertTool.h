#pragma once

#include "ZQAlertProtocol.h"

// The classroom alert. Whatever the host presents is dismissed first, without
// running its tap block (an alert shown before is thereby closed); the new
// alert then opens as a modal window over the host. The tap block runs once,
// with the index of the pressed button, before the alert closes.
class ZQMAlertTool : public ZQAlertProtocol {
public:
    void showAlertAt(QWidget* host, const QString& message, const QStringList& titles,
                     TapBlock tapBlock) const override;
};
