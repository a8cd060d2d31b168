#pragma once

#include <QPainter>
#include <QRect>
#include <algorithm>

namespace platform {

// Qt's raster engine hands every fill of more than about a hundred scanlines to its thread
// pool, and waking the pool costs more than it saves on the strips a view repaints while the
// user drags. Drawing such an area in bands of fewer lines keeps each fill on this thread.
// Only where the painter maps points straight to device pixels (a translation), so that the
// bands meet on whole pixels and the picture is the same as drawn in one go.
inline constexpr int kPaintBandLines = 64;

template <typename Draw>
void paintInBands(QPainter& painter, const QRect& area, Draw draw) {
    if (painter.deviceTransform().type() > QTransform::TxTranslate ||
        area.height() <= kPaintBandLines) {
        draw();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += kPaintBandLines) {
        painter.save();
        painter.setClipRect(QRect(area.left(), top, area.width(),
                                  std::min(kPaintBandLines, area.bottom() + 1 - top)),
                            Qt::IntersectClip);
        draw();
        painter.restore();
    }
}

}  // namespace platform
