#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QtTest/QTest>
#include <memory>

#include "platform/View.h"

using namespace platform;

namespace {

// A 2 x 2 pattern with four different pixels, so the phase of the tiling shows.
QPixmap checkerPattern() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return QPixmap::fromImage(image);
}

TEST(ViewBackground, PatternRepeatsFromTheViewsTopLeftAndPlainColoursFill) {
    View screen({0, 0, 40, 30});
    screen.setBackgroundColor(Color(QColor(Qt::black)));
    auto* patterned = new View({3, 5, 9, 7}, &screen);  // odd offsets: the phase would show
    patterned->setBackgroundColor(Color::colorWithPatternImage(checkerPattern()));
    auto* clear = new View({20, 20, 5, 5}, &screen);
    clear->setBackgroundColor(Color::clearColor());
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    const QImage drawn = screen.grab().toImage();
    const QImage tile = checkerPattern().toImage();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(drawn.pixel(3 + x, 5 + y), tile.pixel(x % 2, y % 2)) << x << "," << y;
        }
    }
    EXPECT_EQ(drawn.pixel(2, 5), qRgb(0, 0, 0));    // just outside the pattern
    EXPECT_EQ(drawn.pixel(22, 22), qRgb(0, 0, 0));  // a clear view shows what is behind
}

TEST(ViewAutoresizing, FlexiblePartsShareTheSuperviewsChange) {
    struct Case {
        unsigned mask;
        Rect after;  // of a (10, 20, 100, 50) child when 320 x 480 becomes 768 x 1024
    };
    const Case cases[] = {
        {AutoresizingNone, {10, 20, 100, 50}},
        {AutoresizingFlexibleLeftMargin, {458, 20, 100, 50}},
        {AutoresizingFlexibleRightMargin, {10, 20, 100, 50}},
        // Both margins (the banner's mask): the change splits as the margins stand, 10 : 210.
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin,
         {10 + 448.0f * 10 / 220, 20, 100, 50}},
        {AutoresizingFlexibleWidth, {10, 20, 548, 50}},
        {AutoresizingFlexibleTopMargin | AutoresizingFlexibleHeight,
         {10, 20 + 544.0f * 20 / 70, 100, 50 + 544.0f * 50 / 70}},
        {AutoresizingFlexibleBottomMargin, {10, 20, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        View parent({0, 0, 320, 480});
        auto* child = new View({10, 20, 100, 50}, &parent);
        child->setAutoresizingMask(c.mask);
        parent.setFrame({0, 0, 768, 1024});
        EXPECT_FLOAT_EQ(child->frame().x, c.after.x);
        EXPECT_FLOAT_EQ(child->frame().y, c.after.y);
        EXPECT_FLOAT_EQ(child->frame().width, c.after.width);
        EXPECT_FLOAT_EQ(child->frame().height, c.after.height);
        EXPECT_EQ(child->geometry(), c.after.toDrawnRect());
    }
}

TEST(ViewHierarchy, AddSubviewReparentsShowsAndKeepsHiddenViewsHidden) {
    View screen({0, 0, 100, 100});
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    View first({0, 0, 10, 10});
    auto* moved = new View({5, 5, 10, 10}, &first);
    auto* loose = new View({1.5f, 2.5f, 10, 10});
    auto* hidden = new View({0, 0, 10, 10});
    hidden->hide();

    screen.addSubview(moved);
    screen.addSubview(loose);
    screen.addSubview(hidden);
    EXPECT_EQ(moved->superview(), &screen);
    EXPECT_TRUE(first.subviews().empty());
    EXPECT_EQ(screen.subviews(), (std::vector<View*>{moved, loose, hidden}));
    EXPECT_TRUE(moved->isVisible());
    EXPECT_TRUE(loose->isVisible());
    EXPECT_EQ(loose->geometry(), QRect(2, 3, 10, 10));
    EXPECT_FALSE(hidden->isVisible());

    screen.addSubview(moved);  // again: brought to the front
    EXPECT_EQ(screen.subviews().back(), moved);
    EXPECT_EQ(screen.hitTest({6, 6}), moved);

    loose->removeFromSuperview();
    EXPECT_EQ(loose->superview(), nullptr);
    EXPECT_FALSE(loose->isVisible());
    delete loose;  // removal hands ownership back
}

TEST(ViewHierarchy, SyncFrameFromGeometryTakesTheWholeTree) {
    View root;
    auto* child = new View({}, &root);
    auto* grandchild = new View({}, child);
    root.setGeometry(0, 0, 320, 480);
    child->setGeometry(10, 20, 100, 50);
    grandchild->setGeometry(1, 2, 3, 4);
    root.syncFrameFromGeometry();
    EXPECT_EQ(root.frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(child->frame(), (Rect{10, 20, 100, 50}));
    EXPECT_EQ(grandchild->frame(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(grandchild->presentationFrame(), grandchild->frame());
    EXPECT_EQ(grandchild->convertPointToView({0, 0}, nullptr), (Point{11, 22}));
    EXPECT_EQ(grandchild->convertPointToView({0, 0}, child), (Point{1, 2}));
}

}  // namespace
