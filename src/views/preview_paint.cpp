// Painting the preview.
#include "views/preview_paint.h"

#include "views/canvas_drawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessarine::views {

namespace {

const QColor kGround(41, 41, 41);
const QColor kLightSquare(117, 117, 117);
constexpr int kSquare = 10;
const QColor kBacking(255, 255, 255, 110);
const QColor kOutline(255, 255, 255, 200); // also the labels
constexpr float kLabelGap = 15.0f;

// Two squares each way, the light one at the top left; a brush of it tiles the whole board.
const QImage& checkerTile()
{
    static const QImage tile = [] {
        QImage image(2 * kSquare, 2 * kSquare, QImage::Format_RGB32);
        image.fill(kGround);
        QPainter painter(&image);
        painter.fillRect(0, 0, kSquare, kSquare, kLightSquare);
        painter.fillRect(kSquare, kSquare, kSquare, kSquare, kLightSquare);
        return image;
    }();
    return tile;
}

QString pixelsText(int pixels)
{
    return QString::number(pixels) + QStringLiteral(" px");
}

} // namespace

PreviewGeometry previewGeometry(QSize canvas, int width, int height, float zoomOffset)
{
    PreviewGeometry g;
    const float percent = 100.0f + zoomOffset;
    g.dw = static_cast<float>(width) / 100.0f * percent;
    g.dh = static_cast<float>(height) / 100.0f * percent;
    // Integer halves of the canvas, real halves of the displayed size.
    const float left = static_cast<float>(canvas.width() / 2) - g.dw / 2.0f;
    const float top = static_cast<float>(canvas.height() / 2) - g.dh / 2.0f;
    g.frame = QRect(toPixel(left), toPixel(top), toPixel(g.dw), toPixel(g.dh));
    g.outline = QRect(toPixel(left - 1.0f), toPixel(top - 1.0f), toPixel(g.dw + 2.0f), toPixel(g.dh + 2.0f));
    g.widthLabelTop = toPixel(top - kLabelGap);
    g.heightLabelLeft = toPixel(left - kLabelGap);
    return g;
}

void drawPictureNearest(QPainter& painter, const QImage& picture, const QRect& target, const QRect& clip)
{
    if (picture.isNull() || target.width() < 1 || target.height() < 1)
        return;
    const QRect visible = target.intersected(clip);
    if (visible.isEmpty())
        return;
    if (target.size() == picture.size()) {
        painter.drawImage(visible.topLeft(), picture, visible.translated(-target.topLeft()));
        return;
    }
    // Screen pixels per source pixel, each way; the sub-rectangle keeps the same mapping as the whole.
    const double scaleX = static_cast<double>(target.width()) / picture.width();
    const double scaleY = static_cast<double>(target.height()) / picture.height();
    const int firstX = std::max(0, static_cast<int>(std::floor((visible.left() - target.left()) / scaleX)));
    const int firstY = std::max(0, static_cast<int>(std::floor((visible.top() - target.top()) / scaleY)));
    const int endX = std::min(picture.width(),
        static_cast<int>(std::ceil((visible.left() + visible.width() - target.left()) / scaleX)));
    const int endY = std::min(picture.height(),
        static_cast<int>(std::ceil((visible.top() + visible.height() - target.top()) / scaleY)));
    const QRectF source(firstX, firstY, endX - firstX, endY - firstY);
    const QRectF onScreen(target.left() + firstX * scaleX, target.top() + firstY * scaleY,
        source.width() * scaleX, source.height() * scaleY);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.drawImage(onScreen, picture, source);
    painter.restore();
}

void paintPreview(QPainter& painter, QSize size, const PreviewState& state, const Look& look)
{
    const QRect canvas(QPoint(0, 0), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrushOrigin(0, 0);

    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(canvas, QBrush(checkerTile()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const frames::Frame* frame = state.frame;
    if (frame == nullptr) {
        outlineBox(painter, canvas, look.shadowColor);
        painter.restore();
        return;
    }

    const PreviewGeometry g = previewGeometry(size, frame->width, frame->height, state.zoomOffset);
    painter.fillRect(g.frame.intersected(canvas), kBacking);
    drawPictureNearest(painter, wrapPicture(frame->picture), g.frame, canvas);
    outlineBox(painter, g.outline, kOutline);
    outlineBox(painter, canvas, look.shadowColor);

    painter.setFont(look.labelFont);
    painter.setPen(kOutline);
    const QString widthText = pixelsText(frame->width);
    drawTextFromTop(
        painter, QPoint(size.width() / 2 - textWidth(painter, widthText) / 2, g.widthLabelTop), widthText);
    const QString heightText = pixelsText(frame->height);
    painter.translate(g.heightLabelLeft, size.height() / 2 + textWidth(painter, heightText) / 2);
    painter.rotate(-90.0); // counter-clockwise on screen: reads from bottom to top
    drawTextFromTop(painter, QPoint(0, 0), heightText);
    painter.restore();
}

} // namespace tessarine::views
