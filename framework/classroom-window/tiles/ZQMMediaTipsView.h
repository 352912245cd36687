#pragma once

#include <QWidget>

class QLabel;
class ZQRoleSource;

// The classroom window's reminder to the teacher that the own camera or
// microphone is closed: one line of text on a banner picture.
class ZQMMediaTipsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int TextLeft = 16;
    static constexpr int FontSize = 15;

    ZQMMediaTipsView(const QRectF& frame, const ZQRoleSource& role, QWidget* parent = nullptr);

    QLabel* imgBG() const { return m_imgBG; }
    QLabel* labTips() const { return m_labTips; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();

    QLabel* m_imgBG;
    QLabel* m_labTips;
};
