/*
 * Opens URLs through Qt but looks up scheme handlers through GIO, whose header must come before Qt
 * defines its `signals` macro.
 */
#include <gio/gio.h>

#include "platform/UrlOpener.h"

#include <QDesktopServices>

namespace platform {

bool openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool canOpenUrl(const QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    const QByteArray scheme = url.scheme().toUtf8();
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.constData());
    if (handler == nullptr) return false;
    // The lookup returns an owned reference, which would leak without this.
    g_object_unref(handler);
    return true;
}

}  // namespace platform
