#pragma once

#include "ZQMHelpProsModel.h"

#include <QList>
#include <QRectF>
#include <functional>

// The help panel as the classroom window drives it.
class ZQHelpViewProtocol {
public:
    virtual ~ZQHelpViewProtocol() = default;
    // Opens the panel under the anchor (in the panel's coordinates); the block
    // runs on every dismissal.
    virtual void showAtRect(const QRectF& anchor, std::function<void()> completionBlock) = 0;
    virtual void loadProblem(const QList<ZQMHelpProsModel>& problems) = 0;
    virtual void dismiss() = 0;
};
