#pragma once

#include <QByteArray>
#include <QtPlugin>
#include <memory>

#include "platform/UrlLoading.h"

namespace platform {

// What one transfer reports, on the main thread, as it happens: at most one response before any
// data, the chunks, then exactly one of finished or failed, after which nothing more.
class NetworkTransferReceiver {
public:
    virtual ~NetworkTransferReceiver() = default;
    virtual void transferReceivedResponse(const UrlResponse& response) = 0;
    virtual void transferReceivedData(QByteArray chunk) = 0;
    virtual void transferFinished() = 0;
    virtual void transferFailed(const UrlError& error) = 0;
};

// One transfer; destroying it stops it, and nothing more reaches its receiver.
class NetworkTransfer {
public:
    virtual ~NetworkTransfer() = default;
};

// What the separately loaded network module offers URL loading. The module (and Qt's network
// libraries with it) is loaded with the first transfer, so that starting the application does
// not pay for them before its first frame.
class NetworkInterface {
public:
    virtual ~NetworkInterface() = default;
    // Starts a GET for `request`, whose URL is known to be loadable; `receiver` outlives it.
    virtual std::unique_ptr<NetworkTransfer> start(const UrlRequest& request,
                                                   NetworkTransferReceiver& receiver) = 0;
};

}  // namespace platform

#define BATTERY_NETWORK_INTERFACE_IID "org.battery-estimator.NetworkInterface/1.0"
Q_DECLARE_INTERFACE(platform::NetworkInterface, BATTERY_NETWORK_INTERFACE_IID)
