#include "foundation/Localized.h"
#include "skin/OverlayPromptLayer.h"
#include "skin/OverlayPromptLayout.h"
#include "support/KeptPictures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vq;

namespace {

// The prompts the capture, ruler, colour picking and timed overlays show along the top of a screen.
const char* const kPrompts[] = {
    "请先拖动测量，再按 ⌘C 复制",
    "已复制测量值 · 再拖动可重测 · Esc / 右键退出",
    "拖动测量（靠近边缘自动磁吸 · ⌘ 取消）· 空格锚定窗口 · Shift 横/竖 · Esc 退出",
    "点击锁定此框体尺寸 · 松开 ⌥ 回窗口锚定 · 空格切回自由测量",
    "点击锁定此窗口尺寸 · 按住 ⌥ 探测框体 · 空格切回自由测量",
    "移到窗口上自动锚定 · 按住 ⌥ 探测内部框体 · 空格切回自由测量",
    "拖动框内平移，拽边角调大小 · ⌘ 跳过吸附 · 回车确定",
    "框选录屏区域 · 按空格选单窗口 · Esc / 右键取消",
    "点击录制此框体 · 松开 ⌥ 回窗口锚定 · 空格切回自由框选",
    "点击录制此窗口 · 按住 ⌥ 探测框体 · 空格切回自由框选",
    "移到窗口上自动锚定 · 按住 ⌥ 探测内部框体 · 空格切回自由框选",
    "点击滚动截取此窗口 · 按住 ⌥ 去阴影 · 空格切回框选",
    "移到窗口上即可滚动截取 · 空格切回自由框选 · Esc 取消",
    "拖动框选要截取的区域 · 按空格选单窗口 · Esc 取消",
    "拖动框选要截取的区域 · Esc 取消",
    "点击抓取此窗口 · 按住 ⌥ 去阴影 · 空格切回框选",
    "移到窗口上即可抓取 · 空格切回自由框选 · Esc 取消",
    "拖动框选 · 按空格抓单窗口 · Esc 取消",
    "拖动框选截图 · Esc / 右键取消",
    "拖动移动选框或拽边角调大小 · 回车开始倒计时 · Esc 取消",
    "已选全屏 · 按回车或点顶部开始 · Esc 取消",
    "点击复制色号 · Esc / 右键取消",
};

constexpr double kFontSize = 12.5;
// The narrowest screen the overlays are laid out for, less their side margins.
constexpr double kNarrowScreenRoom = 1280 - 24;

} // namespace

// Every prompt reads whole on a 1280-wide screen in every shipped language, without the compact
// metrics; a sheet per language is kept beside the test for a person to look at.
TEST(OverlayPromptLanguages, EveryPromptFitsANarrowScreenInEveryLanguage)
{
    for (const char* language : {"zh-Hans", "en", "zh-Hant", "ja", "de", "ko"}) {
        SCOPED_TRACE(language);
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        const int rows = int(std::size(kPrompts));
        QImage sheet(1300, 16 + rows * 44, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(92, 98, 110));
        QPainter painter(&sheet);
        skin::OverlayPromptLayer layer;
        layer.setDark(true);
        layer.setPromptFontSize(kFontSize);
        for (int i = 0; i < rows; ++i) {
            const QString text = foundation::localized(QString::fromUtf8(kPrompts[i]));
            const double natural = skin::prompt::preferredWidth(text, kFontSize, 1e6);
            EXPECT_LE(natural, kNarrowScreenRoom) << text.toStdString();
            layer.setString(text);
            const double width = layer.preferredWidth(kNarrowScreenRoom);
            layer.paint(painter, QRectF(12, 10 + i * 44, width, 34));
        }
        painter.end();
        test::keepRendered(sheet, QStringLiteral("overlay-prompts-%1.png").arg(QLatin1String(language)));
    }
    foundation::overrideUILanguagesForTesting(std::nullopt);
}
