#pragma once

#include "ui/ZQLayerView.h"

// A list of the older settings menu: rounded, clipping its rows.
class ZQMSettingMenu : public ZQLayerView {
    Q_OBJECT

public:
    explicit ZQMSettingMenu(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
