/*
 * Drives a PickerView in a shown window with simulated presses, drags, wheel notches and clicks,
 * then checks its selection, scroll offset, repaints and pixels. Rows serves as both data source
 * and delegate and logs the selections reported to it. Motion follows a ManualClock set on the
 * shared Animator: input starts an animation, and the wheel moves on when the clock is advanced
 * and the animator ticked. A test can therefore look at the wheel halfway, or call finishMotion
 * and look at where it settled. Changed rows reach the picker through reloadAllComponents. Drawing
 * is judged from grabbed images.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/Animator.h"
#include "platform/PickerView.h"
#include "support/WindowInput.h"

using namespace platform;
using namespace test_support;

namespace {

// One column of numbered rows; counts every question and every selection.
class Rows : public PickerViewDataSource, public PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(PickerView*) override { return components; }
    int pickerViewNumberOfRowsInComponent(PickerView*, int) override {
        return static_cast<int>(titles.size());
    }
    QString pickerViewTitleForRow(PickerView*, int row, int) override {
        ++titleQuestions;
        // at() throws for a row outside titles, so a picker asking past the end makes the test
        // fail.
        return titles.at(static_cast<std::size_t>(row));
    }
    void pickerViewDidSelectRow(PickerView*, int row, int component) override {
        selected.emplace_back(row, component);
    }

    void fill(int count) {
        titles.clear();
        for (int i = 0; i < count; ++i) titles.push_back(QStringLiteral("Row %1").arg(i));
    }

    int components = 1;
    std::vector<QString> titles;
    int titleQuestions = 0;
    std::vector<std::pair<int, int>> selected;
};

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Animator::shared().setClock(clock);
        rows.fill(10);
        root = std::make_unique<View>(Rect{0, 0, 320, 300});
        picker = new PickerView(Rect{0, 40, 320, 216});
        root->addSubview(picker);
        picker->setDataSource(&rows);
        picker->setDelegate(&rows);
        ASSERT_TRUE(showAndWait(root.get()));
    }

    void TearDown() override {
        // The picker was given a pointer to rows, so the view tree goes first, while rows is still
        // alive.
        root.reset();
        Animator::shared().setClock(std::make_shared<ManualClock>());
    }

    // Moves the animations' clock on and lets the wheel follow it.
    void advance(double seconds) {
        clock->advance(seconds);
        Animator::shared().tick();
    }
    void finishMotion() { advance(10.0); }

    // Drags the wheel from one height of the picker to another in four moves `secondsPerMove`
    // apart, then lets go; a slow drag rests a moment first, so that nothing is thrown.
    void drag(double fromY, double toY, double secondsPerMove) {
        press(picker, {160.0, fromY});
        for (int step = 1; step <= 4; ++step) {
            // Just the clock moves here, without a tick: the moves need distinct times so that the
            // drag has a speed. From 108 to 44 they land on 92, 76, 60 and 44.
            clock->advance(secondsPerMove);
            dragTo(picker, {160.0, fromY + (toY - fromY) * step / 4.0});
        }
        // 0.25 per move counts as slow and rests; 0.015 does not, and keeps its speed at the
        // release.
        if (secondsPerMove >= 0.1) clock->advance(0.2);
        release(picker, {160.0, toY});
    }
    void spin(double fromY, double toY) {
        drag(fromY, toY, 0.25);
        finishMotion();
    }
    // 108 is the middle of the 216 high picker, where the band lies. A positive count drags
    // upwards and brings later rows into the band.
    void spinRows(double rowsUp) { spin(108.0, 108.0 - rowsUp * PickerView::rowHeight); }
    // Negative notches go to later rows, positive ones to earlier rows. The motion is finished
    // each time, so successive calls start from a settled wheel.
    void notch(int notches) {
        turnWheel(picker, {160.0, 60.0}, notches);
        finishMotion();
    }
    // Where row `row` is drawn while `selected` is in the band.
    double drawnCentre(int row, int selected = 0) const {
        // The rows lie on a drum whose radius is half the picker's height: the distance along its
        // surface divided by the radius is the angle, and the sine of that gives the height seen
        // from the front. With a radius of 108 and rows of 32, row 1 is drawn at about 139.5 and
        // row 3 at about 191.8, closer together than in a flat list.
        const double radius = picker->frame().height / 2.0;
        return radius +
               radius * std::sin((row - selected) * double{PickerView::rowHeight} / radius);
    }

    std::shared_ptr<ManualClock> clock;
    Rows rows;
    std::unique_ptr<View> root;
    PickerView* picker = nullptr;
};

TEST_F(PickerTest, RowsAndTitlesComeFromTheDataSourceAndDelegate) {
    picker->reloadAllComponents();
    ASSERT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);
    EXPECT_EQ(picker->titleForRow(3, 0), QStringLiteral("Row 3"));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);

    rows.fill(4);
    rows.titles[1] = QStringLiteral("Talk: 7 hours");
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);  // as last loaded, until asked again
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 4);
    EXPECT_EQ(picker->titleForRow(1, 0), QStringLiteral("Talk: 7 hours"));
    // Valid rows are now 0 to 3, in a single column; a row or column outside these gives an empty
    // title.
    EXPECT_EQ(picker->titleForRow(4, 0), QString());
    EXPECT_EQ(picker->titleForRow(0, 3), QString());
}

TEST_F(PickerTest, ADragSettlesOnTheNearestRowAndReportsIt) {
    spinRows(2.6);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    ASSERT_EQ(rows.selected.size(), 1u);
    EXPECT_EQ(rows.selected[0], std::make_pair(3, 0));

    spinRows(-0.3);  // settles back on the same row: no report
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(rows.selected.size(), 1u);

    // Each spin covers 205, about 6.4 rows of 32. From row 3 the first already passes the end and
    // stops at 9; the other two change nothing and report nothing. On the way back, 9 - 6.4
    // settles on 3 and is reported, and the next spin stops at 0.
    for (int i = 0; i < 3; ++i) spin(210.0, 5.0);  // far past the end: the last row
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    for (int i = 0; i < 2; ++i) spin(5.0, 210.0);  // and back past the first row
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    const std::vector<std::pair<int, int>> expected{{3, 0}, {9, 0}, {3, 0}, {0, 0}};
    EXPECT_EQ(rows.selected, expected);
}

TEST_F(PickerTest, TheMouseWheelStepsOneRow) {
    notch(-1);
    notch(-1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    notch(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    notch(5);  // stops at the first row
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(rows.selected, expected);
}

TEST_F(PickerTest, SelectRowIsNotReportedAndShrinkingRowsClampsTheSelection) {
    picker->selectRow(7, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 7);
    // Rows end at 9, so 99 is clamped. Although animated, the new selection is readable at once,
    // unlike that of a click, which shows when the wheel has landed.
    picker->selectRow(99, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    EXPECT_TRUE(rows.selected.empty());

    rows.fill(3);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    notch(1);  // the wheel starts from the clamped row
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST_F(PickerTest, ZeroRowsDrawJustTheBandAndIgnoreInput) {
    rows.fill(0);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 0);
    // -1 stands for no selection, since 0 would be a valid row.
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    spinRows(2.0);
    turnWheel(picker, {160.0, 60.0}, -1);
    picker->selectRow(2, 0, false);
    EXPECT_TRUE(rows.selected.empty());

    // Nothing dark is drawn: no text, only the band's light lines.
    const QImage image = picker->grab().toImage();
    // Starts at white and sinks to the darkest grey found; dark text would bring it below the
    // limit of 100.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_GT(darkest, 100);

    rows.components = 0;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 0);
    picker->grab();
}

TEST_F(PickerTest, RowsAwayFromTheBandAreDrawnSmallerAndFainter) {
    picker->reloadAllComponents();
    const QImage withRows = picker->grab().toImage();
    rows.fill(0);
    picker->reloadAllComponents();
    const QImage bare = picker->grab().toImage();

    // The text's ink around a row's drawn centre: what the rows add to the bare wheel.
    const auto inkAround = [&](double centreY) {
        double ink = 0.0;
        // 24 lines are fewer than a row's 32 and keep the strips around rows 0, 1 and 3 apart:
        // they cover 96 to 119, 127 to 150 and 179 to 202.
        for (int y = static_cast<int>(centreY) - 12; y < static_cast<int>(centreY) + 12; ++y)
            for (int x = 0; x < withRows.width(); ++x)
                if (y >= 0 && y < withRows.height())
                    ink += std::abs(qGray(bare.pixel(x, y)) - qGray(withRows.pixel(x, y)));
        return ink;
    };
    const double centre = inkAround(drawnCentre(0));
    const double next = inkAround(drawnCentre(1));
    const double far = inkAround(drawnCentre(3));
    EXPECT_GT(centre, next);
    EXPECT_GT(next, far);
    EXPECT_GT(far, 0.0);
}

TEST_F(PickerTest, ReloadOnlyAsksOncePerTitle) {
    picker->reloadAllComponents();
    // The count is cleared after a first load, so the ten questions belong to the second reload
    // alone, one for each row.
    rows.titleQuestions = 0;
    picker->reloadAllComponents();
    EXPECT_EQ(rows.titleQuestions, 10);
    picker->grab();  // drawing asks nothing more
    EXPECT_EQ(rows.titleQuestions, 10);
}

TEST_F(PickerTest, AFlickCoastsFurtherThanASlowDragOfTheSameDistanceAndSlowsDown) {
    rows.fill(40);
    picker->reloadAllComponents();
    drag(108.0, 44.0, 0.25);  // two rows up, slowly
    finishMotion();
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);

    picker->selectRow(0, 0, false);
    rows.selected.clear();
    // 16 units in 0.015 seconds is over 1000 a second, against 64 a second for the slow drag,
    // which moreover rests before letting go.
    drag(108.0, 44.0, 0.015);            // the same two rows, flicked
    EXPECT_TRUE(rows.selected.empty());  // still coasting: nothing settled yet
    std::vector<float> offsets{picker->scrollOffset(0)};
    for (int i = 0; i < 4; ++i) {
        advance(0.1);
        offsets.push_back(picker->scrollOffset(0));
    }
    EXPECT_GT(offsets[1] - offsets[0], offsets[2] - offsets[1]);  // it slows down
    EXPECT_GT(offsets[2] - offsets[1], offsets[3] - offsets[2]);
    EXPECT_GT(offsets[3], offsets[0]);
    finishMotion();
    const int landed = picker->selectedRowInComponent(0);
    EXPECT_GT(landed, 5);  // well past the two rows dragged
    EXPECT_FLOAT_EQ(picker->scrollOffset(0), float(landed) * PickerView::rowHeight);  // on a row
    ASSERT_EQ(rows.selected.size(), 1u);  // reported once, when it settled
    EXPECT_EQ(rows.selected[0], std::make_pair(landed, 0));
}

TEST_F(PickerTest, APressCatchesACoastingWheelWhereItIs) {
    rows.fill(40);
    picker->reloadAllComponents();
    drag(108.0, 44.0, 0.015);
    advance(0.1);
    const float caught = picker->scrollOffset(0);
    // 60 is well above the band, where a plain click would turn the wheel to another row; the
    // press here must just stop it.
    press(picker, {160.0, 60.0});
    advance(0.5);
    EXPECT_FLOAT_EQ(picker->scrollOffset(0), caught);  // held still
    release(picker, {160.0, 60.0});  // no click: it only settles where it was caught
    finishMotion();
    // The flick has left row 0 well behind, so the nearest row is a changed selection and gets one
    // report.
    const int nearest = static_cast<int>(std::lround(caught / PickerView::rowHeight));
    EXPECT_EQ(picker->selectedRowInComponent(0), nearest);
    const std::vector<std::pair<int, int>> expected{{nearest, 0}};
    EXPECT_EQ(rows.selected, expected);
}

TEST_F(PickerTest, AReleaseBetweenRowsSettlesAnimatedOnTheNearest) {
    drag(108.0, 108.0 - 2.6 * PickerView::rowHeight, 0.25);
    const float released = picker->scrollOffset(0);
    EXPECT_NEAR(released, 2.6f * PickerView::rowHeight, 0.5f);
    EXPECT_TRUE(rows.selected.empty());
    advance(0.05);
    const float midway = picker->scrollOffset(0);
    EXPECT_GT(midway, released);
    EXPECT_LT(midway, 3.0f * PickerView::rowHeight);
    EXPECT_TRUE(rows.selected.empty());
    finishMotion();
    EXPECT_FLOAT_EQ(picker->scrollOffset(0), 3.0f * PickerView::rowHeight);
    const std::vector<std::pair<int, int>> expected{{3, 0}};
    EXPECT_EQ(rows.selected, expected);
}

TEST_F(PickerTest, WheelNotchesTurnAnimatedAndReportWhereTheyLand) {
    turnWheel(picker, {160.0, 60.0}, -1);
    advance(0.05);
    EXPECT_GT(picker->scrollOffset(0), 0.0f);
    EXPECT_LT(picker->scrollOffset(0), PickerView::rowHeight);
    turnWheel(picker, {160.0, 60.0}, -1);  // a second notch before the first has landed
    EXPECT_TRUE(rows.selected.empty());
    finishMotion();
    // The second notch adds to the target of the first: the wheel lands on 2, and row 1 is passed
    // without a report.
    const std::vector<std::pair<int, int>> expected{{2, 0}};
    EXPECT_EQ(rows.selected, expected);
    EXPECT_FLOAT_EQ(picker->scrollOffset(0), 2.0f * PickerView::rowHeight);
}

TEST_F(PickerTest, AClickOnAVisibleRowTurnsItIntoTheBand) {
    const struct {
        int row;       // the row clicked
        int selected;  // the row in the band
    } cases[] = {{2, 0}, {1, 2}, {0, 1}, {3, 0}};
    std::vector<std::pair<int, int>> expected;
    // The cases form a chain, each starting on the row the previous one turned to: 0, 2, 1, 0, 3.
    // Their order matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(picker->selectedRowInComponent(0), c.selected);
        click(picker, {160.0, drawnCentre(c.row, c.selected)});
        EXPECT_EQ(picker->selectedRowInComponent(0), c.selected);  // turning, not there yet
        finishMotion();
        EXPECT_EQ(picker->selectedRowInComponent(0), c.row);
        expected.emplace_back(c.row, 0);
        EXPECT_EQ(rows.selected, expected);
    }
    click(picker, {160.0, 108.0});  // the band's own row: nothing to do
    finishMotion();
    // By the drum's arc this height belongs to the fifth row below the band, row 8, which does
    // exist; the click has to be ignored all the same.
    click(picker, {160.0, 215.0});  // where a row has faded out at the edge
    finishMotion();
    EXPECT_EQ(rows.selected, expected);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
}

TEST_F(PickerTest, RowsFadeOutBeforeTheEdgesInsteadOfBeingCut) {
    rows.fill(0);
    picker->reloadAllComponents();
    const QImage bare = picker->grab().toImage();
    rows.fill(10);
    picker->reloadAllComponents();
    // The outermost lines of the wheel hold no ink of any row, wherever the wheel rests or is
    // held between rows.
    const auto edgesAreBare = [&] {
        const QImage image = picker->grab().toImage();
        for (int y : {0, 1, 2, image.height() - 3, image.height() - 2, image.height() - 1})
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != bare.pixel(x, y)) return false;
        return true;
    };
    for (int selected = 0; selected < 10; ++selected) {
        SCOPED_TRACE(selected);
        picker->selectRow(selected, 0, false);
        EXPECT_TRUE(edgesAreBare());
        for (double part : {0.25, 0.5, 0.75}) {
            press(picker, {160.0, 108.0});
            dragTo(picker, {160.0, 108.0 - 8.0});  // past the click distance
            // Positions count from the press at 108, so this holds the wheel a quarter, half or
            // three quarters of a row further on; from row 9 that is past the end.
            dragTo(picker, {160.0, 108.0 - part * PickerView::rowHeight});
            EXPECT_TRUE(edgesAreBare());
            release(picker, {160.0, 108.0});
            // Without this the next press would catch a wheel that is still settling.
            finishMotion();
        }
    }
}

TEST_F(PickerTest, ALongTitleIsElidedInsideItsColumn) {
    rows.titles[0] = QStringLiteral("A title far too long for the wheel, ").repeated(4);
    picker->reloadAllComponents();
    const QImage image = picker->grab().toImage();
    const int centre = image.height() / 2;
    int inkInside = 0;
    for (int y = centre - 10; y <= centre + 10; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 100;
            // The band row's text must leave six columns free on both sides. 100 is the same grey
            // limit as for the empty wheel, whose band lines are lighter, so dark means text.
            if (x < 6 || x >= image.width() - 6) {
                EXPECT_FALSE(dark) << x << "," << y;
            } else if (dark) {
                ++inkInside;
            }
        }
    }
    // Rules out passing because nothing was drawn.
    EXPECT_GT(inkInside, 0);
}

// Records the region of every repaint of a widget.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // Returning false lets the event go on to the widget, which still paints itself.
        return false;
    }
};

TEST_F(PickerTest, AReloadRepaintsOnlyTheRowsWhoseTitleChanged) {
    picker->reloadAllComponents();
    // Pending repaints from the first reload are worked off before recording starts, or they would
    // be counted.
    QCoreApplication::processEvents();
    PaintRecorder recorder(picker);
    picker->reloadAllComponents();  // the same titles
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.paints, 0);

    rows.titles[1] = QStringLiteral("Talk: 7 hours");
    picker->reloadAllComponents();
    QCoreApplication::processEvents();
    EXPECT_GE(recorder.paints, 1);
    const QRect painted = recorder.painted.boundingRect();
    // Row 1 is centred at about 139.5, so the repaint has to stay within about 123.5 to 155.5,
    // give or take 3.
    const double rowTop = drawnCentre(1) - PickerView::rowHeight / 2.0;
    const double rowBottom = drawnCentre(1) + PickerView::rowHeight / 2.0;
    EXPECT_GE(painted.top(), rowTop - 3.0);
    EXPECT_LE(painted.bottom(), rowBottom + 3.0);
    // And what it drew is what a full repaint draws.
    const QImage partly = picker->grab().toImage();
    picker->update();
    EXPECT_EQ(picker->grab().toImage(), partly);
}

}  // namespace
