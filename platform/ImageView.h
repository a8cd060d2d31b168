#pragma once

#include "platform/Image.h"
#include "platform/View.h"

namespace platform {

// Shows an image scaled to its bounds (a resizable one keeps its caps). Takes no touches unless
// told to.
class ImageView : public View {
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)

public:
    explicit ImageView(const Rect& frame = {}, QWidget* parent = nullptr);

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    QString imageName() const { return imageName_; }
    void setImageName(const QString& name);  // an image of the main bundle

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image image_;
    QString imageName_;
};

}  // namespace platform
