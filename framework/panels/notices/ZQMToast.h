#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QLabel;
class ZQLayerView;

// A toast: a coloured pill with an icon and one line of white text, centred
// in a strip 45 high. The pill is 40 high and as wide as the text plus 52,
// never wider than 630; the toast is as wide as its pill.
class ZQMToast : public QWidget {
    Q_OBJECT

public:
    static constexpr int Height = 45;
    static constexpr int PillHeight = 40;
    static constexpr int MaxPillWidth = 630;

    ZQMToast(const QString& message, const QPixmap& flagIcon, const QColor& messageColor,
             QWidget* parent = nullptr);
    static ZQMToast* toastWithMessage(const QString& message, const QPixmap& flagIcon,
                                      const QColor& messageColor);

    QString messageToast() const { return m_messageToast; }
    QColor messageColor() const { return m_messageColor; }
    ZQLayerView* viewToast() const { return m_viewToast; }
    QLabel* iconView() const { return m_iconView; }
    QLabel* label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPill();

    const QString m_messageToast;
    const QColor m_messageColor;
    ZQLayerView* m_viewToast;
    QLabel* m_iconView;
    QLabel* m_label;
    int m_pillWidth = 0;
};
