/*
 * Checks the recording bar in three ways: the arithmetic that places its controls, the pixels it
 * paints, and the identifiers and tooltips it gives for a point. The layout test works on plain
 * numbers and needs no services. The other tests share a fixture that puts fakes in place of the
 * clock, capture, preferences, mounts and sound, then drive one recorder from set-up through
 * recording, and in two of them on to paused. The bar takes its state from that recorder, so a
 * test waits for the phase before it looks at the bar. Rectangles hold for one size and one phase:
 * resize first, then ask for the layout, and ask again after a phase change.
 */
#include "RecordingFixture.h"

#include "foundation/Localized.h"
#include "platform/FakeClock.h"
#include "platform/FakeMounts.h"
#include "platform/FakeSoundOutput.h"
#include "platform/Preferences.h"
#include "recording/RegionRecorder.h"
#include "recording/capture/FakeCaptureBackend.h"
#include "recording/ui/RecordingBar.h"
#include "recording/ui/RecordingBarLayout.h"
#include "recording/ui/RecordingPanel.h"
#include "skin/FloatingWindow.h"
#include "support/TempHome.h"

#include "skin/Fonts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::recording;

// Works in from the right edge with a margin of 16: at width 640 cancel starts at 640 - 16 - 50 =
// 574, and the action button, 8 further left, at 574 - 8 - 150 = 416. Both are 34 high, centred in
// 80, hence y = 23.
TEST(RecordingBarLayout, ButtonsRightAlignedAndPillsOnlyWhereTheyFit)
{
    RecordingBarMeasures m;
    m.statusText = 60;
    m.cancel = 50;
    m.action = 150;
    m.pause = 60;
    m.systemAudio = m.microphone = m.cursor = 74;
    const RecordingBarLayout setUp = RecordingBarLayout::make({640, 80}, m, false, true, true);
    EXPECT_EQ(setUp.cancel, QRectF(574, 23, 50, 34));
    EXPECT_EQ(setUp.action, QRectF(416, 23, 150, 34));
    EXPECT_TRUE(setUp.pillsShown);
    // The status gets its text width plus 4, so it ends at 80, and the pills start 10 after it, at
    // 90.
    EXPECT_EQ(setUp.status, QRectF(16, 11, 64, 21));
    EXPECT_EQ(setUp.systemAudio, QRectF(90, 10.5, 74, 22));
    EXPECT_EQ(setUp.cursor.right(), 90 + 74 * 3 + 12);
    // The text column ends 14 before the action button: 416 - 14 - 16 leaves 386.
    EXPECT_EQ(setUp.summary, QRectF(16, 35, 386, 16));

    // Too narrow for the pills: the status takes the whole text width.
    const RecordingBarLayout narrow = RecordingBarLayout::make({540, 80}, m, false, true, true);
    // Pills would still end at 324 here, but the action button now starts at 540 - 16 - 50 - 8 -
    // 150 = 316, so they would run into it. The width below which they go is the 564 that
    // fittingWidth gives further down.
    EXPECT_FALSE(narrow.pillsShown);
    EXPECT_EQ(narrow.status, QRectF(16, 10, 286, 21));
    // Recording: no cancel, the pause beside the action button, no pills.
    const RecordingBarLayout live = RecordingBarLayout::make({640, 80}, m, true, false, false);
    // Without a cancel button the action moves into its place at the margin, 640 - 16 - 150 = 474,
    // and the pause ends 8 before it.
    EXPECT_EQ(live.action, QRectF(474, 23, 150, 34));
    EXPECT_EQ(live.pause, QRectF(406, 23, 60, 34));
    EXPECT_FALSE(live.pillsShown);
    EXPECT_TRUE(live.cancel.isEmpty());

    // The sum reads from the right edge to the left one: margin, cancel, gap, action, 16 clear,
    // three pills with two gaps of 6, 10 clear, status, margin.
    EXPECT_EQ(RecordingBarLayout::fittingWidth(m), 16 + 50 + 8 + 150 + 16 + 74 * 3 + 12 + 64 + 10 + 16);
    EXPECT_EQ(recordingPlainButtonWidth(0), 50);
    // A lower limit applies: the parts used in the next line would give only 30 + 43.5 + 16 = 89.5
    // for this label.
    EXPECT_EQ(recordingPrimaryButtonWidth(30, 0), 116);
    // Each text width is rounded up before the fixed parts are added, and the sum once more: 61 +
    // 43.5 + 41 + 16 = 161.5 becomes 162.
    EXPECT_EQ(recordingPrimaryButtonWidth(60.2, 40.1), std::ceil(61 + 43.5 + 41 + 16));
    EXPECT_EQ(recordingPillWidth(40.5), 71);
}

