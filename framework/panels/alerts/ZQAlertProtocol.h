#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Shows a modal alert with a message and buttons over a host and hands the
// index of the pressed button to the tap block.
class ZQAlertProtocol {
public:
    using TapBlock = std::function<void(int index)>;

    virtual ~ZQAlertProtocol() = default;
    virtual void showAlertAt(QWidget* host, const QString& message, const QStringList& titles,
                             TapBlock tapBlock) const = 0;
};
