#pragma once

#include "ZQMCommandView.h"

// The student's own tile: the mask only.
class ZQMStudentCommandView : public ZQMCommandView {
    Q_OBJECT

public:
    using ZQMCommandView::ZQMCommandView;
};
