#include "platform/Label.h"

namespace platform {

Label::Label(const Rect& frame, QWidget* parent) : View(frame, parent), text_(new QLabel(this)) {
    // The view itself takes the press, so that touches on a label reach the responder chain.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    text_->setWordWrap(false);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text_->setGeometry(rect());
    setUserInteractionEnabled(false);
}

QString Label::text() const {
    return text_->text();
}

void Label::setText(const QString& text) {
    text_->setText(text);
}

QColor Label::textColor() const {
    return text_->palette().color(QPalette::WindowText);
}

void Label::setTextColor(const QColor& color) {
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, color);
    text_->setPalette(palette);
}

Qt::Alignment Label::textAlignment() const {
    return text_->alignment();
}

void Label::setTextAlignment(Qt::Alignment alignment) {
    // Horizontal alignment only matters to the caller; a single line stays vertically centred.
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    text_->setAlignment(alignment);
}

QFont Label::textFont() const {
    return text_->font();
}

void Label::setTextFont(const QFont& font) {
    text_->setFont(font);
}

void Label::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    text_->setGeometry(rect());
}

}  // namespace platform
