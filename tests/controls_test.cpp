/*
 * Drives the slider, button, label and image view through pointer events and direct calls, then
 * checks their values, the actions they send and the pixels they draw. The slider tests share a
 * fixture that shows the slider in a window and records the value at every ValueChanged, so they
 * can tell a programmatic change from a user's. Colours are read from a grab of the widget, using
 * plain fills so that one pixel identifies the image drawn.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <vector>

#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Slider.h"
#include "support/WindowInput.h"

using namespace platform;
using namespace test_support;

namespace {

// A new QPixmap has undefined contents, so the fill must come before any pixel is read.
QPixmap filled(QColor color, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// The grab renders the widget itself, so `local` is in the widget's own coordinates whatever its
// place in the window. Points and pixels agree only at a device pixel ratio of 1.
QColor colourAt(QWidget* widget, QPointF local) {
    return widget->grab().toImage().pixelColor(local.toPoint());
}

// A slider 220 points wide in a shown top-level view with room beside it, with every ValueChanged
// recorded.
class SliderTest : public ::testing::Test {
protected:
    // The range is set before the target is added, so `sent` starts out empty. A failed assertion
    // here keeps the test body from running, as pointer events need a shown window.
    void SetUp() override {
        root = std::make_unique<View>(Rect{0, 0, 480, 200});
        slider = new Slider(Rect{50, 80, 220, 30});
        root->addSubview(slider);
        slider->setMinimumValue(0.0f);
        slider->setMaximumValue(100.0f);
        slider->addTarget([this](Control*) { sent.push_back(slider->value()); },
                          ControlEvent::ValueChanged);
        ASSERT_TRUE(showAndWait(root.get()));
    }

    // Takes x from the slider's own mapping, so the tests don't depend on the thumb's size; 15 is
    // half the height of 30.
    QPointF at(float value) const { return {slider->thumbCentreForValue(value), 15.0}; }

    std::unique_ptr<View> root;
    Slider* slider = nullptr;
    std::vector<float> sent;
};

// Clamping runs both ways: 150 becomes 100 and -3 becomes 0. None of these calls may reach `sent`,
// which is for user input alone.
TEST_F(SliderTest, SetterAndRangeClampWithoutSendingActions) {
    slider->setValue(150.0f);
    EXPECT_EQ(slider->value(), 100.0f);
    slider->setValue(-3.0f);
    EXPECT_EQ(slider->value(), 0.0f);
    slider->setValue(57.9f);
    EXPECT_EQ(slider->value(), 57.9f);  // single precision, kept as set

    // Narrowing the range moves the value too: 57.9 lies above the new maximum and drops to 40.
    slider->setMaximumValue(40.0f);
    EXPECT_EQ(slider->value(), 40.0f);
    slider->setMinimumValue(60.0f);  // a minimum above the maximum takes the maximum along
    EXPECT_EQ(slider->maximumValue(), 60.0f);
    EXPECT_EQ(slider->value(), 60.0f);
    EXPECT_TRUE(sent.empty());
}

// Press, three moves and release each send once, hence five values. The thumb starts at 50 and the
// press lands at 20, so the press alone already moves it. The tolerance of 0.5 is at most about
// one point, as 100 units share no more than 220 points.
TEST_F(SliderTest, DragSendsValuesThatFollowThePointerAndClampAtBothEnds) {
    slider->setValue(50.0f);
    press(slider, at(20.0f));
    dragTo(slider, at(35.0f));
    dragTo(slider, {-40.0, 15.0});   // far past the left end
    // Still inside the 480 by 200 root: the slider's origin (50, 80) makes this (450, 20), and the
    // move before it (10, 95).
    dragTo(slider, {400.0, -60.0});  // past the right end, and off the slider vertically
    release(slider, at(70.0f));

    ASSERT_EQ(sent.size(), 5u);
    EXPECT_NEAR(sent[0], 20.0f, 0.5f);
    EXPECT_NEAR(sent[1], 35.0f, 0.5f);
    EXPECT_EQ(sent[2], 0.0f);
    EXPECT_EQ(sent[3], 100.0f);
    EXPECT_NEAR(sent[4], 70.0f, 0.5f);
    EXPECT_NEAR(slider->value(), 70.0f, 0.5f);

    sent.clear();
    dragTo(slider, at(10.0f));  // a move with no press behind it is no drag
    EXPECT_TRUE(sent.empty());
}

// The release lies at a new position, so the single action has to carry 80 and not the 60 of the
// last move.
TEST_F(SliderTest, NonContinuousSliderSendsOnceOnRelease) {
    slider->setContinuous(false);
    press(slider, at(10.0f));
    dragTo(slider, at(30.0f));
    dragTo(slider, at(60.0f));
    EXPECT_TRUE(sent.empty());
    EXPECT_NEAR(slider->value(), 60.0f, 0.5f);  // the thumb follows even so
    release(slider, at(80.0f));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0], 80.0f, 0.5f);
}

// Fallback stops at the normal state: with no track image set for either state, the highlighted
// lookup gives a null image.
TEST_F(SliderTest, ThumbImageFollowsTheStateAndFallsBackToNormal) {
    const QSize thumb(20, 20);
    slider->setThumbImage(filled(Qt::red, thumb), ControlStateNormal);
    EXPECT_EQ(slider->thumbImage(ControlStateHighlighted).pixmap().toImage().pixelColor(0, 0),
              QColor(Qt::red));
    EXPECT_TRUE(slider->minimumTrackImage(ControlStateHighlighted).isNull());

    // Pressing at the thumb's own centre leaves it in place, so the same pixel can be compared
    // before, during and after tracking.
    slider->setValue(50.0f);
    const QPointF centre = at(50.0f);
    press(slider, centre);  // tracking without a highlighted image: the normal one
    EXPECT_EQ(colourAt(slider, centre), QColor(Qt::red));
    release(slider, centre);

    slider->setThumbImage(filled(Qt::green, thumb), ControlStateHighlighted);
    // The colour is read between press and release because the highlighted state lasts only while
    // the thumb is held.
    press(slider, centre);
    EXPECT_EQ(colourAt(slider, centre), QColor(Qt::green));
    release(slider, centre);
    EXPECT_EQ(colourAt(slider, centre), QColor(Qt::red));
}

// With the thumb at 50, the samples at 20 and 80 fall on bare track to its left and right.
TEST_F(SliderTest, TrackImagesLieEitherSideOfTheThumb) {
    slider->setMinimumTrackImage(filled(Qt::blue, {10, 8}), ControlStateNormal);
    slider->setMaximumTrackImage(filled(Qt::yellow, {10, 8}), ControlStateNormal);
    slider->setValue(50.0f);
    EXPECT_EQ(colourAt(slider, at(20.0f)), QColor(Qt::blue));
    EXPECT_EQ(colourAt(slider, at(80.0f)), QColor(Qt::yellow));
}

TEST(ButtonTest, ARealClickSendsTouchUpInsideOnce) {
    View root(Rect{0, 0, 200, 100});
    auto* button = new Button(Rect{20, 20, 120, 40});
    button->setTitle(QStringLiteral("Boost"));
    root.addSubview(button);
    int upInside = 0;
    int valueChanged = 0;
    // Adds 1 only when the sender is this button, so an action from a wrong sender would leave the
    // count at 0.
    button->addTarget([&](Control* sender) { upInside += sender == button; },
                      ControlEvent::TouchUpInside);
    button->addTarget([&](Control*) { ++valueChanged; }, ControlEvent::ValueChanged);
    ASSERT_TRUE(showAndWait(&root));

    click(button, {60, 20});
    EXPECT_EQ(upInside, 1);

    press(button, {60, 20});  // pressed, then released outside: no action
    // Outside the 120 by 40 button, yet inside the root, where it is (170, 70).
    dragTo(button, {150, 50});
    release(button, {150, 50});
    EXPECT_EQ(upInside, 1);
    EXPECT_EQ(valueChanged, 0);
    EXPECT_EQ(button->title(), QStringLiteral("Boost"));
}

TEST(LabelTest, DrawsItsTextAndTakesNoTouchesUntilToldTo) {
    Label label(Rect{0, 0, 120, 30});
    EXPECT_FALSE(label.userInteractionEnabled());
    label.setText(QStringLiteral("57%"));
    label.setTextColor(Qt::red);
    label.setTextAlignment(Qt::AlignRight);
    EXPECT_EQ(label.text(), QStringLiteral("57%"));
    EXPECT_EQ(label.textColor(), QColor(Qt::red));
    EXPECT_TRUE(label.textAlignment() & Qt::AlignRight);

    // The inner text widget never takes the press away from the label itself.
    for (QWidget* inner : label.findChildren<QWidget*>())
        EXPECT_TRUE(inner->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Red text, aligned right: red pixels on the right half only.
    const QImage image = label.grab().toImage();
    // The halves meet at x = 60, so the text has to be narrower than half the label for the left
    // one to stay free of red.
    bool redLeft = false;
    bool redRight = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Antialiased edges blend the red with the background, so strong red is accepted as
            // well as the exact colour.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
                (x < image.width() / 2 ? redLeft : redRight) = true;
        }
    EXPECT_FALSE(redLeft);
    EXPECT_TRUE(redRight);
}

TEST(ImageViewTest, ScalesItsImageOverTheBackground) {
    ImageView view(Rect{0, 0, 40, 20});
    EXPECT_FALSE(view.userInteractionEnabled());
    view.setBackgroundColor(Color(QColor(Qt::blue)));
    // Needs a format with alpha, or the second pixel could not be transparent. Each source pixel
    // is stretched to 20 by 20, and the samples at x = 5 and 35 keep clear of the seam at 20,
    // where scaling may blend the two.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(1, 0, Qt::transparent);
    view.setImage(QPixmap::fromImage(image));
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(5, 10), QColor(Qt::red));    // the image's left half, stretched
    EXPECT_EQ(drawn.pixelColor(35, 10), QColor(Qt::blue));  // the background shows through

    // A name that can't be found clears the image set before instead of keeping it.
    view.setImageName(QStringLiteral("no-such-image.png"));
    EXPECT_TRUE(view.image().isNull());
}

}  // namespace
