/*
 * Builds the whole main screen for a test from fixed inputs and puts the shared state it touched
 * back to neutral. A test calls startScreen first; it fills in the four members that the other
 * helpers read, so they have nothing to work on before it. From then on, the test changes the
 * battery through the fake, moves time through the manual clock, and reads the results from the
 * controller's widgets.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "ViewController.h"
#include "platform/Animator.h"
#include "platform/Device.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/PickerView.h"
#include "platform/Screen.h"
#include "platform/Slider.h"
#include "platform/Window.h"
#include "support/FakeBatteryBackend.h"

namespace test_support {

// The real main screen in a real window on the offscreen platform, with a battery the test
// sets and an animation clock the test drives.
class MainScreenFixture : public ::testing::Test {
protected:
    // Anything but Pad gets the 320 by 480 screen and the phone identifier. The ASSERT lines at
    // the end return from this method only, so a test that must not go on checks HasFatalFailure()
    // after the call.
    void startScreen(platform::UserInterfaceIdiom idiom, float batteryLevel) {
        const bool pad = idiom == platform::UserInterfaceIdiom::Pad;
        const platform::Rect screen =
            pad ? platform::Rect{0, 0, 768, 1024} : platform::Rect{0, 0, 320, 480};
        // Screen, device, battery and clock are all in place before the controller is built, so
        // what it reads while loading is already the test's.
        platform::Screen::setMainScreenBounds(screen);
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(idiom);
        device.setMachineIdentifier(pad ? QStringLiteral("iPad2,1") : QStringLiteral("iPhone4,1"));
        auto fake = std::make_unique<FakeBatteryBackend>();
        fake->setLevel(batteryLevel);
        // Taken before the move, which leaves `fake` empty.
        battery = fake.get();
        device.setBatteryBackend(std::move(fake));

        clock = std::make_shared<platform::ManualClock>();
        platform::Animator::shared().setClock(clock);
        platform::Animator::shared().clearHistory();

        controller = std::make_unique<ViewController>(
            pad ? QStringLiteral("ViewController_iPad") : QStringLiteral("ViewController_iPhone"));
        window = std::make_unique<platform::Window>(screen);
        window->addSubview(controller->view());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(controller->batteryBar(), nullptr);
        ASSERT_NE(controller->percentageLabel(), nullptr);
        ASSERT_NE(controller->percentageSlider(), nullptr);
        ASSERT_NE(controller->estimatesPicker(), nullptr);
    }

    void TearDown() override {
        // The window goes first because it still shows the controller's view.
        window.reset();
        controller.reset();
        platform::Device::currentDevice().setBatteryMonitoringEnabled(false);
        platform::Device::currentDevice().setMachineIdentifier({});
        // The animator is shared, so a fresh clock keeps the next test from inheriting this one's
        // time.
        platform::Animator::shared().setClock(std::make_shared<platform::ManualClock>());
    }

    void finishAnimations() {
        // The clock moves first, so that the single tick sees the later time.
        clock->advance(10.0);
        platform::Animator::shared().tick();
    }

    platform::Rect barFrame() const { return controller->batteryBar()->frame(); }
    QString labelText() const { return controller->percentageLabel()->text(); }
    float sliderValue() const { return controller->percentageSlider()->value(); }
    QStringList pickerRows() const {
        QStringList rows;
        platform::PickerView* picker = controller->estimatesPicker();
        for (int r = 0; r < picker->numberOfRowsInComponent(0); ++r)
            rows << picker->titleForRow(r, 0);
        return rows;
    }

    FakeBatteryBackend* battery = nullptr;
    std::shared_ptr<platform::ManualClock> clock;
    std::unique_ptr<ViewController> controller;
    std::unique_ptr<platform::Window> window;
};

}  // namespace test_support
