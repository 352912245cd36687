#include "ZQCheckAlert.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

ZQCheckAlert::ZQCheckAlert(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_yesButton(new QPushButton(this))
    , m_noButton(new QPushButton(this)) {
    if (frame.isValid())
        setGeometry(frame);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_yesButton->setText(QCoreApplication::translate("Tips", "Yes"));
    m_noButton->setText(QCoreApplication::translate("Tips", "No"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_noButton);
    buttons->addWidget(m_yesButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addLayout(buttons);
}

void ZQCheckAlert::setAlertText(const QString& text) {
    if (text.isEmpty())
        return;
    m_alertText = text;
    m_label->setText(text);
}
