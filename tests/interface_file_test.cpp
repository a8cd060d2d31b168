/*
 * Loads interface files from the test data and checks the views, outlets, actions and log lines
 * that result, then how a view controller creates, links and frees its view. Asking a controller
 * for its view triggers the load, which binds names from the file to the owner's members and ends
 * in viewDidLoad. Simulated mouse input then travels from the views to the owner's handlers. The
 * bundle path is shared by the process, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/InterfaceFile.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/PickerView.h"
#include "platform/Slider.h"
#include "platform/ViewController.h"
#include "support/LogCapture.h"
#include "support/WindowInput.h"

using namespace platform;
using namespace test_support;

namespace {

// The main bundle points at the test data, and the log is captured, for each test.
class InterfaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before it is replaced, since tests that load the program's own images rely on the
        // original path.
        savedBundle = Bundle::mainBundle().resourcePath();
        Bundle::mainBundle().setResourcePath(QStringLiteral(TEST_SOURCE_DIR "/data"));
    }
    void TearDown() override { Bundle::mainBundle().setResourcePath(savedBundle); }
    QString savedBundle;
    LogCapture log;
};

// Owner of Controls.ui: binds its outlets and actions, serves the picker, records touches.
class ControlsController : public ViewController,
                           public PickerViewDataSource,
                           public PickerViewDelegate {
public:
    explicit ControlsController(const QString& nib = QStringLiteral("Controls"))
        : ViewController(nib) {}

    // Each call binds a name in the file to a pointer member. The member's type counts too: a view
    // of another class leaves the pointer null.
    void connectOutlets(InterfaceWiring& wiring) override {
        wiring.outlet(QStringLiteral("batterLabel"), label);
        wiring.outlet(QStringLiteral("slider"), slider);
        wiring.outlet(QStringLiteral("boostButton"), boostButton);
        wiring.outlet(QStringLiteral("strayButton"), strayButton);
        wiring.outlet(QStringLiteral("picker"), picker);
        wiring.outlet(QStringLiteral("batteryImage"), image);
        // Outlets that cannot be bound come back null, whatever they held.
        labelAsSlider = slider;
        wiring.outlet(QStringLiteral("batterLabel"), labelAsSlider);  // a label, not a slider
        // Filled with a valid pointer first, so that null afterwards proves the failed lookup
        // cleared it.
        missing = label;
        wiring.outlet(QStringLiteral("tipsButton"), missing);  // not in the file
    }
    void connectActions(InterfaceWiring& wiring) override {
        wiring.action(QStringLiteral("boost:"),
                      [this](Control* sender) { boosts.push_back(sender); });
        wiring.action(QStringLiteral("reset:"), [this](Control*) { ++resets; });
        // The lambda reads the slider member when the action fires, not when it is wired, so it
        // sees the value of that moment.
        wiring.action(QStringLiteral("sliderChanged:"),
                      [this](Control*) { sliderValues.push_back(slider->value()); });
    }
    void viewDidLoad() override { ++viewDidLoadCalls; }

    int numberOfComponentsInPickerView(PickerView*) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView*, int) override {
        // The row count and the titles come from the same vector, so each row the picker asks for
        // has an entry; at() would throw for any other.
        return static_cast<int>(lines.size());
    }
    QString pickerViewTitleForRow(PickerView*, int row, int) override {
        return lines.at(static_cast<std::size_t>(row));
    }
    void pickerViewDidSelectRow(PickerView*, int, int) override {}

    // Touches that nothing on the way handled.
    void touchesMoved(const TouchSet& set, const Event*) override { recordTouch(set); }
    // Moves and ends are recorded, beginnings are not: a plain click leaves one entry.
    void touchesEnded(const TouchSet& set, const Event*) override { recordTouch(set); }

    Label* label = nullptr;
    Slider* slider = nullptr;
    Button* boostButton = nullptr;
    Button* strayButton = nullptr;
    PickerView* picker = nullptr;
    ImageView* image = nullptr;
    Slider* labelAsSlider = nullptr;
    Label* missing = nullptr;

    std::vector<Control*> boosts;
    int resets = 0;
    std::vector<float> sliderValues;
    int viewDidLoadCalls = 0;
    std::vector<QString> lines{QStringLiteral("iPhone 4S"), QStringLiteral("Talk: 7 hours")};
    struct Seen {
        View* view;
        Point location;
    };
    std::vector<Seen> touches;

private:
    // Stores the position relative to the view that owns the touch, so it may lie outside that
    // view's bounds.
    void recordTouch(const TouchSet& set) {
        Touch* touch = set.anyObject();
        touches.push_back({touch->view(), touch->locationInView(touch->view())});
    }
};

TEST_F(InterfaceFileTest, OutletsFramesAndPropertiesComeFromTheFile) {
    ControlsController owner;
    // The first request for the view loads the file; until then all the outlets are null.
    View* root = owner.view();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->frame(), (Rect{0, 0, 320, 480}));

    ASSERT_NE(owner.label, nullptr);
    ASSERT_NE(owner.slider, nullptr);
    ASSERT_NE(owner.boostButton, nullptr);
    ASSERT_NE(owner.picker, nullptr);
    ASSERT_NE(owner.image, nullptr);
    EXPECT_EQ(owner.labelAsSlider, nullptr);
    EXPECT_EQ(owner.missing, nullptr);
    // The outlet without a match is reported by name in the log, and loading goes on.
    EXPECT_TRUE(log.contains(QStringLiteral("tipsButton")));

    EXPECT_EQ(owner.label->frame(), (Rect{40, 60, 200, 40}));
    EXPECT_EQ(owner.label->superview(), root);
    EXPECT_EQ(owner.label->text(), QStringLiteral("42%"));
    EXPECT_EQ(owner.label->textAlignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_TRUE(owner.label->userInteractionEnabled());
    // The caption has no outlet, so it is looked up by object name; a wrong type would give null
    // and stop the test at the ASSERT.
    auto* caption = qobject_cast<Label*>(root->findChild<View*>(QStringLiteral("caption")));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->userInteractionEnabled());

    EXPECT_EQ(owner.slider->frame(), (Rect{20, 150, 280, 30}));
    EXPECT_EQ(owner.slider->minimumValue(), 0.0f);
    EXPECT_EQ(owner.slider->maximumValue(), 100.0f);
    EXPECT_EQ(owner.slider->value(), 42.5f);
    EXPECT_FALSE(owner.slider->isContinuous());

    EXPECT_EQ(owner.boostButton->title(), QStringLiteral("Boost"));
    EXPECT_FALSE(owner.image->image().isNull());
    EXPECT_EQ(owner.image->frame(), (Rect{180, 250, 40, 40}));

    // The controller has several base classes, so the casts pick the interface base whose address
    // the picker holds.
    EXPECT_EQ(owner.picker->dataSource(), static_cast<PickerViewDataSource*>(&owner));
    EXPECT_EQ(owner.picker->delegate(), static_cast<PickerViewDelegate*>(&owner));
    // The picker asks its data source again here; the two rows are the two entries of the owner's
    // lines.
    owner.picker->reloadAllComponents();
    EXPECT_EQ(owner.picker->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(owner.picker->titleForRow(1, 0), QStringLiteral("Talk: 7 hours"));
    EXPECT_EQ(owner.viewDidLoadCalls, 1);
}

TEST_F(InterfaceFileTest, ActionsFromTheFileReachTheOwnerOnRealInput) {
    ControlsController owner;
    View* root = owner.view();
    ASSERT_TRUE(showAndWait(root));

    // Points are relative to the view that is passed in, not to the window.
    click(owner.boostButton, {60, 20});
    ASSERT_EQ(owner.boosts.size(), 1u);
    EXPECT_EQ(owner.boosts[0], owner.boostButton);
    EXPECT_EQ(owner.resets, 0);

    // An action the owner lacks was logged at load and does nothing.
    EXPECT_TRUE(log.contains(QStringLiteral("nowhere:")));
    click(owner.strayButton, {60, 20});
    EXPECT_EQ(owner.boosts.size(), 1u);

    // The slider in the file is not continuous: one report, on release.
    Slider* slider = owner.slider;
    // The slider itself gives the x for a value, so the test does not depend on the thumb's width.
    // The half unit allowed below covers rounding to pixels.
    press(slider, {slider->thumbCentreForValue(10.0f), 15.0});
    dragTo(slider, {slider->thumbCentreForValue(30.0f), 15.0});
    EXPECT_TRUE(owner.sliderValues.empty());
    release(slider, {slider->thumbCentreForValue(75.0f), 15.0});
    ASSERT_EQ(owner.sliderValues.size(), 1u);
    EXPECT_NEAR(owner.sliderValues[0], 75.0f, 0.5f);
}

TEST_F(InterfaceFileTest, TouchesOnATouchableLabelTravelToTheController) {
    ControlsController owner;
    View* root = owner.view();
    ASSERT_TRUE(showAndWait(root));

    press(owner.label, {20, 20});
    dragTo(owner.label, {106, 20});
    // The label is 200 wide, so x = 260 lies 60 beyond its right edge. The view where the press
    // began keeps the touch until release.
    dragTo(owner.label, {260, 5});  // beyond the label: still its touch
    release(owner.label, {260, 5});
    ASSERT_EQ(owner.touches.size(), 3u);  // moved, moved, ended
    for (const auto& seen : owner.touches) EXPECT_EQ(seen.view, owner.label);
    EXPECT_FLOAT_EQ(owner.touches[0].location.x, 106.0f);
    EXPECT_FLOAT_EQ(owner.touches[1].location.x, 260.0f);
    EXPECT_FLOAT_EQ(owner.touches[2].location.x, 260.0f);

    // A touch that begins on the untouchable caption is the root's, not the caption's.
    owner.touches.clear();
    auto* caption = root->findChild<View*>(QStringLiteral("caption"));
    // The caption takes no touches, so the press falls through to the root behind it. Press and
    // release without a move give one record, the end.
    click(caption, {10, 10});
    ASSERT_EQ(owner.touches.size(), 1u);
    EXPECT_EQ(owner.touches[0].view, root);
}

TEST_F(InterfaceFileTest, BadFilesGiveNullAndALogLine) {
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"NoSuchFile", "NoSuchFile"}, {"Malformed", "Malformed"},       {"Empty", "Empty"},
        {"NotAView", "NotAView"},     {"../data/Controls", "Controls"},  // nothing outside the
                                                                         // bundle by name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a line logged for the previous case could satisfy the check.
        log.clear();
        ControlsController owner(QString::fromLatin1(c.name));
        // Loaded directly first to see the null result; owner.view() further down then makes the
        // controller try by itself. viewDidLoad runs once in all, so the direct load does not call
        // it.
        EXPECT_EQ(loadInterfaceFile(QString::fromLatin1(c.name), &owner), nullptr);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)));
        EXPECT_EQ(owner.label, nullptr);

        // A controller with such a file gets an empty view and goes on.
        View* view = owner.view();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->subviews().empty());
        EXPECT_EQ(owner.viewDidLoadCalls, 1);
    }
}

TEST_F(InterfaceFileTest, LoadingWithoutAnOwnerStillBuildsTheViews) {
    // Without an owner nobody else holds the root view, so the caller has to delete it.
    std::unique_ptr<View> root(loadInterfaceFile(QStringLiteral("Controls"), nullptr));
    ASSERT_NE(root, nullptr);
    auto* picker = qobject_cast<PickerView*>(root->findChild<View*>(QStringLiteral("picker")));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dataSource(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("boost:")));  // no owner, no handler
}

class CountingController : public ViewController {
public:
    using ViewController::ViewController;
    void viewDidLoad() override {
        ++loads;
        // Calls view() from within the load. If the view were not stored before viewDidLoad, this
        // would load again and recurse.
        seenView = view();  // the view is in place, and asking again loads nothing
    }
    int loads = 0;
    View* seenView = nullptr;
};

TEST(ViewControllerTest, LoadsItsViewLazilyOnceAndJoinsTheResponderChain) {
    CountingController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    EXPECT_EQ(controller.loads, 0);
    View* view = controller.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.loads, 1);
    EXPECT_EQ(controller.seenView, view);
    // The view leads to its controller in the responder chain, and the controller leads on to the
    // view's parent. Before addSubview there is no parent, so the chain ends at the controller.
    EXPECT_EQ(view->viewController(), &controller);
    EXPECT_EQ(view->nextResponder(), &controller);
    EXPECT_EQ(controller.nextResponder(), nullptr);

    View parent(Rect{0, 0, 100, 100});
    parent.addSubview(view);
    EXPECT_EQ(controller.nextResponder(), &parent);

    controller.setTitle(QStringLiteral("Tips"));
    EXPECT_EQ(controller.navigationItem().title, QStringLiteral("Tips"));
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(InterfaceOrientationPortrait));
    for (int other : {0, 2, 3, 4, 5})
        EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(other)) << other;
}

TEST(ViewControllerTest, FreesItsViewOnlyWhenNoParentHoldsIt) {
    // A QPointer turns null when its object is deleted, so it can be asked after the controllers
    // are gone.
    QPointer<View> freeView;
    // Declared outside the inner block so that it outlives both controllers and still holds the
    // second view.
    View parent;
    QPointer<View> heldView;
    {
        ViewController loose;
        freeView = loose.view();
        ViewController held;
        heldView = held.view();
        // Having a parent decides who frees the view: this one now belongs to the parent, while
        // the loose one goes with its controller.
        parent.addSubview(heldView);
    }
    EXPECT_TRUE(freeView.isNull());
    ASSERT_FALSE(heldView.isNull());
    EXPECT_EQ(heldView->viewController(), nullptr);  // no dangling controller in its chain
}

}  // namespace
