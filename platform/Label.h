#pragma once

#include <QLabel>

#include "platform/View.h"

namespace platform {

// A line of text. Like a label on the phone, it takes no touches unless told to.
class Label : public View {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(Qt::Alignment textAlignment READ textAlignment WRITE setTextAlignment)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont)

public:
    explicit Label(const Rect& frame = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    QFont textFont() const;
    void setTextFont(const QFont& font);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* text_;  // owned by this view through Qt's parent
};

}  // namespace platform
