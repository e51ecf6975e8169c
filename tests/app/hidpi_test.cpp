// The pointer names the pixel the preview paints under it, on screens scaled by any factor: run once as it
// is and once each under QT_SCALE_FACTOR=1.25, 1.5 and 2 (see CMakeLists.txt).
#include "app_fixture.h"

#include "views/preview_canvas.h"
#include "views/view_fixture.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>

#include <map>

namespace tessarine::app {
namespace {

constexpr int kSide = 16;

// Each pixel its own colour, so what the screen shows names the pixel.
QColor codeOf(int x, int y)
{
    return QColor(40 + 10 * x, 40 + 10 * y, 200);
}

class HiDpiTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        frames::Document doc({ views::test::makeFrame(kSide, kSide, codeOf) }, 0);
        editor.resetDocument(std::move(doc));
    }

    views::PreviewCanvas* preview() const { return child<views::PreviewCanvas>("PreviewCanvas"); }

    // The pixel the status bar names after the pointer moved to at (viewport coordinates), or (-1, -1).
    QPoint namedAfterMoveTo(QPointF at)
    {
        QWidget* view = preview()->viewport();
        QMouseEvent move(
            QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        static const QRegularExpression kReadout(QStringLiteral("^(\\d+), (\\d+), #"));
        const QRegularExpressionMatch match = kReadout.match(child<QLabel>("StatusField3")->text());
        return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt())
                                : QPoint(-1, -1);
    }
};

// For every device pixel of the frame's edge cells: a pointer on it (as the screen reports it, d / ratio,
// or at its centre) names the pixel painted there, at 100, 400 and 1000 %.
TEST_F(HiDpiTest, APointerOnAnyDevicePixelOfAnEdgeCellNamesThePixelPaintedThere)
{
    const qreal ratio = preview()->viewport()->devicePixelRatioF();
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    EXPECT_DOUBLE_EQ(ratio, factor.isEmpty() ? 1.0 : factor.toDouble()) << "the scale factor took";
    std::map<QRgb, QPoint> pixelOfColour;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixelOfColour[codeOf(x, y).rgb()] = { x, y };

    for (const float zoom : { 0.0f, 300.0f, 900.0f }) {
        SCOPED_TRACE(100 + zoom);
        preview()->setZoomOffset(zoom);
        const QImage shown = preview()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.width(), qRound(preview()->viewport()->width() * ratio));
        int edgePixels = 0;
        int wrong = 0;
        for (int dy = 0; dy < shown.height(); ++dy)
            for (int dx = 0; dx < shown.width(); ++dx) {
                const auto found = pixelOfColour.find(shown.pixel(dx, dy));
                if (found == pixelOfColour.end())
                    continue;
                const QPoint painted = found->second;
                if (painted.x() != 0 && painted.y() != 0 && painted.x() != kSide - 1
                    && painted.y() != kSide - 1)
                    continue;
                ++edgePixels;
                for (const qreal within : { 0.0, 0.5 }) {
                    const QPoint named
                        = namedAfterMoveTo(QPointF((dx + within) / ratio, (dy + within) / ratio));
                    if (named != painted && ++wrong <= 3)
                        ADD_FAILURE()
                            << "device point (" << dx << "," << dy << ") shows pixel (" << painted.x() << ","
                            << painted.y() << ") but reads (" << named.x() << "," << named.y() << ")";
                }
            }
        const qreal cell = (100 + zoom) / 100 * ratio; // device pixels a side
        EXPECT_NEAR(edgePixels, (4 * kSide - 4) * cell * cell, 4 * kSide * cell * 2)
            << "every edge cell shows";
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace tessarine::app
