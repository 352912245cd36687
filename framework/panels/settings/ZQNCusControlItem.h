#pragma once

#include "ui/ZQLayerView.h"

#include <QPixmap>
#include <QPointer>
#include <functional>

class QLabel;

// A clickable list row: a title, by its type an icon on its left (1) and an
// accessory image on its right (2 and any other type; 0 has the title
// alone). It lights up while the pointer is over it unless selected, shows
// its selected colour and icon while selected, and sends its action on the
// press. The owner sets frame, type, target, action and tag, then calls
// `configUI` once.
class ZQNCusControlItem : public ZQLayerView {
    Q_OBJECT

public:
    using Action = std::function<void(ZQNCusControlItem* sender)>;

    explicit ZQNCusControlItem(QWidget* parent = nullptr);
    static ZQNCusControlItem* zq_cusItemWithNormalImage(const QPixmap& normalImg, const QString& normalTitle,
                                                        const QPixmap& accessssoryImage,
                                                        const QColor& hoverColor);

    uint type() const { return m_type; }
    void setType(uint type) { m_type = type; }
    QString normalTitle() const { return m_normalTitle; }
    void setNormalTitle(const QString& title) { m_normalTitle = title; }
    QPixmap normalImg() const { return m_normalImg; }
    void setNormalImg(const QPixmap& image) { m_normalImg = image; }
    QPixmap selImg() const { return m_selImg; }
    void setSelImg(const QPixmap& image) { m_selImg = image; }
    QPixmap accImg() const { return m_accImg; }
    void setAccImg(const QPixmap& image) { m_accImg = image; }
    QColor norColor() const { return m_norColor; }
    void setNorColor(const QColor& colour) { m_norColor = colour; }
    QColor selColor() const { return m_selColor; }
    void setSelColor(const QColor& colour) { m_selColor = colour; }
    QColor hoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor& colour) { m_hoverColor = colour; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    // The action runs only while the row has both an action and a live target.
    void setTarget(QObject* target, Action action);

    // Views made by `configUI` for the row's type; none before it.
    QLabel* norImgView() const { return m_norImgView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* accImgView() const { return m_accImgView; }

    void configUI();
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Back to the normal look unless selected.
    void resetStatus();
    void resetStatusIgnoreSelect() {}

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();

    uint m_type = 0;
    QString m_normalTitle;
    QPixmap m_normalImg;
    QPixmap m_selImg;
    QPixmap m_accImg;
    QColor m_norColor;
    QColor m_selColor;
    QColor m_hoverColor;
    qint64 m_tag = 0;
    QPointer<QObject> m_target;
    Action m_action;
    bool m_selected = false;
    QLabel* m_norImgView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_accImgView = nullptr;
};
