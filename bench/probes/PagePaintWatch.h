#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// Measures from start() to the moment a web page's text is on screen: after the load has
// finished, the page's widget is grabbed every 2 ms until a grab shows dark text on it. Both
// probes use this same test, so their figures compare.
class PagePaintWatch : public QObject {
public:
    explicit PagePaintWatch(QObject* parent = nullptr) : QObject(parent) {
        poll_.setInterval(2);
        connect(&poll_, &QTimer::timeout, this, &PagePaintWatch::check);
    }

    void start() { clock_.start(); }
    // Call when the load has finished; `painted` gets the milliseconds since start().
    void loadFinished(QWidget* page, std::function<void(double ms)> painted) {
        page_ = page;
        painted_ = std::move(painted);
        poll_.start();
        check();
    }

private:
    static bool showsText(const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100 && ++dark > 200) return true;
            }
        return false;
    }
    void check() {
        if (page_ == nullptr || !showsText(page_->grab().toImage())) return;
        poll_.stop();
        const double ms = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        page_ = nullptr;
        if (painted_) painted_(ms);
    }

    QElapsedTimer clock_;
    QTimer poll_;
    QWidget* page_ = nullptr;
    std::function<void(double)> painted_;
};
