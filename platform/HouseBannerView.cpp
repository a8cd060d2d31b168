#include "platform/HouseBannerView.h"

#include "platform/UrlOpener.h"

namespace platform {

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

HouseBannerView::HouseBannerView(const Rect& frame, const QString& imageName, QUrl link,
                                 QWidget* parent)
    : ImageView(frame, parent), link_(std::move(link)) {
    setImageName(imageName);
    setUserInteractionEnabled(true);
    if (isWebLink(link_)) setCursor(Qt::PointingHandCursor);
}

// The banner keeps its touches: they do not travel on to the screen behind it.
void HouseBannerView::touchesBegan(const TouchSet& /*touches*/, const Event* /*event*/) {}
void HouseBannerView::touchesMoved(const TouchSet& /*touches*/, const Event* /*event*/) {}
void HouseBannerView::touchesCancelled(const TouchSet& /*touches*/, const Event* /*event*/) {}

void HouseBannerView::touchesEnded(const TouchSet& touches, const Event* /*event*/) {
    const Touch* touch = touches.anyObject();
    if (touch == nullptr || !bounds().contains(touch->locationInView(this))) return;
    if (isWebLink(link_)) openUrl(link_);
}

}  // namespace platform
