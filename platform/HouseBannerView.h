#pragma once

#include <QUrl>

#include "platform/ImageView.h"

namespace platform {

// One house banner on screen. A tap that ends on it opens its link, if the link is a web
// address (http or https); other links are never opened.
class HouseBannerView : public ImageView {
    Q_OBJECT
public:
    // `imageName`: an image of the main bundle.
    HouseBannerView(const Rect& frame, const QString& imageName, QUrl link,
                    QWidget* parent = nullptr);

    const QUrl& link() const { return link_; }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    QUrl link_;
};

// True for a valid http or https address with a host.
bool isWebLink(const QUrl& url);

}  // namespace platform
