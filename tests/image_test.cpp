// Images by name at the display's density, stretchable images, and the slider's track ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/Bundle.h"
#include "platform/Image.h"
#include "platform/Slider.h"
#include "platform/View.h"
#include "support/WindowInput.h"

using namespace platform;

namespace {

TEST(ImageNamed, PicksTheVariantForTheDevicePixelRatio) {
    const struct {
        qreal devicePixelRatio;
        qreal scale;
    } cases[] = {{1.0, 1.0}, {2.0, 2.0}, {1.5, 2.0}, {3.0, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devicePixelRatio);
        const Image image =
            Image::imageNamed(QStringLiteral("Battery_Full.png"), c.devicePixelRatio);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.scale(), c.scale);
        EXPECT_EQ(image.size(), (Size{157, 100}));  // the same size in points either way
        EXPECT_EQ(image.pixmap().size(),
                  QSize(static_cast<int>(157 * c.scale), static_cast<int>(100 * c.scale)));
    }
}

TEST(ImageNamed, FallsBackToTheSingleDensityImageAndRefusesPaths) {
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_SOURCE_DIR "/data/Dot.png"),
                            QDir(bundle.path()).filePath(QStringLiteral("Dot.png"))));
    const QString original = Bundle::mainBundle().resourcePath();
    Bundle::mainBundle().setResourcePath(bundle.path());

    const Image dot = Image::imageNamed(QStringLiteral("Dot.png"), 2.0);
    EXPECT_FALSE(dot.isNull());
    EXPECT_EQ(dot.scale(), 1.0);
    EXPECT_TRUE(Image::imageNamed(QStringLiteral("Missing.png"), 2.0).isNull());
    EXPECT_TRUE(Image::imageNamed(QStringLiteral("../Dot.png"), 1.0).isNull());

    Bundle::mainBundle().setResourcePath(original);
}

TEST(ImageNamed, ABundleImageDrawnLargerBringsItsDoubleDensityTwin) {
    const Image image = Image::imageNamed(QStringLiteral("Battery_Shell.png"), 1.0);
    ASSERT_EQ(image.scale(), 1.0);
    EXPECT_EQ(image.pixmapFor(1.0).devicePixelRatio(), 1.0);
    EXPECT_EQ(image.pixmapFor(1.5).devicePixelRatio(), 2.0);
    EXPECT_EQ(image.pixmapFor(1.5).size(), QSize(364, 216));
    // An image that did not come from the bundle has no twin.
    const Image drawn(QPixmap(10, 10));
    EXPECT_EQ(drawn.pixmapFor(2.0).size(), QSize(10, 10));

    // Where a painter draws a point across more than a pixel: a dense device, or a scale.
    QImage dense(20, 20, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2.0);
    QPainter densePainter(&dense);
    EXPECT_DOUBLE_EQ(Image::pixelsPerPoint(densePainter), 2.0);
    QImage plain(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter scaledPainter(&plain);
    scaledPainter.scale(1.5, 1.5);
    EXPECT_DOUBLE_EQ(Image::pixelsPerPoint(scaledPainter), 1.5);
}

// Draws `image` stretched to `width` x its height onto a transparent canvas.
QImage drawnAt(const Image& image, int width) {
    const int height = static_cast<int>(image.size().height);
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    image.drawInRect(painter, QRectF(0, 0, width, height));
    return canvas;
}

TEST(ResizableImage, CapsKeepTheirPixelsAtAnyWidth) {
    const Image track = Image::imageNamed(QStringLiteral("Scrol_Bar_Line-Pad.png"), 1.0)
                            .resizableImageWithCapInsets({0, 6, 0, 6});
    const QImage narrow = drawnAt(track, 40);
    const QImage wide = drawnAt(track, 300);
    EXPECT_EQ(narrow.copy(0, 0, 6, 12), wide.copy(0, 0, 6, 12));
    EXPECT_EQ(narrow.copy(34, 0, 6, 12), wide.copy(294, 0, 6, 12));
    // Stretched whole instead, the ends would change with the width.
    const Image whole = Image::imageNamed(QStringLiteral("Scrol_Bar_Line-Pad.png"), 1.0);
    EXPECT_NE(drawnAt(whole, 40).copy(0, 0, 6, 12), drawnAt(whole, 300).copy(0, 0, 6, 12));
}

TEST(ResizableImage, DoubleDensityCapsCoverTheSamePoints) {
    const Image single = Image::imageNamed(QStringLiteral("Scrol_Bar_Line.png"), 1.0)
                             .resizableImageWithCapInsets({0, 4, 0, 4});
    const Image dense = Image::imageNamed(QStringLiteral("Scrol_Bar_Line.png"), 2.0)
                            .resizableImageWithCapInsets({0, 4, 0, 4});
    ASSERT_EQ(dense.scale(), 2.0);
    // Painted at twice the density, the dense image gives the single one's shape, finer.
    QImage canvas(400, 16, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2.0);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        dense.drawInRect(painter, QRectF(0, 0, 200, 8));
    }
    const QImage reference = drawnAt(single, 200).scaled(400, 16);
    int differing = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 400; ++x) {
            differing += qAlpha(canvas.pixel(x, y)) / 128 != qAlpha(reference.pixel(x, y)) / 128;
        }
    }
    EXPECT_LT(differing, 40);  // only the anti-aliased rim of the round ends
}

// The slider's track ends are drawn at their own size whatever the value: the same pixels at
// 23 % and at 85 %.
TEST(SliderTrack, EndCapsArePixelIdenticalAtAnyValue) {
    for (const char* name : {"Scrol_Bar_Line.png", "Scrol_Bar_Line-Pad.png"}) {
        SCOPED_TRACE(name);
        View root(Rect{0, 0, 400, 80});
        auto* slider = new Slider(Rect{20, 20, 280, 48});
        root.addSubview(slider);
        slider->setMinimumValue(0.0f);
        slider->setMaximumValue(100.0f);
        const Image track = Image::imageNamed(QString::fromLatin1(name), 1.0);
        slider->setMinimumTrackImage(track, ControlStateNormal);
        slider->setMaximumTrackImage(track, ControlStateNormal);
        slider->setThumbImage(Image::imageNamed(QStringLiteral("Scrol_Bar.png"), 1.0),
                              ControlStateNormal);
        ASSERT_TRUE(test_support::showAndWait(&root));

        const int h = static_cast<int>(track.size().height);
        const int top = 24 - h / 2;
        const int cap = h / 2;
        const auto ends = [&](float value) {
            slider->setValue(value);
            const QImage drawn = slider->grab().toImage();
            return std::pair{drawn.copy(0, top, cap, h), drawn.copy(280 - cap, top, cap, h)};
        };
        const auto [left23, right23] = ends(23.0f);
        const auto [left85, right85] = ends(85.0f);
        EXPECT_EQ(left23, left85);
        EXPECT_EQ(right23, right85);
        // The ends are round: the corner shows the background, the end's middle the track.
        EXPECT_NE(left23.pixel(0, 0), left23.pixel(cap - 1, h / 2));
        EXPECT_EQ(left23.pixelColor(cap - 1, h / 2), QColor(0x9f, 0xb3, 0xc8));
    }
}

}  // namespace
