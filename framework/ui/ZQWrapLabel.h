#pragma once

#include <QLabel>

// A plain-text label whose lines wrap as ZQWrappedText lays them out: at word
// boundaries, and inside a word that is wider than the label. Its height for a
// width is the height it draws at that width. Lines start at the left, from
// the top.
class ZQWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit ZQWrapLabel(QWidget* parent = nullptr);

    // The size of the text laid out within `width`: its widest line and its
    // lines' height.
    QSizeF textSize(qreal width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
