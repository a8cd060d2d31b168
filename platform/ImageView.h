#pragma once

#include <QPixmap>

#include "platform/View.h"

namespace platform {

// Shows an image scaled to its bounds. Takes no touches unless told to.
class ImageView : public View {
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)

public:
    explicit ImageView(const Rect& frame = {}, QWidget* parent = nullptr);

    const QPixmap& image() const { return image_; }
    void setImage(const QPixmap& image);
    QString imageName() const { return imageName_; }
    void setImageName(const QString& name);  // an image of the main bundle

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_;
    QString imageName_;
};

}  // namespace platform