namespace {

// Members are built in this order and destroyed in reverse, so each fake must stay above the guard
// that takes it. A recorder made inside a test is a local and is gone before the guards are.
class RecordingBarLook : public ::testing::Test {
public:
    test::TempHome home;
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard{clock};
    std::shared_ptr<recording::FakeCaptureBackend> backend = std::make_shared<recording::FakeCaptureBackend>();
    platform::ScopedService<platform::CaptureBackend> backendGuard{backend};
    platform::ScopedService<platform::Preferences> preferencesGuard{std::make_shared<platform::MemoryPreferences>()};
    platform::ScopedService<platform::Mounts> mountsGuard{std::make_shared<platform::FakeMounts>()};
    platform::ScopedService<platform::SoundOutput> soundsGuard{std::make_shared<platform::FakeSoundOutput>()};

    // Builds a recorder for a 160 by 96 display whose capture area is the whole display. Call it
    // from a test body, when the fixture's services are already in place.
    std::unique_ptr<RegionRecorder> make()
    {
        auto screen = std::make_shared<platform::ScreenInfo>();
        screen->displayNumber = 1;
        screen->frame = QRectF(0, 0, 160, 96);
        RegionRecorder::Options options;
        options.screen = screen;
        options.destination = home.file("Videos/Vorquell/Recordings");
        options.quality = RecordingQuality::fullHD1080p30;
        options.shortcutLabel = QStringLiteral("Ctrl+Alt+R");
        options.captureRect = QRectF(0, 0, 160, 96);
        auto recorder = std::make_unique<RegionRecorder>(options);
        // A fixed 10 GiB is reported for whatever path is asked about, so the free space of the
        // machine running the tests plays no part. The cast comes before the shift because 10 <<
        // 30 does not fit in a 32-bit int.
        recorder->setCapacityProbe([](const QString&) { return std::optional<qint64>(qint64(10) << 30); });
        return recorder;
    }
};

// Paints the bar into an image at one pixel per point, without showing it on a display. The fill
// is needed because a new QImage starts with undefined pixels, which would show wherever the bar
// paints nothing.
QImage shot(RecordingBar& bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image);
    return image;
}

// How many glyphs of text no installed font has: each would show as an empty box.
int missingGlyphs(const QString& text, const QFont& font)
{
    // A text layout falls back to other installed fonts for characters the given one lacks, so
    // index 0, the missing glyph, is left only where that failed too. The line must be created and
    // the layout ended before there are glyph runs to read.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            missing += glyph == 0 ? 1 : 0;
        }
    }
    return missing;
}

} // namespace

