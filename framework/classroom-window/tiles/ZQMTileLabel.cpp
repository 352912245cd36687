/*
 * Keeps the whole text apart from the text on show, so that each change of text, font or width can
 * cut it afresh. The setters and the resize handler all end in showText, which hands QLabel either
 * the full or the shortened string.
 */
#include "ZQMTileLabel.h"

#include "ui/ZQFont.h"

#include <QFontMetricsF>
#include <cmath>

ZQMTileLabel::ZQMTileLabel(bool truncates, QWidget* parent)
    : QLabel(parent)
    , m_truncates(truncates) {
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setText(QString(QLatin1String("")));
}

void ZQMTileLabel::setLabelString(const QString& text) {
    // Only a null string becomes the stars; an empty string that is not null stays blank.
    m_fullText = text.isNull() ? QStringLiteral("****") : text;
    showText();
}

void ZQMTileLabel::setWholeFontSize(qreal size) {
    setFont(ZQFont::system(std::floor(size)));
    showText();
}

QSizeF ZQMTileLabel::intrinsicSize() const {
    const QFontMetricsF metrics(font());
    return QSizeF(std::ceil(metrics.horizontalAdvance(m_fullText)), std::ceil(metrics.height()));
}

void ZQMTileLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showText();
}

void ZQMTileLabel::showText() {
    if (!m_truncates) {
        setText(m_fullText);
        return;
    }
    // With room for 50, a text whose ink takes 52 is elided at 50; if that result still takes 51,
    // it is elided again at 49.
    const QFontMetricsF metrics(font());
    const qreal room = contentsRect().width();
    QString shown = m_fullText;
    // Glyphs can reach past their advance (a "Y" or an "f"): the text fits
    // when its ink does, so the ellipsis comes a little earlier where needed.
    for (qreal width = room; width > 0 && metrics.boundingRect(shown).width() > room; width -= 1)
        shown = metrics.elidedText(m_fullText, Qt::ElideRight, width);
    setText(shown);
}
