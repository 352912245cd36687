#pragma once

#include <QPixmap>
#include <QString>
#include <functional>

class QAbstractButton;
class QCursor;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

// A bundle is the resource folder that holds a component's images.
namespace ZQBundle {

// The framework's own images.
QString framework();
// The framework's image of that name (see Math::imageByName), and a cursor of
// it with its hot spot at that point.
QPixmap frameworkImage(const char* name);
QCursor frameworkCursor(const char* name, int hotX, int hotY);

} // namespace ZQBundle

// Factories and setters for buttons, images and labels. A null QString stands
// for "no text" where the caller may pass none.
namespace Math {

// The bundle's image of that name; the name may omit the file extension.
// A null pixmap when there is none.
QPixmap imageByName(const QString& name, const QString& bundle);
QPixmap imageByContentName(const QString& name, const QString& bundle);
// The image fitted into `size` logical pixels keeping its aspect, made at the
// widget's device pixel ratio so that it stays sharp on a dense screen.
QPixmap scaledImage(const QPixmap& image, const QSize& size, const QWidget* widget);

// New borderless buttons, owned by `parent` when given; a title is in the
// standard font.
QPushButton* buttonWithImageName(const QString& name, const QString& bundle, QWidget* parent = nullptr);
QPushButton* buttonWithTitle(const QString& title, QWidget* parent = nullptr);

// A button has one action: setting a new one replaces the previous. The action
// stops running once `target` (when given) is destroyed.
void addTarget(QAbstractButton* button, QObject* target, std::function<void()> action);
void setImageByName(QAbstractButton* button, const QString& name, const QString& bundle);
void math_setHoverImage(QAbstractButton* button, const QString& name, const QString& bundle);
void math_setImage(QAbstractButton* button, const QPixmap& image);
void math_setTitle(QAbstractButton* button, const QString& title);

// A new borderless, read-only label with a clear background showing `text` as
// plain text.
QLabel* labelWithString(const QString& text, QWidget* parent = nullptr);
// The system font at that many logical pixels (ZQFont::system); zero or less
// gives the standard size.
void zq_setFontSize(QLabel* label, int size);
// Shows "****" for no text.
void zq_setLableString(QLabel* label, const QString& text);

} // namespace Math
