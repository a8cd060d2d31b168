// Trying another charge: the slider and the drag across the percentage label, with real
// pointer events sent to the window.
#include <QStringList>

#include "support/MainScreenFixture.h"

using namespace test_support;

namespace {

using platform::Rect;
using platform::UserInterfaceIdiom;

class ChargeInputTest : public MainScreenFixture {
protected:
    void SetUp() override {
        startScreen(UserInterfaceIdiom::Phone, 0.8f);
        finishAnimations();
        handle = window->windowHandle();
        label = controller->percentageLabel()->frame();  // the screen's view sits at (0, 0)
        ASSERT_EQ(label.width, 200.0f);
    }

    // A point in window coordinates, `x` across the label and `dy` below its middle.
    QPoint onLabel(float x, float dy = 0) const {
        return {static_cast<int>(label.x + x), static_cast<int>(label.y + label.height / 2 + dy)};
    }

    // The lines that a chosen percentage gives, from a second controller.
    static QStringList linesFor(int percentage) {
        ViewController reference(QStringLiteral("ViewController_iPhone"));
        reference.calculateDeviceStatusWith(percentage);
        return reference.deviceLines();
    }

    QWindow* handle = nullptr;
    Rect label;
};

TEST_F(ChargeInputTest, SliderValueBecomesAWholePercentage) {
    const struct {
        float value;
        const char* label;
        float bar;
        int percentage;
    } cases[] = {
        {0.0f, "1%", 1, 1},
        {0.6f, "1%", 1, 1},
        {57.9f, "57%", 89, 57},
        {100.0f, "100%", 157, 100},
    };
    for (const auto& c : cases) {
        controller->percentageSlider()->setValue(c.value);
        controller->sliderChanged(controller->percentageSlider());
        SCOPED_TRACE(c.value);
        EXPECT_EQ(labelText(), QString::fromLatin1(c.label));
        EXPECT_EQ(barFrame(), (Rect{73, 311, c.bar, 100}));
        EXPECT_EQ(controller->deviceLines(), linesFor(c.percentage));
        EXPECT_FLOAT_EQ(sliderValue(), c.value);  // the slider stays where it was left
        EXPECT_EQ(controller->lastDraggedPercentage(), 0);
    }
}

TEST_F(ChargeInputTest, DraggingTheSliderThumbSendsItsAction) {
    platform::Slider* slider = controller->percentageSlider();
    const Rect frame = slider->frame();
    const auto at = [&](float value) {
        return QPoint(static_cast<int>(frame.x + slider->thumbCentreForValue(value)),
                      static_cast<int>(frame.y + frame.height / 2));
    };
    QTest::mousePress(handle, Qt::LeftButton, {}, at(80.0f));
    QTest::mouseMove(handle, at(50.0f));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(50.0f));
    const int shown = labelText().chopped(1).toInt();
    EXPECT_NEAR(shown, 50, 2);
    EXPECT_EQ(barFrame().width, static_cast<float>(shown * 157 / 100));
}

TEST_F(ChargeInputTest, DragAcrossTheLabel) {
    QTest::mousePress(handle, Qt::LeftButton, {}, onLabel(20));
    EXPECT_EQ(labelText(), QStringLiteral("80%"));  // the start changes nothing

    QTest::mouseMove(handle, onLabel(106));
    EXPECT_EQ(labelText(), QStringLiteral("53%"));  // multiplied before divided
    EXPECT_FLOAT_EQ(sliderValue(), 53.0f);
    EXPECT_EQ(barFrame(), (Rect{73, 311, 83, 100}));
    EXPECT_EQ(controller->deviceLines(), linesFor(53));
    EXPECT_EQ(pickerRows(), controller->deviceLines());

    QTest::mouseMove(handle, onLabel(100, 120));  // leaving downwards changes nothing
    EXPECT_EQ(labelText(), QStringLiteral("50%"));
    EXPECT_EQ(barFrame().width, 78.0f);

    QTest::mouseMove(handle, onLabel(250));  // past the right edge
    EXPECT_EQ(labelText(), QStringLiteral("100%"));
    EXPECT_EQ(barFrame().width, 157.0f);

    QTest::mouseMove(handle, onLabel(-30));  // past the left edge
    EXPECT_EQ(labelText(), QStringLiteral("1%"));
    EXPECT_FLOAT_EQ(sliderValue(), 1.0f);
    EXPECT_EQ(barFrame().width, 1.0f);

    QTest::mouseMove(handle, onLabel(3));  // under 2 % of the width
    EXPECT_EQ(labelText(), QStringLiteral("1%"));

    QTest::mouseMove(handle, onLabel(150));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onLabel(150));
    EXPECT_EQ(labelText(), QStringLiteral("75%"));
    EXPECT_EQ(barFrame().width, 117.0f);
    EXPECT_EQ(controller->deviceLines(), linesFor(75));
    EXPECT_FLOAT_EQ(sliderValue(), 75.0f);
    EXPECT_EQ(controller->lastDraggedPercentage(), 75);
}

