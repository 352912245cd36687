/*
 * Gives the two overflow buttons a QIcon whose engine holds a function in place of an image, and
 * passes other icons straight to the base style. The first paint, measurement or null check runs
 * that function; the engine keeps the result and forwards later calls to it.
 */
#include "ZQAppStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <functional>

namespace {

// An icon made by a function the first time it is drawn or measured.
class ZQDeferredIconEngine : public QIconEngine {
public:
    explicit ZQDeferredIconEngine(std::function<QIcon()> make)
        : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // This loads the icon too, since just the real one can tell whether it is empty.
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("ZQDeferredIconEngine"); }
    // A clone gets the function but not an icon already made, so it makes its own on first use.
    QIconEngine* clone() const override { return new ZQDeferredIconEngine(m_make); }

private:
    const QIcon& icon() {
        // A separate flag, because the function may return a null icon: that counts as made and is
        // not asked for again at each paint.
        if (!m_made) {
            m_icon = m_make();
            m_made = true;
        }
        return m_icon;
    }

    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

ZQAppStyle::ZQAppStyle() = default;

QIcon ZQAppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                               const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton &&
        standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option and widget may be gone by the time the icon is drawn; the
    // overflow icons do not depend on them.
    QPointer<const ZQAppStyle> self(this);
    // QIcon owns the engine. The base class is named explicitly because the override would return
    // another deferred icon, and drawing it would recurse without end. If the style is gone by
    // then, the icon is empty.
    return QIcon(new ZQDeferredIconEngine(
        [self, standardIcon] { return self ? self->QProxyStyle::standardIcon(standardIcon) : QIcon(); }));
}
