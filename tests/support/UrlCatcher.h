#pragma once

// Stands in for the desktop's URL opener: while it lives, the URLs of its schemes come to it
// instead of a browser, so tests can see what would be opened without anything leaving.

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace test_support {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QStringList schemes) : schemes_(std::move(schemes)) {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override {
        for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
    }

    const std::vector<QUrl>& opened() const { return opened_; }

public Q_SLOTS:
    void open(const QUrl& url) { opened_.push_back(url); }

private:
    QStringList schemes_;
    std::vector<QUrl> opened_;
};

}  // namespace test_support
