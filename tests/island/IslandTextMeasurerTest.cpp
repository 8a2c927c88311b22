// Layout measures text with the island's measurer; drawing paints with the island's fonts. With
// the real fonts, what is painted must fit the measured width (no clipped or overlapping texts)
// without leaving much more room than the text takes.
#include "island/IslandTextMeasurer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vq::island;

namespace {

// The painted extent of the text's ink, in pixels from the pen position.
std::pair<int, int> inkSpan(const QString& text, const IslandFont& font)
{
    QImage image(2000, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font.font());
        p.setPen(Qt::black);
        p.drawText(QPointF(100, 80), text);
    }
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left - 100, right + 1 - 100};
}

} // namespace

TEST(IslandTextMeasurer, RealFontsPaintWithinTheMeasuredWidth)
{
    const auto& measurer = defaultIslandTextMeasurer();
    const struct {
        QString text;
        IslandFont font;
    } cases[] = {
        {QStringLiteral("Copied"), IslandFont::system(13, QFont::Medium)},
        {QStringLiteral("已复制到剪贴板"), IslandFont::system(13, QFont::Medium)},
        {QStringLiteral("rgb(52, 120, 246)"), IslandFont::system(12, QFont::DemiBold)},
        {QStringLiteral("00:12:48"), IslandFont::monoDigits(15, QFont::Bold)},
        {QStringLiteral("1920 × 1080 px"), IslandFont::system(11.5, QFont::Normal)},
        {QStringLiteral("Wwwwwwwwwwwwwwwwwwwwwwwwwwwwww"), IslandFont::system(20, QFont::Normal)},
    };
    for (const auto& c : cases) {
        const double measured = measurer.width(c.text, c.font);
        const auto [left, right] = inkSpan(c.text, c.font);
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_GT(right, left) << "nothing painted";
        EXPECT_GE(left, -1);
        EXPECT_LE(right, measured + 1);
        // Side bearings only: a measure far wider than the ink would leave gaps in the rows.
        EXPECT_LE(measured - (right - left), 0.3 * c.font.size + 3);
    }
}
