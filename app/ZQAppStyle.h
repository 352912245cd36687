#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, except that the icons of the tool
// bars' and menu bar's overflow buttons are read only when first drawn. A menu
// bar asks for its overflow icon when it is made, and reading that icon makes
// Qt open every image-format plugin to learn what the file is: a few
// milliseconds of the start spent on a button that shows only when the menus
// do not fit.
class ZQAppStyle : public QProxyStyle {
public:
    ZQAppStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
