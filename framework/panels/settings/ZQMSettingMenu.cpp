/*
 * Masks the list to its rounded shape on every resize, so that child rows are cut at the corners
 * too.
 */
#include "ZQMSettingMenu.h"

#include <QPainterPath>

ZQMSettingMenu::ZQMSettingMenu(QWidget* parent)
    : ZQLayerView(parent) {
    setProperty("flipped", true);
    setCornerRadius(6);
}

void ZQMSettingMenu::resizeEvent(QResizeEvent*) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}
