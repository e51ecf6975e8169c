// Small fixtures for the views' tests: a fixed look, frames made in memory, colour arithmetic.
#pragma once

#include "frames/frame.h"
#include "views/look.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>

namespace tessarine::views::test {

// Independent of the platform's palette and screen.
inline Look testLook()
{
    Look look;
    look.faceColor = QColor(212, 208, 200);
    look.shadowColor = QColor(128, 128, 128);
    look.labelFont = Look::makeLabelFont(96.0);
    return look;
}

// A frame whose pixel (x, y) is pixel(x, y), given as straight RGBA.
inline frames::Frame makeFrame(int width, int height, const std::function<QColor(int, int)>& pixel)
{
    imaging::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.row(y);
        for (int x = 0; x < width; ++x) {
            const QColor c = pixel(x, y);
            row[4 * x + 0] = static_cast<std::uint8_t>(c.blue());
            row[4 * x + 1] = static_cast<std::uint8_t>(c.green());
            row[4 * x + 2] = static_cast<std::uint8_t>(c.red());
            row[4 * x + 3] = static_cast<std::uint8_t>(c.alpha());
        }
    }
    return frames::Frame(std::move(image), "");
}

inline frames::Frame transparentFrame(int width, int height)
{
    return makeFrame(width, height, [](int, int) { return QColor(0, 0, 0, 0); });
}

// Paints with paint into a fresh opaque image of the given size.
template <typename Paint> QImage render(QSize size, Paint paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta); // anything left unpainted shows
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// src blended over an opaque dst by src's straight alpha.
inline QColor over(QColor dst, QColor src)
{
    const double a = src.alphaF();
    auto mix = [a](int d, int s) { return static_cast<int>(std::lround(s * a + d * (1.0 - a))); };
    return QColor(mix(dst.red(), src.red()), mix(dst.green(), src.green()), mix(dst.blue(), src.blue()));
}

inline int colourDistance(QColor a, QColor b)
{
    return std::max(
        { std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// Every channel within tolerance of expected.
inline ::testing::AssertionResult colourNear(QColor actual, QColor expected, int tolerance)
{
    if (colourDistance(actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name().toStdString() << ", expected "
                                         << expected.name().toStdString() << " +-" << tolerance;
}

// Counts the paint events of the widgets it filters.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

inline QColor pixelAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace tessarine::views::test