TEST_F(ChargeInputTest, TapSetsThePercentageButNotTheSlider) {
    QTest::mouseClick(handle, Qt::LeftButton, {}, onLabel(114));
    EXPECT_EQ(labelText(), QStringLiteral("57%"));
    EXPECT_EQ(barFrame().width, 89.0f);
    EXPECT_EQ(controller->deviceLines(), linesFor(57));
    EXPECT_FLOAT_EQ(sliderValue(), 80.0f);
}

TEST_F(ChargeInputTest, ADragThatBeginsElsewhereIsIgnored) {
    const QStringList lines = controller->deviceLines();
    const Rect bar = barFrame();
    for (QPoint start : {QPoint(150, 350) /* the bar */, QPoint(20, 450) /* the background */}) {
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, onLabel(50));
        QTest::mouseMove(handle, onLabel(150));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, onLabel(150));
        EXPECT_EQ(labelText(), QStringLiteral("80%"));
        EXPECT_EQ(barFrame(), bar);
        EXPECT_EQ(controller->deviceLines(), lines);
        EXPECT_FLOAT_EQ(sliderValue(), 80.0f);
    }
}

TEST_F(ChargeInputTest, BatteryNotificationAfterADragKeepsTheDraggedBar) {
    QTest::mousePress(handle, Qt::LeftButton, {}, onLabel(40));
    QTest::mouseMove(handle, onLabel(60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onLabel(60));
    ASSERT_EQ(labelText(), QStringLiteral("30%"));
    battery->setLevel(0.9f);
    EXPECT_EQ(labelText(), QStringLiteral("90%"));
    EXPECT_FLOAT_EQ(sliderValue(), 90.0f);
    EXPECT_EQ(controller->deviceLines(), linesFor(90));
    EXPECT_EQ(barFrame().width, 47.0f);
}

TEST_F(ChargeInputTest, TouchSetsDeliveredDirectly) {
    platform::Label* percentage = controller->percentageLabel();
    auto touchAt = [&](float x) {
        const QPointF inWindow(static_cast<double>(label.x + x), static_cast<double>(label.y + 5));
        return std::make_shared<platform::Touch>(percentage, inWindow);
    };
    // Qt moves the pointer to where a button is released before it reports the release, so an
    // end away from the last move only comes from other touch sources: deliver it directly.
    controller->touchesMoved(platform::TouchSet({touchAt(100)}), nullptr);
    controller->touchesEnded(platform::TouchSet({touchAt(150)}), nullptr);
    EXPECT_EQ(labelText(), QStringLiteral("75%"));
    EXPECT_EQ(barFrame().width, 117.0f);
    EXPECT_EQ(controller->deviceLines(), linesFor(75));
    EXPECT_FLOAT_EQ(sliderValue(), 50.0f);

    const platform::TouchSet two({touchAt(50), touchAt(150)});
    controller->touchesMoved(two, nullptr);
    const QString shown = labelText();
    EXPECT_TRUE(shown == QStringLiteral("25%") || shown == QStringLiteral("75%"));

    // A label of no width: x / 0 is infinite (100) and 0 / 0 undefined (1).
    percentage->setFrame({label.x, label.y, 0, label.height});
    controller->touchesMoved(platform::TouchSet({touchAt(10)}), nullptr);
    EXPECT_EQ(labelText(), QStringLiteral("100%"));
    controller->touchesEnded(platform::TouchSet({touchAt(0)}), nullptr);
    EXPECT_EQ(labelText(), QStringLiteral("1%"));

    // A touch whose view is gone changes nothing.
    controller->touchesMoved(platform::TouchSet(), nullptr);
    EXPECT_EQ(labelText(), QStringLiteral("1%"));
}

}  // namespace
