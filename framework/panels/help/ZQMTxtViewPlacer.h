#pragma once

#include "ZQNTextView.h"

// The help form's remark text, with its grey placeholder at (2, 2).
class ZQMTxtViewPlacer : public ZQNTextView {
    Q_OBJECT

public:
    static constexpr int MaxLength = 400;

    explicit ZQMTxtViewPlacer(QWidget* parent = nullptr);
};
