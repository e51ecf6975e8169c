// The real-size view: the frame's pixels one to one on a light and a dark ground, in the canvas's corner.
#include "views/real_size_view.h"

#include "view_fixture.h"

using namespace tessarine;
using namespace tessarine::views;
using namespace tessarine::views::test;

namespace {

const QSize kCanvas(500, 285);
const QColor kLightGround(255, 255, 255);
const QColor kDarkGround(32, 32, 32);

// Red and green carry the pixel's place; alpha varies along the rows.
QColor placeColour(int x, int y)
{
    return QColor(x, y, 200, y % 3 == 0 ? 255 : 128);
}

} // namespace

TEST(RealSizeView, ShowsEveryPixelOneToOneOnBothGroundsInTheCorner)
{
    const frames::Frame frame = makeFrame(20, 20, placeColour);
    const QImage image
        = render(kCanvas, [&](QPainter& p) { paintRealSizeView(p, kCanvas, frame.picture(), {}); });
    const QRect view = realSizeViewRect(kCanvas, QSize(20, 20));
    EXPECT_EQ(view.bottomRight(), QPoint(kCanvas.width() - 9, kCanvas.height() - 9));
    EXPECT_EQ(realSizeViewRect(kCanvas, QSize(20, 20), true), view.translated(8 - view.left(), 0));
    // The grounds sit side by side, each picture 6 px inside its ground.
    const QPoint light = view.topLeft() + QPoint(6, 6);
    const QPoint dark = light + QPoint(20 + 6, 0);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const QColor c = placeColour(x, y);
            ASSERT_TRUE(colourNear(pixelAt(image, light.x() + x, light.y() + y), over(kLightGround, c), 1))
                << x << "," << y;
            ASSERT_TRUE(colourNear(pixelAt(image, dark.x() + x, dark.y() + y), over(kDarkGround, c), 1))
                << x << "," << y;
        }
    }
    EXPECT_EQ(pixelAt(image, light.x() - 1, light.y()), kLightGround);
    EXPECT_EQ(pixelAt(image, dark.x() + 20, dark.y()), kDarkGround);
    EXPECT_EQ(pixelAt(image, 5, 5), QColor(Qt::magenta)) << "nothing else painted";
}

TEST(RealSizeView, ALargeFrameShowsThePartAroundTheFocusAndASmallCanvasNone)
{
    const frames::Frame frame = makeFrame(200, 200, [](int x, int y) { return QColor(x, y, 200); });
    const QRect view = realSizeViewRect(kCanvas, QSize(200, 200));
    ASSERT_EQ(view.size(), QSize(2 * kRealSizeMaxSide + 18, kRealSizeMaxSide + 12));
    const struct {
        QPoint focus;
        QPoint firstShown;
    } cases[] = { { { 150, 150 }, { 102, 102 } }, { { 0, 199 }, { 0, 104 } }, { { 60, 10 }, { 12, 0 } } };
    for (const auto& c : cases) {
        const QImage image
            = render(kCanvas, [&](QPainter& p) { paintRealSizeView(p, kCanvas, frame.picture(), c.focus); });
        const QColor corner = pixelAt(image, view.left() + 6, view.top() + 6);
        EXPECT_EQ(QPoint(corner.red(), corner.green()), c.firstShown) << c.focus.x() << "," << c.focus.y();
    }
    // A smaller canvas shows less, and a tiny one none.
    EXPECT_EQ(realSizeViewRect(QSize(300, 200), QSize(200, 200)).size(), QSize(2 * 62 + 18, 62 + 12));
    EXPECT_EQ(realSizeViewRect(QSize(300, 200), QSize(16, 16)).size(), QSize(2 * 16 + 18, 16 + 12));
    EXPECT_TRUE(realSizeViewRect(QSize(60, 200), QSize(16, 16)).isEmpty());
}