// Runs the same picture check in each of the three phases, on one bar that lives through all of
// them, so anything a phase or a change of look leaves behind carries into the next.
TEST_F(RecordingBarLook, SetUpRecordingAndPausedInBothLooks)
{
    auto recorder = make();
    RecordingBar bar(*recorder);
    // The bar asks for the width it needs but gets at most 780, the same limit the language test
    // uses.
    bar.resize(int(std::min(bar.fittingWidth(), 780.0)), 80);
    const QByteArray folder = qgetenv("VORQUELL_TEST_PICTURES");
    const auto keep = [&](const QString& name) {
        EXPECT_EQ(missingGlyphs(recorder->chrome().statusText, skin::interfaceFont(13.5, QFont::DemiBold)), 0)
            << name.toStdString() << ": " << recorder->chrome().statusText.toStdString();
        for (bool dark : {true, false}) {
            bar.setDark(dark);
            const QImage image = shot(bar);
            // The body is drawn in the look's colour: the bar is never left blank.
            const QColor middle = image.pixelColor(image.width() / 2, 4);
            // The sample is taken in the middle, 4 points down, above the status and summary
            // lines, so that it meets the background and not text.
            EXPECT_EQ(dark ? middle.lightness() < 80 : middle.lightness() > 200, true) << name.toStdString();
            if (!folder.isEmpty()) {
                image.save(QString::fromLocal8Bit(folder) + "/recording-bar-" + name + (dark ? "-dark" : "-light")
                           + ".png");
            }
        }
    };
    EXPECT_TRUE(bar.currentLayout().pillsShown);
    keep("setup");
    recorder->begin();
    // The phase is waited for, since begin() need not have reached recording when it returns. The
    // layout checks below depend on it.
    ASSERT_TRUE(test::waitUntil([&] { return recorder->phase() == RecordingPhase::recording; }));
    EXPECT_FALSE(bar.currentLayout().pillsShown);
    EXPECT_FALSE(bar.currentLayout().pause.isEmpty());
    keep("recording");
    recorder->pause();
    ASSERT_TRUE(test::waitUntil([&] { return recorder->phase() == RecordingPhase::paused; }));
    // The session's amber survives a change of look.
    EXPECT_EQ(recorder->chrome().statusColor, QColor(0xF5, 0xA6, 0x23));
    EXPECT_TRUE(recorder->chrome().statusPauseMark);
    keep("paused");
    recorder->cancel();
}

