/*
 * Checks how View and ImageView draw, repaint, resize and nest, judged by grabbed pixels, the
 * regions of paint events, and the frames and widget geometries that result. The drawing tests
 * show a top-level View, wait until it is exposed, and compare single pixels of a grab with the
 * pattern tile. The repaint test adds an event filter that collects what each widget is asked to
 * paint. Child views belong to their parent once they have one, so tests create them with new and
 * delete only a view that was taken out again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QtTest/QTest>
#include <memory>
#include <string>

#include "platform/ImageView.h"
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
            // The tile is indexed from the view's own corner. Its first pixel, at (3, 5) on the
            // screen, must be tile pixel (0, 0), red; counted from the screen's corner it would be
            // (1, 1), white.
            EXPECT_EQ(drawn.pixel(3 + x, 5 + y), tile.pixel(x % 2, y % 2)) << x << "," << y;
        }
    }
    EXPECT_EQ(drawn.pixel(2, 5), qRgb(0, 0, 0));    // just outside the pattern
    EXPECT_EQ(drawn.pixel(22, 22), qRgb(0, 0, 0));  // a clear view shows what is behind
}

TEST(ViewBackground, TallPatternsTileWithoutSeams) {
    // Tall areas are filled in bands; the tiles must run on across the band edges.
    View screen({0, 0, 20, 200});
    auto* patterned = new View({1, 1, 9, 190}, &screen);
    patterned->setBackgroundColor(Color::colorWithPatternImage(checkerPattern()));
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    const QImage drawn = screen.grab().toImage();
    const QImage tile = checkerPattern().toImage();
    for (int y = 0; y < 190; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Stops at the first wrong pixel, as one shifted band could otherwise print up to 1710
            // failures.
            ASSERT_EQ(drawn.pixel(1 + x, 1 + y), tile.pixel(x % 2, y % 2)) << x << "," << y;
        }
    }
}

// Makes regions readable in failure messages: QRegion(20, 0, 50, 40) becomes "(20,0 50x40)".
std::string describe(const QRegion& region) {
    std::string text;
    for (const QRect& r : region) {
        text += "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
    }
    return text.empty() ? "empty" : text;
}

// Collects the areas that views are asked to paint.
class PaintRecorder : public QObject {
public:
    // Installed on the listed widgets alone, which is why eventFilter() may cast the watched
    // object to QWidget.
    explicit PaintRecorder(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) widget->installEventFilter(this);
    }
    // Areas are in the widget's own coordinates. A widget that was not painted gives an empty
    // region.
    QRegion paintedIn(QWidget* widget) const { return painted_.value(widget); }
    void clear() { painted_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
        // Passes the event on, so the widgets still paint as usual while they are recorded.
        return false;
    }

private:
    QHash<QWidget*, QRegion> painted_;
};

TEST(ViewRepaint, AResizedBarPaintsOnlyTheStripItGainsOrLoses) {
    // A bar like the battery's: an opaque pattern, no image, growing and shrinking from the left.
    View screen({0, 0, 100, 60});
    screen.setBackgroundColor(Color(QColor(Qt::black)));
    auto* bar = new ImageView({10, 10, 20, 40}, &screen);
    bar->setBackgroundColor(Color::colorWithPatternImage(checkerPattern()));
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Created after the window is exposed, so the first full paint is normally not part of the
    // record.
    PaintRecorder recorder({&screen, bar});

    // The width grows from 20 to 70, so the strip gained is 50 wide and starts at x = 20 in the
    // bar's own coordinates.
    bar->setFrame({10, 10, 70, 40});
    // Repaints are queued by the resize and carried out here. Without this the record would still
    // be empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.paintedIn(bar), QRegion(20, 0, 50, 40)) << describe(recorder.paintedIn(bar));
    // Nothing beneath an opaque bar is painted first.
    EXPECT_FALSE(recorder.paintedIn(&screen).intersects(QRect(10, 10, 70, 40)))
        << describe(recorder.paintedIn(&screen));

    recorder.clear();
    // The width goes from 70 to 30. The bar's remaining pixels are still right, so only the screen
    // paints, from x = 10 + 30 = 40 to 10 + 70 = 80.
    bar->setFrame({10, 10, 30, 40});
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.paintedIn(bar).isEmpty()) << describe(recorder.paintedIn(bar));
    EXPECT_EQ(recorder.paintedIn(&screen), QRegion(40, 10, 40, 40))
        << describe(recorder.paintedIn(&screen));

    const QImage drawn = screen.grab().toImage();
    // Screen pixel (39, 49) is (29, 39) within the bar, its last pixel. Both are odd, so it shows
    // tile pixel (1, 1), and the next column is already background.
    EXPECT_EQ(drawn.pixel(39, 49), checkerPattern().toImage().pixel(1, 1));
    EXPECT_EQ(drawn.pixel(40, 49), qRgb(0, 0, 0));
}

TEST(ViewAutoresizing, FlexiblePartsShareTheSuperviewsChange) {
    struct Case {
        unsigned mask;
        Rect after;  // of a (10, 20, 100, 50) child when 320 x 480 becomes 768 x 1024
    };
    // The parent grows by 448 across and 544 down. A flexible left margin takes all of the 448: 10
    // + 448 = 458. When top margin and height both flex, they share the 544 as 20 : 50, giving
    // about 175.4 and 438.6. Where neither the left or top margin nor the size may flex, the frame
    // stays as it was.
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
        // The child is adjusted by this change of the parent's frame, so its mask has to be set
        // before.
        parent.setFrame({0, 0, 768, 1024});
        EXPECT_FLOAT_EQ(child->frame().x, c.after.x);
        EXPECT_FLOAT_EQ(child->frame().y, c.after.y);
        EXPECT_FLOAT_EQ(child->frame().width, c.after.width);
        EXPECT_FLOAT_EQ(child->frame().height, c.after.height);
        // The frame keeps its fractions while the widget sits on whole pixels, so both are
        // checked.
        EXPECT_EQ(child->geometry(), c.after.toDrawnRect());
    }
}

TEST(ViewHierarchy, AddSubviewReparentsShowsAndKeepsHiddenViewsHidden) {
    View screen({0, 0, 100, 100});
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    View first({0, 0, 10, 10});
    auto* moved = new View({5, 5, 10, 10}, &first);
    // Has no parent yet, so it belongs to the test until addSubview() takes it over.
    auto* loose = new View({1.5f, 2.5f, 10, 10});
    auto* hidden = new View({0, 0, 10, 10});
    // An explicit hide() must outlast the adding, whereas a view that was merely never shown
    // becomes visible.
    hidden->hide();

    screen.addSubview(moved);
    screen.addSubview(loose);
    screen.addSubview(hidden);
    EXPECT_EQ(moved->superview(), &screen);
    EXPECT_TRUE(first.subviews().empty());
    EXPECT_EQ(screen.subviews(), (std::vector<View*>{moved, loose, hidden}));
    EXPECT_TRUE(moved->isVisible());
    EXPECT_TRUE(loose->isVisible());
    // Frame positions 1.5 and 2.5 are drawn at 2 and 3: halves round up, not to the nearest even
    // number.
    EXPECT_EQ(loose->geometry(), QRect(2, 3, 10, 10));
    EXPECT_FALSE(hidden->isVisible());

    screen.addSubview(moved);  // again: brought to the front
    EXPECT_EQ(screen.subviews().back(), moved);
    // Point (6, 6) lies inside all three subviews. The hidden one is passed over, and moved now
    // lies in front of loose.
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
    // setGeometry() is called on the widgets directly, and the frames are then brought into line
    // by one call on the root.
    root.setGeometry(0, 0, 320, 480);
    child->setGeometry(10, 20, 100, 50);
    grandchild->setGeometry(1, 2, 3, 4);
    root.syncFrameFromGeometry();
    EXPECT_EQ(root.frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(child->frame(), (Rect{10, 20, 100, 50}));
    EXPECT_EQ(grandchild->frame(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(grandchild->presentationFrame(), grandchild->frame());
    // A null target means the coordinates of the root: 10 + 1 and 20 + 2 give (11, 22).
    EXPECT_EQ(grandchild->convertPointToView({0, 0}, nullptr), (Point{11, 22}));
    EXPECT_EQ(grandchild->convertPointToView({0, 0}, child), (Point{1, 2}));
}

}  // namespace
