#pragma once

#include "ui/ZQLayerView.h"

class QLabel;

// The help panel's "whose problem" header: the chosen participant's name (a
// prompt at first) and an arrow that points up while the list is open. It
// acts on the press.
class ZQNHelpChooseControl : public ZQLayerView {
    Q_OBJECT
public:
    explicit ZQNHelpChooseControl(const QString& prompt, QWidget* parent = nullptr);

    bool selected() const { return m_selected; }
    // Open (light, arrow up) or closed (dark, arrow down).
    void setSelected(bool selected);
    QString selTitle() const { return m_selTitle; }
    // Shows the name; the open look's text turns black from the next opening.
    void setSelTitle(const QString& title);

    QColor norColor() const { return m_norColor; }
    QColor selColor() const { return m_selColor; }
    QColor norBackColor() const { return m_norBackColor; }
    QColor selBackColor() const { return m_selBackColor; }

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* arrView() const { return m_arrView; }
    // The arrow's picture name now.
    QString arrowName() const { return m_arrowName; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showArrow(const QString& name);
    void layoutParts();

    bool m_selected = false;
    QString m_selTitle;
    QColor m_norColor;
    QColor m_selColor;
    QColor m_norBackColor;
    QColor m_selBackColor;
    QString m_arrowName;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_arrView = nullptr;
};
