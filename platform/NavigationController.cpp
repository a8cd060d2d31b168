#include "platform/NavigationController.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include "platform/BarButtonItem.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/View.h"

namespace platform {

namespace {

const QColor barColor(0x6d, 0x84, 0xa2);
constexpr float barButtonMargin = 5.0f;
constexpr float barButtonHeight = 30.0f;
constexpr float barButtonMinWidth = 50.0f;
constexpr int titlePixelSize = 20;

// A bar button: draws the item's title and sends its action on a tap that ends inside it.
class BarButtonView : public View {
public:
    BarButtonView(BarButtonItem* item, View* bar) : View({}, bar), item_(item) {
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        const float width =
            std::max(barButtonMinWidth,
                     static_cast<float>(fontMetrics().horizontalAdvance(item->title()) + 20));
        setFrame({barButtonMargin, (NavigationController::barHeight - barButtonHeight) / 2.0f,
                  width, barButtonHeight});
    }

    BarButtonItem* item() const { return item_.data(); }

    void touchesBegan(const TouchSet&, const Event*) override { setPressed(true); }
    void touchesCancelled(const TouchSet&, const Event*) override { setPressed(false); }
    void touchesEnded(const TouchSet& touches, const Event*) override {
        setPressed(false);
        const Touch* touch = touches.anyObject();
        const QPointer<BarButtonItem> item = item_;
        // The action may dismiss the whole screen, this button with it: send it last.
        if (touch != nullptr && bounds().contains(touch->locationInView(this)) && item) {
            item->trigger();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x3a, 0x4d, 0x66));
        painter.setBrush(pressed_ ? QColor(0x3e, 0x55, 0x75) : QColor(0x55, 0x6e, 0x90));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, item_ ? item_->title() : QString());
    }

private:
    void setPressed(bool pressed) {
        pressed_ = pressed;
        update();
    }

    QPointer<BarButtonItem> item_;
    bool pressed_ = false;
};

}  // namespace

NavigationController::NavigationController(ViewController* rootViewController, QObject* parent)
    : ViewController(QString(), parent) {
    if (rootViewController == nullptr) return;
    rootViewController->setNavigationController(this);
    stack_.push_back(rootViewController);
}

NavigationController::NavigationController(std::unique_ptr<ViewController> rootViewController,
                                           QObject* parent)
    : NavigationController(rootViewController.get(), parent) {
    ownedRoot_ = std::move(rootViewController);
}

NavigationController::~NavigationController() {
    // The bar and the screens' views go before the controllers that drive them.
    if (isViewLoaded() && view()->parentWidget() == nullptr) delete view();
    ownedRoot_.reset();
}

ViewController* NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back().data();
}

std::vector<ViewController*> NavigationController::viewControllers() const {
    std::vector<ViewController*> controllers;
    for (const QPointer<ViewController>& controller : stack_) {
        if (controller) controllers.push_back(controller.data());
    }
    return controllers;
}

void NavigationController::loadView() {
    const Rect frame =
        Screen::mainScreen() != nullptr ? Screen::mainScreen()->bounds() : Rect{0, 0, 320, 480};
    auto* container = new View(frame);  // a free view, owned by this controller until placed
    bar_ = new View({0, 0, frame.width, barHeight}, container);
    // A hidden bar must not show even for one frame: hide it before anything can be drawn.
    bar_->setHidden(barHidden_);
    bar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
    bar_->setBackgroundColor(Color(barColor));
    barTitle_ = new Label({0, 0, frame.width, barHeight}, bar_);
    barTitle_->setAutoresizingMask(AutoresizingFlexibleWidth);
    barTitle_->setTextAlignment(Qt::AlignCenter);
    barTitle_->setTextColor(Qt::white);
    QFont titleFont = barTitle_->textFont();
    titleFont.setBold(true);
    titleFont.setPixelSize(titlePixelSize);
    barTitle_->setTextFont(titleFont);
    setView(container);
    layoutContent();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    barHidden_ = hidden;
    if (bar_ != nullptr) bar_->setHidden(hidden);
    layoutContent();
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    View* container = view();
    ViewController* top = topViewController();
    if (top != nullptr) {
        View* content = top->view();
        if (content->superview() != container) container->addSubview(content);
        const Rect b = container->bounds();
        const float barSpace = barHidden_ ? 0.0f : barHeight;
        content->setFrame({0, barSpace, b.width, b.height - barSpace});
        content->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    }
    bar_->raise();
    updateBar();
}

void NavigationController::updateBar() {
    if (bar_ == nullptr) return;
    ViewController* top = topViewController();
    barTitle_->setText(top != nullptr ? top->title() : QString());
    BarButtonItem* item = top != nullptr ? top->navigationItem().leftBarButtonItem.data() : nullptr;
    auto* current = static_cast<BarButtonView*>(barButton_.data());
    if (current == nullptr || current->item() != item) {
        delete barButton_.data();
        barButton_ = item != nullptr ? new BarButtonView(item, bar_) : nullptr;
    }
    // The title stays centred on the bar and clear of the button, on both sides alike.
    const float width = bar_->frame().width;
    const float inset =
        barButton_.isNull()
            ? 0.0f
            : std::min(width / 2.0f, barButton_->frame().x + barButton_->frame().width + 4.0f);
    barTitle_->setFrame({inset, 0.0f, width - 2.0f * inset, barHeight});
    // A long title gets a smaller font (down to 14 pixels) before it would be cut off. A hidden
    // bar or an empty title needs no measuring (and no font loaded for it at start-up).
    if (barHidden_ || barTitle_->text().isEmpty()) return;
    QFont font = barTitle_->textFont();
    for (int size = titlePixelSize; size >= 14; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(barTitle_->text()) <= width - 2.0f * inset) break;
    }
    barTitle_->setTextFont(font);
}

void NavigationController::viewWillAppear(bool animated) {
    updateBar();  // the title and items may have been set since the view was loaded
    if (ViewController* top = topViewController()) top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated) {
    if (ViewController* top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (ViewController* top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (ViewController* top = topViewController()) top->viewDidDisappear(animated);
}

}  // namespace platform
