#pragma once

#include <QWidget>

// A plain container whose subviews are placed from the top left.
class ZQMHelpContentView : public QWidget {
    Q_OBJECT

public:
    explicit ZQMHelpContentView(QWidget* parent = nullptr)
        : QWidget(parent) {
        setProperty("flipped", true);
    }
};
