#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace test_support {

// A picture of a web page once the engine has finished drawing it: the text is drawn a few
// frames after the load ends, so wait until two grabs in a row agree. Null after `timeoutMs`.
inline QImage settledGrab(QWidget* view, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    QImage last = view->grab().toImage();
    while (timer.elapsed() < timeoutMs) {
        QTest::qWait(20);
        QImage next = view->grab().toImage();
        if (next == last) return next;
        last = std::move(next);
    }
    return {};
}

// How many pixels of `image` are darker than `level` in every channel.
inline int darkPixels(const QImage& image, int level = 100) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < level && c.green() < level && c.blue() < level) ++count;
        }
    return count;
}

}  // namespace test_support
