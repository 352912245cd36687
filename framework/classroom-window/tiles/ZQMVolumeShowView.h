#pragma once

#include <QWidget>

class ZQProgressView;

// A tile's microphone meter: a 2-point bar along the bottom edge, a level line
// for an open microphone, or a red bar (closed) or a grey one (no microphone)
// without the line.
class ZQMVolumeShowView : public QWidget {
    Q_OBJECT
public:
    enum ColorType : qint64 { Level = 0, Closed = 1, Absent = 2 };
    static constexpr int BarHeight = 2;

    explicit ZQMVolumeShowView(QWidget* parent = nullptr);

    // The level, 0 to 1.
    void showVolumeControl(float level);
    // 0 the level line on a dark bar, 1 a red bar, 2 a grey bar; any other
    // type changes nothing.
    void changeVolumeColor(qint64 colorType);

    QWidget* viewBottomBg() const { return m_viewBottomBg; }
    ZQProgressView* viewProgress() const { return m_viewProgress; }
    QColor barColor() const { return m_barColor; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();

    QWidget* m_viewBottomBg;
    ZQProgressView* m_viewProgress;
    QColor m_barColor = Qt::transparent;
};
