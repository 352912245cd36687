/*
 * Finds images in resource folders and builds or updates buttons and labels. An image name goes
 * through imagePath, which turns it into the path of an existing file or an empty one, and the
 * resulting pixmap is null when nothing was found. The button factories make a widget and then
 * fill it through the same setters that callers can use later. addTarget keeps a button's single
 * action in a named child object of the button.
 */
#include "ZQControlHelpers.h"

#include <QCursor>

#include "ZQFont.h"

#include <QAbstractButton>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace ZQBundle {

QString framework() {
    return QStringLiteral(":/tandeo/images");
}

QPixmap frameworkImage(const char* name) {
    return Math::imageByName(QLatin1String(name), framework());
}

QCursor frameworkCursor(const char* name, int hotX, int hotY) {
    return QCursor(frameworkImage(name), hotX, hotY);
}

} // namespace ZQBundle

namespace Math {

namespace {

const char* const ActionHolderName = "zq_buttonAction";

QString imagePath(const QString& name, const QString& bundle) {
    if (name.isEmpty())
        return {};
    // The first existing file wins. The empty suffix comes first so that a name with its extension
    // is taken as it stands; "close" with both close.png and close.gif present gives close.png.
    static const char* const suffixes[] = {"", ".png", "@2x.png", ".gif", ".jpg", ".jpeg"};
    for (const char* suffix : suffixes) {
        const QString path = bundle + QLatin1Char('/') + name + QLatin1String(suffix);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace

QPixmap imageByName(const QString& name, const QString& bundle) {
    const QString path = imagePath(name, bundle);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QPixmap imageByContentName(const QString& name, const QString& bundle) {
    return imageByName(name, bundle);
}

QPixmap scaledImage(const QPixmap& image, const QSize& size, const QWidget* widget) {
    if (image.isNull() || size.isEmpty())
        return {};
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // For 100x50 logical pixels at ratio 2 the image is fitted into 200x100 device pixels; the
    // ratio set below makes it measure at most 100x50 again.
    QPixmap scaled = image.scaled(size * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QPushButton* buttonWithImageName(const QString& name, const QString& bundle, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    setImageByName(button, name, bundle);
    return button;
}

QPushButton* buttonWithTitle(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFont(ZQFont::system(ZQFont::StandardSize));
    math_setTitle(button, title);
    return button;
}

void addTarget(QAbstractButton* button, QObject* target, std::function<void()> action) {
    // The previous action lives in its own context object; deleting it disconnects it.
    delete button->findChild<QObject*>(QLatin1String(ActionHolderName), Qt::FindDirectChildrenOnly);
    auto* holder = new QObject(button);
    holder->setObjectName(QLatin1String(ActionHolderName));
    QPointer<QObject> weakTarget(target);
    // A QPointer is null both for no target and for a destroyed one; this flag tells them apart,
    // so an action without a target still runs.
    const bool hasTarget = target != nullptr;
    QObject::connect(button, &QAbstractButton::clicked, holder, [weakTarget, hasTarget, action] {
        if ((hasTarget && !weakTarget) || !action)
            return;
        action();
    });
}

void setImageByName(QAbstractButton* button, const QString& name, const QString& bundle) {
    math_setImage(button, imageByName(name, bundle));
}

void math_setHoverImage(QAbstractButton* button, const QString& name, const QString& bundle) {
    setImageByName(button, name, bundle);
}

void math_setImage(QAbstractButton* button, const QPixmap& image) {
    button->setIcon(image.isNull() ? QIcon() : QIcon(image));
    // The icon size is in logical pixels: a 64x64 pixmap at ratio 2 gives 32x32. A null image
    // clears the icon and leaves the size alone.
    if (!image.isNull())
        button->setIconSize(image.deviceIndependentSize().toSize());
}

void math_setTitle(QAbstractButton* button, const QString& title) {
    button->setText(title.isNull() ? QString(QLatin1String("")) : title);
}

QLabel* labelWithString(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this, QLabel would guess the format and render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::NoFrame);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setText(text.isNull() ? QString(QLatin1String("")) : text);
    return label;
}

void zq_setFontSize(QLabel* label, int size) {
    label->setFont(ZQFont::system(size));
}

void zq_setLableString(QLabel* label, const QString& text) {
    // Only a null string is masked; an empty one shows as empty.
    label->setText(text.isNull() ? QStringLiteral("****") : text);
}

} // namespace Math
