/*
 * Lays out and paints a Yes/No prompt whose look is drawn by hand instead of by the widget style.
 * The constructor builds the label and both buttons, and layoutContent() is the one place that
 * positions them. It runs after construction, after each accepted text and on each resize, because
 * the label's height depends on both its text and the width left beside the buttons. The label
 * measures and paints through the same text document setup, so the height reserved for it matches
 * what is drawn.
 */
#include "ZQCheckAlert.h"

#include "ui/ZQControlHelpers.h"
#include "ui/ZQFont.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr int BorderWidth = 3;
constexpr qreal CheckAlertCornerRadius = 30;
constexpr int Margin = 20;
constexpr QSize ButtonSize(160, 60);
constexpr int MaxLabelHeight = 80;
constexpr qreal LineSpacing = 10;

// A push button drawn as its image stretched over the whole button, with the
// title centred in white on it.
class ImageButton : public QPushButton {
public:
    ImageButton(const QString& imageName, const QString& title, QWidget* parent)
        : QPushButton(title, parent)
        , m_image(Math::imageByName(imageName, ZQBundle::framework())) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(ZQFont::system(20));
        QPalette titlePalette = palette();
        titlePalette.setColor(QPalette::ButtonText, Qt::white);
        setPalette(titlePalette);
    }

protected:
    // The base class is not called, so the style's frame, focus and pressed looks do not appear;
    // image and title are all that is drawn.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), m_image);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QPixmap m_image;
};

// A plain-text label whose lines stand 10 points apart.
class SpacedLabel : public QLabel {
public:
    explicit SpacedLabel(QWidget* parent)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    // Lays the text out just as paintEvent() does, so a change in fill() reaches both. An empty
    // text takes no height, where a document would still count one blank line.
    int heightForWidth(int width) const override {
        if (text().isEmpty())
            return 0;
        QTextDocument document;
        fill(document, width);
        return qCeil(document.size().height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QTextDocument document;
        fill(document, width());
        QPainter painter(this);
        // Text taller than the label, which layoutContent() caps at MaxLabelHeight, is cut off at
        // the bottom.
        painter.setClipRect(rect());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // The document layout draws with the Text role, while setAlertText() colours the label
        // through WindowText. Without this copy that colour would have no effect.
        context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
        document.documentLayout()->draw(&painter, context);
    }

private:
    void fill(QTextDocument& document, int width) const {
        // A text document has a margin of its own by default, which would shift the text and add
        // to the measured height.
        document.setDocumentMargin(0);
        document.setDefaultFont(font());
        document.setPlainText(text());
        document.setTextWidth(width);
        // Line spacing belongs to the block format, and each line break in the plain text starts a
        // new block, so every block has to be given it.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setLineHeight(LineSpacing, QTextBlockFormat::LineDistanceHeight);
            cursor.setBlockFormat(format);
        }
    }
};

} // namespace

ZQCheckAlert::ZQCheckAlert(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_label(new SpacedLabel(this))
    , m_yesButton(new ImageButton(QStringLiteral("okbutton"), QStringLiteral("Yes"), this))
    , m_noButton(new ImageButton(QStringLiteral("nobutton"), QStringLiteral("No"), this)) {
    m_label->setFont(ZQFont::system(15));
    if (frame.isValid())
        setGeometry(frame);
    // Qt holds back the resize event of a hidden widget until it is shown, so the children are
    // placed here without waiting for it.
    layoutContent();
}

QColor ZQCheckAlert::borderColor() {
    return QColor::fromRgbF(0.24f, 0.69f, 0.30f);
}

void ZQCheckAlert::setAlertText(const QString& text) {
    if (text.isEmpty())
        return;
    m_alertText = text;
    m_label->setFont(ZQFont::system(17));
    QPalette textPalette = m_label->palette();
    textPalette.setColor(QPalette::WindowText, Qt::black);
    m_label->setPalette(textPalette);
    m_label->setText(text);
    // A new text can need another height without the prompt being resized, so no resize event
    // would place the label again.
    layoutContent();
}

void ZQCheckAlert::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, as a layer draws it.
    const qreal inset = BorderWidth / 2.0;
    QPainterPath outline;
    // The pen is centred on the path, so moving the path in by half of the 3 pixel border, 1.5,
    // keeps the whole stroke inside. The radius shrinks to 28.5 by the same amount, which leaves
    // the outer edge at 30.
    outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                           CheckAlertCornerRadius - inset, CheckAlertCornerRadius - inset);
    painter.fillPath(outline, Qt::white);
    painter.setPen(QPen(borderColor(), BorderWidth));
    painter.drawPath(outline);
}

void ZQCheckAlert::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

// Works from right to left: Yes, then No, then the label in what remains. In a prompt of 600 by
// 100, Yes starts at x 420, No at 240, both at y 20, and the label runs from 20 with a width of
// 200. At a width of 400 or less the label gets no width.
void ZQCheckAlert::layoutContent() {
    const int buttonTop = (height() - ButtonSize.height()) / 2;
    const QRect yes(QPoint(width() - Margin - ButtonSize.width(), buttonTop), ButtonSize);
    const QRect no(QPoint(yes.left() - Margin - ButtonSize.width(), buttonTop), ButtonSize);
    m_yesButton->setGeometry(yes);
    m_noButton->setGeometry(no);
    const int labelWidth = qMax(0, no.left() - Margin - Margin);
    const int labelHeight = qMin(m_label->heightForWidth(labelWidth), MaxLabelHeight);
    m_label->setGeometry(Margin, (height() - labelHeight) / 2, labelWidth, labelHeight);
}
