#pragma once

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void keepWithinLimit();

    QString m_placeholder;
    int m_maxLength;
    QString m_accepted;
};