// Every shipped language at the width the panel gives the bar, at scale 1 and 1.5: the status,
// summary and destination lines are drawn whole and the set-up's switches are shown.
TEST_F(RecordingBarLook, EveryLanguageReadsWholeAtBothScales)
{
    const QByteArray folder = qgetenv("VORQUELL_TEST_PICTURES");
    // Half a point of slack keeps rounding in the measured text width from counting as cut-off
    // text.
    const auto whole = [](const QFont& font, const QString& text, const QRectF& room) {
        return QFontMetricsF(font).horizontalAdvance(text) <= room.width() + 0.5;
    };
    for (const char* language : {"zh-Hans", "zh-Hant", "en", "de", "ja", "ko"}) {
        // The language is set before the recorder and bar exist, so texts they take while being
        // built are in it as well. Both are made anew for each language.
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        auto recorder = make();
        RecordingBar bar(*recorder);
        const auto check = [&](const char* phase) {
            // Each phase sizes the bar again because its labels differ. Rounding up matters: a
            // wish for 610.2 points cut down to 610 would leave the bar narrower than it asked to
            // be.
            bar.resize(int(std::ceil(std::min(bar.fittingWidth(), 780.0))), 80);
            const RecordingBarLayout layout = bar.currentLayout();
            const RecordingChrome& c = recorder->chrome();
            const QString where = QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(phase));
            SCOPED_TRACE(where.toStdString());
            // While paused, a mark stands in front of the status text and takes 17 points from the
            // left of its room.
            const double mark = c.statusPauseMark ? 17 : 0;
            EXPECT_TRUE(
                whole(skin::interfaceFont(13.5, QFont::DemiBold), c.statusText, layout.status.adjusted(mark, 0, 0, 0)))
                << c.statusText.toStdString();
            EXPECT_TRUE(whole(skin::interfaceFont(11), recorder->summaryText(), layout.summary))
                << recorder->summaryText().toStdString();
            const QString destination =
                foundation::localized(QStringLiteral("保存到：{0}"), {QFileInfo(recorder->destination()).fileName()});
            EXPECT_TRUE(whole(skin::interfaceFont(10), destination, layout.destination)) << destination.toStdString();
            for (const double scale : {1.0, 1.5}) {
                // The image holds device pixels and the ratio maps the bar's points onto them: at
                // 1.5 a height of 80 becomes 120 rows. The ratio has to be set before the bar is
                // rendered.
                QImage image(QSizeF(QSizeF(bar.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                image.fill(Qt::transparent);
                bar.render(&image);
                if (!folder.isEmpty()) {
                    image.save(QStringLiteral("%1/recording-bar-%2-%3-%4x.png")
                                   .arg(QString::fromLocal8Bit(folder), QLatin1String(language), QLatin1String(phase))
                                   .arg(scale));
                }
            }
        };
        check("setup");
        // Fails for a language whose wish exceeds the 780 limit by enough to push the pills out;
        // the message prints the width it asked for.
        EXPECT_TRUE(bar.currentLayout().pillsShown) << language << " asks for " << bar.fittingWidth();
        recorder->begin();
        ASSERT_TRUE(test::waitUntil([&] { return recorder->phase() == RecordingPhase::recording; }));
        check("recording");
        recorder->pause();
        ASSERT_TRUE(test::waitUntil([&] { return recorder->phase() == RecordingPhase::paused; }));
        check("paused");
        recorder->cancel();
    }
    // The override is not tied to the fixture, so it is taken back by hand; the next test compares
    // with the Chinese texts.
    foundation::overrideUILanguagesForTesting(std::nullopt);
}

// What the set-up's bar says before anything happens, where its controls are found by their
// identifiers, what the switches explain, and the panel that holds it (hidden in island mode).
TEST_F(RecordingBarLook, ReadyBarIdentifiersTooltipsAndItsPanel)
{
    auto recorder = make();
    EXPECT_EQ(recorder->chrome().statusText, QStringLiteral("准备录屏"));
    recorder->switchToFullScreen();
    EXPECT_EQ(recorder->chrome().statusText, QStringLiteral("准备录屏")) << "the summary line carries the change";

    RecordingPanel panel(*recorder);
    EXPECT_EQ(panel.window().windowTitle(), QStringLiteral("Vorquell · 选区录屏"));
    panel.present(true);
    EXPECT_FALSE(panel.isVisible());
    RecordingBar& bar = panel.bar();
    // The panel stays hidden, so the bar is given its size here. The rectangles below are taken
    // from the layout that follows from it.
    bar.resize(int(std::min(bar.fittingWidth(), 780.0)), 80);
    const RecordingBarLayout layout = bar.currentLayout();
    ASSERT_TRUE(layout.pillsShown);
    // One control: where it lies, the identifier expected at its centre and its tooltip, where an
    // empty string means that none is expected.
    struct Control {
        QRectF rect;
        const char* identifier;
        const char* toolTip;
    };
    const Control controls[] = {
        {layout.systemAudio, "pirk-record-system-audio", "录制电脑播放的系统音频"},
        {layout.microphone, "pirk-record-microphone", "同时录制麦克风声音"},
        {layout.cursor, "pirk-record-cursor", "在录屏画面中显示或隐藏鼠标指针"},
        {layout.action, "pirk-record-action", ""},
        {layout.cancel, "pirk-record-cancel", ""},
        {layout.status, "pirk-record-status", ""},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(bar.identifierAt(c.rect.center()), QString::fromUtf8(c.identifier));
        EXPECT_EQ(bar.toolTipAt(c.rect.center()), QString::fromUtf8(c.toolTip));
    }
    // This point lies left of the 16-point margin and below the summary line, where there is no
    // control.
    EXPECT_TRUE(bar.identifierAt(QPointF(2, 78)).isEmpty());
    recorder->begin();
    ASSERT_TRUE(test::waitUntil([&] { return recorder->phase() == RecordingPhase::recording; }));
    // The layout is fetched again because the pause button has a place only once recording runs;
    // the rectangles above belong to set-up.
    EXPECT_EQ(bar.identifierAt(bar.currentLayout().pause.center()), QStringLiteral("pirk-record-pause"));
    recorder->cancel();
}
