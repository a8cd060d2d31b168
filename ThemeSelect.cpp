/*
 * Shows a local web page with a Done button and an advertising strip laid over the page's foot.
 * viewDidLoad builds it all and hands the subviews to the screen's view, leaving addView as a
 * plain pointer to the strip. This object is also the strip's delegate, so an arriving ad reports
 * its size here and the strip is resized and centred.
 */
#include "ThemeSelect.h"

#include <memory>

#include "Common/AdViewController.h"
#include "platform/BarButtonItem.h"
#include "platform/Bundle.h"
#include "platform/View.h"
#include "platform/WebView.h"

using platform::Rect;

namespace {

const Rect kWebViewFrame{0.0f, 0.0f, 320.0f, 388.0f};
// The strip overlaps the page's lowest 5 points, on every idiom.
const Rect kBannerFrame{0.0f, 383.0f, 320.0f, 53.0f};
constexpr unsigned kBannerMask =
    platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin;

}  // namespace

ThemeSelect::ThemeSelect(const QString& nibName) : platform::ViewController(nibName) {}

void ThemeSelect::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(screenTitle);

    auto webView = std::make_unique<platform::WebView>(kWebViewFrame);
    const QString path = platform::Bundle::mainBundle().pathForResource(QStringLiteral("Battery"),
                                                                        QStringLiteral("html"));
    // A missing page gives an empty URL, and the view stays empty.
    webView->loadRequest({QUrl::fromLocalFile(path)});
    view()->addSubview(webView.release());  // the screen's view owns it from here on

    navigationItem().leftBarButtonItem = new platform::BarButtonItem(
        platform::BarButtonItem::SystemItem::Done, [this] { done(); }, this);

    auto host = std::make_unique<AdViewController>(kBannerFrame);
    // The pointer is kept before release() gives the host away, and it and the delegate are set
    // before the ad is requested, so the callback has a strip to lay out.
    addView = host.get();
    addView->setRootViewController(this);
    addView->setDelegate(this);
    addView->setAutoresizingMask(kBannerMask);
    addView->getAdFromNetwork();
    view()->addSubview(host.release());  // above the page; the view owns it from here on
}

void ThemeSelect::done() {
    dismissModalViewControllerAnimated(true);
}

void ThemeSelect::adViewControllerDidReceiveAd(platform::Size size) {
    const Rect frame = addView->frame();
    const float width = view()->bounds().width;
    // The top edge stays put; only size and x change. An ad 300 points wide in a 320-point view
    // lands at x = 10.
    addView->setFrame({(width - size.width) * 0.5f, frame.y, size.width, size.height});
}

bool ThemeSelect::shouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == platform::InterfaceOrientationPortrait;
}

void ThemeSelect::didReceiveMemoryWarning() {
    platform::ViewController::didReceiveMemoryWarning();
}

void ThemeSelect::viewDidUnload() {
    platform::ViewController::viewDidUnload();
}
