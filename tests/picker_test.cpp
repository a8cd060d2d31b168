#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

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
        rows.fill(10);
        root = std::make_unique<View>(Rect{0, 0, 320, 300});
        picker = new PickerView(Rect{0, 40, 320, 216});
        root->addSubview(picker);
        picker->setDataSource(&rows);
        picker->setDelegate(&rows);
        ASSERT_TRUE(showAndWait(root.get()));
    }

    // Drags the wheel from one height of the picker to another, in steps, then lets go.
    void spin(double fromY, double toY) {
        press(picker, {160.0, fromY});
        for (int step = 1; step <= 4; ++step)
            dragTo(picker, {160.0, fromY + (toY - fromY) * step / 4.0});
        release(picker, {160.0, toY});
    }
    void spinRows(double rowsUp) { spin(108.0, 108.0 - rowsUp * PickerView::rowHeight); }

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

    for (int i = 0; i < 3; ++i) spin(210.0, 5.0);  // far past the end: the last row
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    for (int i = 0; i < 2; ++i) spin(5.0, 210.0);  // and back past the first row
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    const std::vector<std::pair<int, int>> expected{{3, 0}, {9, 0}, {3, 0}, {0, 0}};
    EXPECT_EQ(rows.selected, expected);
}

TEST_F(PickerTest, TheMouseWheelStepsOneRow) {
    const QPointF over(160.0, 60.0);
    turnWheel(picker, over, -1);
    turnWheel(picker, over, -1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    turnWheel(picker, over, 1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    turnWheel(picker, over, 5);  // stops at the first row
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(rows.selected, expected);
}

TEST_F(PickerTest, SelectRowIsNotReportedAndShrinkingRowsClampsTheSelection) {
    picker->selectRow(7, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 7);
    picker->selectRow(99, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    EXPECT_TRUE(rows.selected.empty());

    rows.fill(3);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    turnWheel(picker, {160.0, 60.0}, 1);  // the wheel starts from the clamped row
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST_F(PickerTest, ZeroRowsDrawJustTheBandAndIgnoreInput) {
    rows.fill(0);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    spinRows(2.0);
    turnWheel(picker, {160.0, 60.0}, -1);
    picker->selectRow(2, 0, false);
    EXPECT_TRUE(rows.selected.empty());

    // Nothing dark is drawn: no text, only the band's light lines.
    const QImage image = picker->grab().toImage();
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
        for (int y = static_cast<int>(centreY) - 12; y < static_cast<int>(centreY) + 12; ++y)
            for (int x = 0; x < withRows.width(); ++x)
                if (y >= 0 && y < withRows.height())
                    ink += std::abs(qGray(bare.pixel(x, y)) - qGray(withRows.pixel(x, y)));
        return ink;
    };
    const double radius = picker->frame().height / 2.0;
    const auto drawnCentre = [&](int row) {
        return radius + radius * std::sin(row * double{PickerView::rowHeight} / radius);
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
    rows.titleQuestions = 0;
    picker->reloadAllComponents();
    EXPECT_EQ(rows.titleQuestions, 10);
    picker->grab();  // drawing asks nothing more
    EXPECT_EQ(rows.titleQuestions, 10);
}

}  // namespace
