#pragma once

#include <QPlainTextEdit>

// The chat box's input: plain text that scrolls as it grows, with a
// placeholder while it is empty and not being typed in. Return asks for the
// text to be sent instead of starting a new line.
class ZQChatInputView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ZQChatInputView(QWidget* parent = nullptr);

    static QString placeholder();
    bool showsPlaceholder() const;

signals:
    void insertNewlineRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
