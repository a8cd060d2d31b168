#pragma once

#include <QRect>
#include <QRectF>

namespace platform {

// Positions and sizes are in points, as single-precision values.
struct Point {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    bool contains(Point p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;

    // The pixel rectangle that is drawn: edges are rounded on their own (left = round(x),
    // right = round(x + width)) so that a moving view keeps a steady size.
    QRect toDrawnRect() const;
    QRectF toQRectF() const { return {x, y, width, height}; }
    static Rect fromQRect(const QRect& r);
};

}  // namespace platform
