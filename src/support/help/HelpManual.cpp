/*
 * Builds the text of the built-in manual as plain data: a list of sections, each with titled items
 * whose bodies are strings. helpManual fills the list in reading order, sending bullet sentences
 * through bullets(), the live key table through shortcutList() and the contact details through
 * supportLine(). ProductHelpController stores the result, takes its sidebar titles from it and
 * works out an item's layout from the body string alone, so the bullet prefix and the tab written
 * here are a contract between the two. No state is kept between calls; the caller's shortcuts and
 * folder names are baked into the strings.
 */
#include "support/help/HelpManual.h"

#include "foundation/Localized.h"
#include "support/SupportProduct.h"

#include <QStringList>

namespace vq::support {

namespace {

// Puts a bullet before each non-empty line and joins them with newlines: {"a", "", "b"} becomes "•
// a" and "• b" on two lines. The prefix must stay a bullet and one space, because renderSection
// looks for exactly that at the start of a body to choose the hanging indent and the spacing.
QString bullets(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines) {
        // An empty line is dropped instead of showing a lone bullet. This lets the support item
        // list supportLine() unconditionally, even when it returns nothing.
        if (!line.isEmpty()) {
            shown << QStringLiteral("• ") + line;
        }
    }
    // Joined, not terminated: addRun makes one paragraph per line, so a trailing newline would add
    // an empty one at the end.
    return shown.join(QLatin1Char('\n'));
}

// Writes one line per shortcut without a bullet prefix. The tab is what makes renderSection set a
// tab stop, so a body built here must keep it. No rows give an empty string.
QString shortcutList(const HelpShortcutRows& rows)
{
    QStringList lines;
    for (const auto& [title, keys] : rows) {
        // The pair arrives as (title, keys) and is written the other way round: ("框选截图",
        // "Ctrl+Alt+S") becomes the keys, a tab, then the title. With empty keys the line starts
        // with the tab, so the title still lands in its column.
        lines << keys + QLatin1Char('\t') + title;
    }
    return lines.join(QLatin1Char('\n'));
}

// The website and the support address, when the build names them.
QString supportLine()
{
    const QString site = productWebsiteURL().toString();
    const QString mail = supportMailAddress();
    // With neither value there is no line at all, and bullets() then leaves the entry out of the
    // support item.
    if (site.isEmpty() && mail.isEmpty()) {
        return {};
    }
    // Reached when at least one value exists; the other is shown as a dash, so the sentence keeps
    // both of its halves.
    return foundation::localized(
        "官网：{0} · 支持邮箱：{1}",
        {site.isEmpty() ? QStringLiteral("—") : site, mail.isEmpty() ? QStringLiteral("—") : mail});
}

} // namespace

