#pragma once

#include <QLabel>
#include <QSizeF>

// The tiles' plain-text labels: white, one line, fonts in whole pixels.
class ZQMTileLabel : public QLabel {
    Q_OBJECT

public:
    // A label like Math::labelWithString; with `truncates`, a text longer than
    // the label ends in an ellipsis instead of being cut.
    explicit ZQMTileLabel(bool truncates, QWidget* parent = nullptr);

    // The text as given; text() is what the label shows.
    QString fullText() const { return m_fullText; }
    // As Math::zq_setLableString: no text shows "****".
    void setLabelString(const QString& text);
    // The system font at `size` cut to whole pixels; 0 or less keeps the
    // standard size.
    void setWholeFontSize(qreal size);

    // The room the shown text needs on one line at the label's font.
    QSizeF intrinsicSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showText();

    bool m_truncates;
    QString m_fullText;
};
