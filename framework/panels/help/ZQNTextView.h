#pragma once

#include <QColor>
#include <QPlainTextEdit>

// The help panel's details text: plain text with a placeholder while it is
// empty and not being typed in, and an upper limit on its length. An edit
// that would pass the limit (a paste, a drop, typing) is refused whole.
class ZQNTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    ZQNTextView(const QString& placeholder, int maxLength, QWidget* parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    int maxLength() const { return m_maxLength; }
    bool showsPlaceholder() const;
    // Where and how the placeholder is drawn.
    void setPlaceholderStyle(const QPointF& origin, int fontSize, const QColor& colour);
    QPointF placeholderOrigin() const { return m_placeholderOrigin; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void keepWithinLimit();

    QString m_placeholder;
    int m_maxLength;
    QString m_accepted;
    QPointF m_placeholderOrigin{4, 2};
    int m_placeholderFontSize = 13;
    QColor m_placeholderColour{172, 174, 178};
};