// Assembles the manual from the arguments in one pass. The position in the returned list is the
// section's index in the help window: sidebar row 0 is the first section appended here, so
// reordering the blocks below reorders the sidebar too.
QList<HelpSection> helpManual(const HelpShortcutRows& shortcutRows, const QString& screenshotFolderName,
                              const QString& recordingFolderName)
{
    // Each section is built in its own brace scope, which lets every block use the name "section"
    // and keeps one block from appending to another's items.
    QList<HelpSection> sections;
    {
        // The braces fill title, subtitle and items in the order HelpSection declares them; items
        // starts empty and is appended to below. Reordering the struct's two strings would
        // silently swap heading and subtitle.
        HelpSection section{
            foundation::localized("快速上手"), foundation::localized("第一次截图、拖用图片与系统权限说明。"), {}};
        // The menu name is localized on its own and inserted at {0}, so a translated sentence can
        // put it wherever its grammar needs it. The placeholder must survive in every translation.
        section.items.append(
            {foundation::localized("第一步：完成首次截图"),
             bullets({foundation::localized("按 Ctrl+Alt+S（或菜单「{0}」）拖出区域；按空格改为截取单个窗口。",
                                            {foundation::localized("框选截图")}),
                      foundation::localized("松开后图片已复制到剪贴板，并挂上屏幕顶部的展示架。")})});
        // Again one localized label per placeholder; the sentences without a placeholder take no
        // argument list.
        section.items.append(
            {foundation::localized("第二步：拖出使用或保存"),
             bullets({foundation::localized("单击展示架卡片再次复制；拖出即可放入聊天、文档或其他应用。"),
                      foundation::localized("双击打开预览与标注；菜单「{0}」打开最近一次截图。",
                                            {foundation::localized("继续编辑")}),
                      foundation::localized("展示架中的图片不会自动写入图片文件夹，需要保留时请保存。")})});
        section.items.append({foundation::localized("首次权限说明"),
                              bullets({foundation::localized("X11 桌面无需单独授权即可截图、取色与录屏。"),
                                       foundation::localized("滚动长截图通过 X 服务器模拟滚动，无需辅助功能授权。"),
                                       foundation::localized("麦克风：仅在录屏包含人声时使用。")})});
        // Appending copies the section, so it has to come after the last item: items added to the
        // local afterwards would not reach the list.
        sections.append(section);
    }
    {
        HelpSection section{foundation::localized("截图与长图"),
                            foundation::localized("按场景选用框选、窗口、全屏、定时或滚动长截图。"),
                            {}};
        // Adjacent string literals are joined by the compiler before the call, so a sentence
        // broken across source lines, even inside a word, reaches localized() as one string
        // without a gap.
        section.items.append({foundation::localized("框选、窗口与全屏"),
                              bullets({foundation::localized("框选截图：拖出区域，按空格截取单个窗口。"),
                                       foundation::localized("全屏截图：截取当前显示器。"),
                                       foundation::localized("定时截图：选定并调整区域（或切换全屏），灵动岛倒计时后截"
                                                             "取，适合悬停提示与右键菜单；倒计时中「{0}」可提前截取。",
                                                             {foundation::localized("立即抓")})})});
        // The speeds and the limits of 120 frames and 32000 pixels are fixed text, not read from a
        // constant. A change to those limits elsewhere does not reach this sentence. The start and
        // pause labels are localized separately and glued with a slash into the single argument
        // for {0}.
        section.items.append(
            {foundation::localized("滚动长截图"),
             bullets(
                 {foundation::localized(
                      "拖出区域或按空格选择窗口（保留窗口圆角与阴影，按住 Alt 去掉阴影）；选区底部敞开并有向下提示。"),
                  foundation::localized(
                      "在灵动岛中，空格或「{0}」控制滚动，按 1–4 切换 0.5x / 1x / 2x / 4x 速度，移动鼠标不会打断。",
                      {foundation::localized("开始") + QStringLiteral(" / ") + foundation::localized("暂停")}),
                  foundation::localized("回车或「{0}」拼接，Esc 取消；单张最高 120 帧 / 32000 像素。",
                                        {foundation::localized("完成")})})});
        sections.append(section);
    }
    {
        HelpSection section{
            foundation::localized("展示架与投送"),
            foundation::localized("管理顶部暂存卡片、多选拼图与投送、PDF 互转、隔空投送自动入架与误删撤销。"),
            {}};
        // The four badge names fill {0} to {3} in the order of the argument list, while "PDF" is
        // part of the sentence itself. Adding a badge means changing the sentence and the list
        // together.
        section.items.append(
            {foundation::localized("暂存与拖出"),
             bullets({foundation::localized("单击卡片复制，双击预览标注，拖出放入其他应用。"),
                      foundation::localized("本地图片、视频、PDF、文件或文件夹都可拖到展示架上；靠近时右上角「+"
                                            "」亮起提示；拖动中间胶囊可一次带走全部内容。"),
                      foundation::localized("卡片左下角标出「{0}」「{1}」「{2}」「{3}」「PDF」，撤销编辑后标记恢复。",
                                            {foundation::localized("长图"), foundation::localized("已编辑"),
                                             foundation::localized("已对比"), foundation::localized("已保存")}),
                      foundation::localized("右上角快捷截图按钮：长按在右侧展开其他模式，并记住上次选择；旁边的按钮挂上"
                                            "剪贴板图片或打开批量菜单。")})});
        // The "N" in the count label is literal text for the reader, not a placeholder. The
        // figures here (10 pictures, 2–4 for comparing, 1–10 for sending, 0–80 and 0–120 pixels)
        // are also written out by hand and have to be kept in step with the features they
        // describe.
        section.items.append(
            {foundation::localized("多选、拼图与隔空投送"),
             bullets({foundation::localized("长按图片卡片约 0.4 秒，或在 ⋯ 菜单选「{0}」，进入多选。",
                                            {foundation::localized("选择图片（拼图 / 对比）")}),
                      foundation::localized(
                          "最多可按顺序勾选 10 张图片，左上角依次编号，再次单击取消；Esc 或顶部 × 退出。"),
                      foundation::localized(
                          "灵动岛显示操作栏：按住「⋮⋮ 已选 N 张」按顺序拖出；右侧为竖向拼图、横向拼图、同步对比（2–4 "
                          "张）与投送（1–10 张）。"),
                      foundation::localized(
                          "拼图预览中拖动排序，间距 0–80px、边框 0–120px，可选背景色；「{0}」以原分辨率挂上架并复制。",
                          {foundation::localized("完成拼图")})})});
        // The second sentence names two menu entries, so the order of its arguments matters: {0}
        // is the entry that puts pages on the shelf, {1} the one that exports them to a folder.
        section.items.append(
            {foundation::localized("图片与 PDF 双向互转"),
             bullets({foundation::localized("右键图片卡片选「{0}」：标准页面的 PDF 挂上架并复制。",
                                            {foundation::localized("转为 PDF")}),
                      foundation::localized(
                          "右键 PDF 卡片：「{0}」按页序挂上并复制第 1 页，或「{1}」保存到文件夹。",
                          {foundation::localized("PDF 转为图片挂上架"), foundation::localized("导出全部页为图片")})})});
        // The same string serves as the item's heading and as the menu name quoted in its first
        // bullet, so both come out in the same wording.
        section.items.append(
            {foundation::localized("隔空投送入架"),
             bullets({foundation::localized("在菜单打开「{0}」后，下载文件夹中新收到的图片会挂上展示架。",
                                            {foundation::localized("隔空投送入架")}),
                      foundation::localized("仅入架模式会在入架后把下载文件移到废纸篓；入架并保留模式保留原文件；普通下"
                                            "载与非图片文件不受影响。")})});
        // The 3 uses, the 30 seconds and the 10 items are part of the translated sentences;
        // changing one means changing the sentence in each language.
        section.items.append(
            {foundation::localized("收起、静默与防误删"),
             bullets({foundation::localized("单击中间胶囊（或向上轻扫）收起展示架，鼠标移到屏幕顶部即可唤回；长按胶囊静"
                                            "默展示架，右键胶囊可全部复制、保存或清空。"),
                      foundation::localized("胶囊的悬停提示在四个操作各用过 3 次后隐藏。"),
                      foundation::localized("丢弃后 ⋯ 周围亮起 30 秒撤销环，30 秒内可用底部提示、⋯ 菜单或 Ctrl+Z "
                                            "恢复；已保存的文件不会被删除。"),
                      foundation::localized("最多暂存 10 项，超出时最早的一项被挤出。")})});
        sections.append(section);
    }
    {
        HelpSection section{foundation::localized("编辑与标注"),
                            foundation::localized("在预览或并排对比中画标注、写注释、选字、取色、量尺与加水印。"),
                            {}};
        // In the font size sentence the second plus of "Ctrl++" is the key itself, not a typing
        // slip.
        section.items.append(
            {foundation::localized("标注、画笔与注释"),
             bullets({foundation::localized("双击打开预览窗口：箭头、方框、画笔、注释、打码或水印。"),
                      foundation::localized("画笔画出的圆、椭圆、方框、直线或三角形停顿半秒后变为规整形状。"),
                      foundation::localized("注释模式下，「字体颜色 A」循环六种预设色（右键或长按自定义），− / + 或 "
                                            "Ctrl++ / Ctrl+− 调整字号（最小 10px）。"),
                      foundation::localized("并排对比窗口同样可以标注、打码、写注释并同步缩放。")})});
        section.items.append(
            {foundation::localized("选字、吸色、标尺与水印"),
             bullets({foundation::localized("预览中按 T 选字（Ctrl+A 全选），按 I 吸色，按 R "
                                            "打开像素标尺；离线识别简繁中文、英文、日文、德文与韩文。"),
                      foundation::localized("「{0}」可自由拖动（Shift 锁定水平或垂直，吸附窗口与界面边缘，按住 Ctrl "
                                            "跳过），或按空格锚定窗口，锚定时按住 Alt 探测内部区域。",
                                            {foundation::localized("屏幕像素标尺")}),
                      foundation::localized("水印可用图片 Logo 或自定义文字，滑块调整大小与边距。")})});
        // The caller's folder name goes in as {0} exactly as given, and the menu path as {1}. The
        // name is fixed once the string is built; a folder changed later shows up only in a manual
        // built anew.
        section.items.append(
            {foundation::localized("保存与退出"),
             bullets(
                 {foundation::localized("Ctrl+S 保存，Ctrl+Shift+S 另存为；撤销到原图或还原时展示架状态随之更新。"),
                  foundation::localized("工具栏左侧「✓ 完成」、最右「✕ 取消修改」；Esc 先退出当前工具，再关闭预览。"),
                  foundation::localized(
                      "当前截图保存位置：{0}，可在「{1}」中更改；展示架的圆角不会裁掉复制、拖出或保存的图片。",
                      {screenshotFolderName,
                       foundation::localized("截图") + QStringLiteral(" → ") + foundation::localized("截图设置")})})});
        sections.append(section);
    }
    {
        HelpSection section{foundation::localized("屏幕录制"),
                            foundation::localized("可调磁吸选区、灵动岛音画与光标开关、三档画质与独立存储。"),
                            {}};
        // The key combinations quoted here are the defaults and stay the same after the user
        // rebinds them. The live ones come from shortcutRows and appear in the shortcut section.
        section.items.append(
            {foundation::localized("开始、暂停、停止与防误删"),
             bullets(
                 {foundation::localized("从菜单、快捷键（默认 Ctrl+Alt+R / "
                                        "Ctrl+Alt+V）或展示架快捷按钮（长按选「{0}"
                                        "」）开始；拖动时选区吸附窗口与屏幕边缘（按住 Ctrl 跳过），空格选择单个窗口。",
                                        {foundation::localized("选区录屏")}),
                  foundation::localized("松开后选区仍可调整：拖动内部移动，8 "
                                        "个圆点或方向键调整大小；双击、「{0}」或回车锁定并转到灵动岛。",
                                        {foundation::localized("确认选区")}),
                  foundation::localized(
                      "灵动岛可切换区域或全屏、画质、系统声音、麦克风与「{0}」；「{1}"
                      "」暂停录制，停止后各段无损合并为一个视频。",
                      {foundation::localized("显示鼠标"),
                       foundation::localized("暂停") + QStringLiteral(" / ") + foundation::localized("继续")}),
                  foundation::localized("「{0}」在录制超过 5 秒时会再次确认；完成的视频保存并挂上展示架。",
                                        {foundation::localized("丢弃")})})});
        // The recording folder has its own argument, separate from the screenshot folder used in
        // the editing section. Its menu path is put together from three localized labels with
        // arrows between them, so a step renamed in the menu needs its label changed here as well.
        section.items.append(
            {foundation::localized("画质档位与存储位置"),
             bullets({foundation::localized(
                          "「{0}」（或灵动岛画质按钮）提供 4K · 60 帧（超清 HEVC）、2K · 60 帧（高清 H.264）与 1080p · "
                          "30 帧（轻量省空间）三档，并可分别开关系统声音、麦克风与鼠标。",
                          {foundation::localized("录屏") + QStringLiteral(" → ") + foundation::localized("录屏设置")}),
                      foundation::localized("当前录屏保存位置：{0}，在「{1}」中单独设置，与截图分开。",
                                            {recordingFolderName,
                                             foundation::localized("录屏") + QStringLiteral(" → ")
                                                 + foundation::localized("录屏设置") + QStringLiteral(" → ")
                                                 + foundation::localized("录屏保存位置…")})})});
        sections.append(section);
    }
    {
        HelpSection section{foundation::localized("快捷键参考"),
                            foundation::localized("查看当前全局键位，或在菜单里随时自定义与复位。"),
                            {}};
        // The one body not made by bullets(): a list such as two rows gives two tabbed lines,
        // which renderSection lays out as a table with keys on the left and actions from the tab
        // stop on.
        section.items.append({foundation::localized("当前全局快捷键"), shortcutList(shortcutRows)});
        // Kept as a separate item because an item body has a single layout: bullets and the tabbed
        // key list cannot share one string.
        section.items.append({foundation::localized("修改与恢复"),
                              bullets({foundation::localized("在菜单中单击功能右侧的快捷键，按下新组合即可保存。"),
                                       foundation::localized("Esc 取消 · Delete 清除 · 点旁边复位按钮恢复默认。"),
                                       foundation::localized("与其他快捷键冲突时会提示，并保留原设置。")})});
        sections.append(section);
    }
    {
        HelpSection section{foundation::localized("设置与排查"),
                            foundation::localized("外观、动效、多语言、音效触感与常见权限排查。"),
                            {}};
        // Menu paths are composed from localized parts and an arrow, so the translations hold the
        // labels and not the whole path.
        section.items.append(
            {foundation::localized("外观、动效与声音触感"),
             bullets({foundation::localized(
                          "在「{0}"
                          "」切换：展示架、胶囊、按钮与右键菜单、预览、对比窗口、使用说明与灵动岛一起变暗；关闭恢复浅色"
                          "；图片内容不变。",
                          {foundation::localized("设置") + QStringLiteral(" → ") + foundation::localized("深色主题")}),
                      foundation::localized(
                          "界面语言：6 套界面（简体中文、繁体中文、英文、日文、德文、韩文），跟随系统语言。"),
                      foundation::localized(
                          "微风轻摆：展示架打开时卡片轻轻摆动，在「{0}」切换，系统减少动态效果时停止。",
                          {foundation::localized("设置") + QStringLiteral(" → ") + foundation::localized("微风轻摆")}),
                      foundation::localized("音效与触感默认开启，可在「{0}」中分别关闭；悬停保持安静。",
                                            {foundation::localized("设置")})})});
        // The reset sentence lists by hand what is restored; a newly added setting is not
        // mentioned until it is written in here.
        section.items.append(
            {foundation::localized("开机启动与全部恢复预设"),
             bullets({foundation::localized("开机启动：亮起表示已启用，灰色表示关闭。"),
                      foundation::localized(
                          "菜单「{0}"
                          "」将快捷键、保存位置、外观、悬停提示、微风、音效触感、录屏画质与存储、录屏声音与鼠标、定时截"
                          "图框、注释字号与颜色及水印恢复为出厂设置；不会删除已保存文件和展示架内容。",
                          {foundation::localized("全部恢复预设…")})})});
        // supportLine() comes last in the list. It is localized already and may be empty, in which
        // case the item ends with the bullet before it.
        section.items.append(
            {foundation::localized("常见排查与支持"),
             bullets(
                 {foundation::localized("无法截图：确认当前会话运行在 X11 桌面上（Wayland 会话不受支持）。"),
                  foundation::localized("反馈与版本：菜单「{0}」显示版本、「{1}」开关与「{2}"
                                        "」；反馈仅在点击发送时提交一次，可选附带系统与权限摘要。",
                                        {foundation::localized("关于 Vorquell"), foundation::localized("自动检查更新"),
                                         foundation::localized("问题反馈…")}),
                  foundation::localized(
                      "截图与录屏不包含本程序自己的窗口；「{0}」或反馈窗口打开时会包含它们，便于截下问题。",
                      {foundation::localized("关于 Vorquell")}),
                  supportLine()})});
        sections.append(section);
    }
    return sections;
}

} // namespace vq::support
