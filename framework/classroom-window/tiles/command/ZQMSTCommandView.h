#pragma once

#include "ZQMCommandView.h"

// The teacher's tile as a student sees it: the mask only.
class ZQMSTCommandView : public ZQMCommandView {
    Q_OBJECT

public:
    using ZQMCommandView::ZQMCommandView;
};
