// The editor's watermark mode over a fake window: gestures, sizes, margins, colours, text,
// logo, applying and cancelling; and the text prompt driven without its modal loop.
#include "annotations/WatermarkDrawing.h"
#include "annotations/WatermarkOverlay.h"
#include "annotations/WatermarkSettings.h"
#include "editor/watermark/WatermarkMode.h"
#include "editor/watermark/WatermarkPromptButton.h"
#include "editor/watermark/WatermarkTextPrompt.h"
#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "platform/FakeClock.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "skin/Fonts.h"
#include "skin/toolbar/SliderSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace vq;
using namespace vq::editor;

namespace {

// Drives WatermarkMode through a fake host that records commits and messages instead of touching a
// window, and the text prompt as a plain widget fed with key events. Pointer input enters through
// handlePointer, with 1 for the press, 6 for a drag step and 2 for the release. The mode answers
// through the host, whose refreshToolbar passes the draft on to the overlay, where it can be
// checked. The switches in the fixture decide whether a commit or its copy fails. Draft,
// preferences and recorded lists carry over within a test, so the order of the steps matters.
struct WatermarkModeTest;

// The window as the test sees it: commits and badges are recorded, the rest does nothing.
struct FakeWatermarkHost final : WatermarkModeHost {
    explicit FakeWatermarkHost(WatermarkModeTest& test) : test(test) {}
    // The same size as the overlay and its image space, so pointer positions and image positions
    // are the same numbers.
    QSizeF sourceSize() const override { return {800, 600}; }
    // This and the other recording callbacks are defined below the fixture, because their bodies
    // need its complete type.
    void refreshToolbar() override;
    void showBadge(const QString& text, bool failure) override;
    void hideBadge() override {}
    void layoutSurface() override {}
    void focusCanvas() override {}
    void detachColorPanel() override {}
    void dismissPopup() override {}
    void updateHoverTracking() override {}
    bool commit(const std::optional<annotations::WatermarkMark>& mark, bool* copied) override;
    void presentMenu(skin::PirkMenuRows) override {}
    std::optional<QString> chooseLogoFile() override { return std::nullopt; }
    std::optional<std::pair<QString, double>> promptText(const QString&, double) override;
    void setSlider(const QString&, double, const QString&) override {}
    void openColorPanel(const QColor&) override {}
    WatermarkModeTest& test;
};

struct WatermarkModeTest : ::testing::Test {
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    // Installs the same object that the fixture keeps a pointer to, so tests can read back what
    // the mode stored.
    platform::ScopedService<platform::Preferences> preferencesGuard{preferences};
    annotations::WatermarkOverlay overlay;
    QList<std::optional<annotations::WatermarkMark>> commits;
    // False makes the host's commit fail as if the image could not be rendered; nothing is
    // recorded then.
    bool renders = true;
    // False lets the commit succeed but reports that the copy did not.
    bool copies = true;
    QStringList badges;
    QStringList failures;
    // What the host returns in place of a real dialog; empty unless a test sets it.
    std::optional<std::pair<QString, double>> promptAnswer;
    FakeWatermarkHost host{*this};
    // Declared last so that it is destroyed first, while the host, the overlay and the preferences
    // it works with still exist. Its end can still write settings, so this order matters.
    std::unique_ptr<WatermarkMode> mode;

    void SetUp() override
    {
        overlay.resize(800, 600);
        overlay.setImageSpace([] { return QSizeF(800, 600); }, [] { return QTransform(); });
        mode = std::make_unique<WatermarkMode>(&overlay, host);
    }

    // Press and release at one point with no drag step between, which the mode takes as a click.
    void click(QPointF p)
    {
        mode->handlePointer(1, p);
        mode->handlePointer(2, p);
    }

    // Takes the centre from the overlay's current placement, so it has to be asked for at the
    // moment of the click and not kept from an earlier state.
    QPointF guide(annotations::WatermarkPosition position) const
    {
        return watermarkGuideCentre(position, overlay.placement(), QSizeF(800, 600));
    }
};

void FakeWatermarkHost::refreshToolbar()
{
    // Needs test.mode to be set. The pointer is still empty while the mode's constructor runs and
    // is already empty during mode.reset(), so neither may ask for a refresh.
    test.mode->syncOverlay(std::nullopt);
}

void FakeWatermarkHost::showBadge(const QString& text, bool failure)
{
    (failure ? test.failures : test.badges).append(text);
}

// The return value tells whether the render worked, and copied separately whether the pasteboard
// got the image. On a failed render copied is left as it was. An empty mark is recorded too, since
// it stands for removing the watermark.
bool FakeWatermarkHost::commit(const std::optional<annotations::WatermarkMark>& mark, bool* copied)
{
    if (!test.renders) {
        return false;
    }
    test.commits.append(mark);
    *copied = test.copies;
    return true;
}

std::optional<std::pair<QString, double>> FakeWatermarkHost::promptText(const QString&, double)
{
    return test.promptAnswer;
}

} // namespace

TEST_F(WatermarkModeTest, AClickOnAGuidePlacesTheMarkAndAClickElsewhereDoesNothing)
{
    mode->begin(std::nullopt);
    EXPECT_TRUE(overlay.flags().active);
    click(QPointF(300, 150));
    // The draft exists as soon as the mode begins; its mark stays empty until something is placed.
    EXPECT_FALSE(mode->draft()->mark);
    click(guide(annotations::WatermarkPosition::topRight));
    ASSERT_TRUE(mode->draft()->mark);
    EXPECT_EQ(mode->draft()->mark->position, annotations::WatermarkPosition::topRight);
    // The overlay receives the mark through the host's refresh, so this also proves that placing a
    // mark triggers one.
    EXPECT_EQ(overlay.mark(), mode->draft()->mark);
}

TEST_F(WatermarkModeTest, AFreeDragTilesTheMarkFromEightPoints)
{
    mode->begin(std::nullopt);
    mode->handlePointer(1, QPointF(300, 150));
    // 7 points from the press are too few; the next step, at 8, starts the tiling.
    mode->handlePointer(6, QPointF(307, 150));
    EXPECT_FALSE(mode->draft()->mark);
    mode->handlePointer(6, QPointF(308, 150));
    ASSERT_TRUE(mode->draft()->mark);
    EXPECT_EQ(mode->draft()->mark->position, annotations::WatermarkPosition::tiled) << "before the release";
    // The release falls on the centre guide on purpose: after a drag it must not be taken for a
    // click on that guide.
    mode->handlePointer(2, guide(annotations::WatermarkPosition::center));
    EXPECT_EQ(mode->draft()->mark->position, annotations::WatermarkPosition::tiled) << "the release changes nothing";
}

TEST_F(WatermarkModeTest, DraggingACornerMarkChangesItsMarginWithDetents)
{
    mode->begin(std::nullopt);
    // Sets a known margin first, so the corner mark is laid out with 0.05 before its rectangle is
    // measured.
    mode->setMargin(false, false, 0.05);
    mode->setPosition(annotations::WatermarkPosition::bottomRight);
    const QRectF rect = watermarkMarkRect(*mode->draft()->mark, 800, 600);
    const QPointF start = rect.center();
    // The feedback object is shared beyond this test, so its play count is compared with an
    // earlier reading and not with a fixed number.
    auto& feedback = foundation::AppFeedback::shared();
    // A press inside a mark that sits in a corner starts a margin drag, not the free drag that
    // would tile it.
    mode->handlePointer(1, start);
    EXPECT_TRUE(mode->draft()->draggingCornerMargin);
    mode->handlePointer(6, start - QPointF(3, 0));
    EXPECT_EQ(mode->draft()->marginRatio, 0.05) << "under 4 points nothing moves";
    // Up and to the left moves a bottom-right mark inwards: a larger margin. 0.06 is 3 pixels
    // away on a 600-pixel side (0.01 x 600 / 2 per axis in the average).
    const quint64 before = feedback.playRequestCount();
    mode->handlePointer(6, start - QPointF(6, 6));
    EXPECT_EQ(mode->draft()->marginRatio, 0.06);
    EXPECT_TRUE(overlay.flags().showingMarginGuides);
    // Moving on by 0.2 points stays within the detent's pull: the ratio is held at exactly 0.06
    // and no second sound is requested.
    mode->handlePointer(6, start - QPointF(6.2, 6.2));
    EXPECT_EQ(mode->draft()->marginRatio, 0.06);
    EXPECT_EQ(feedback.playRequestCount(), before + 1) << "the detent sounds once";
    // 500 points on a 600-pixel side ask for far more than the largest margin, so the ratio stops
    // at 0.25, in the draft and in the mark alike.
    mode->handlePointer(6, start - QPointF(500, 500));
    EXPECT_EQ(mode->draft()->marginRatio, 0.25);
    EXPECT_EQ(mode->draft()->mark->marginRatio, 0.25);
    // The release hides the guides and leaves the final ratio in the preferences.
    mode->handlePointer(2, start - QPointF(500, 500));
    EXPECT_FALSE(overlay.flags().showingMarginGuides);
    EXPECT_EQ(preferences->value(skin::kWatermarkMarginSetting.key)->toDouble(), 0.25);
}

TEST_F(WatermarkModeTest, ApplyingMakesOneStepOnlyForAChange)
{
    mode->begin(std::nullopt);
    // Applying with nothing placed counts as success and ends the mode, but asks the host for no
    // commit.
    EXPECT_TRUE(mode->apply());
    EXPECT_TRUE(commits.isEmpty()) << "nothing placed: nothing to apply";
    EXPECT_FALSE(mode->active());

    mode->begin(std::nullopt);
    mode->setPosition(annotations::WatermarkPosition::topRight);
    // With a failed render apply() returns false and the draft survives, so the same placement can
    // be applied again once rendering works.
    renders = false;
    EXPECT_FALSE(mode->apply());
    EXPECT_TRUE(mode->active()) << "a failed render keeps the mode";
    EXPECT_EQ(failures.last(), "水印未能应用，请重试或取消");
    renders = true;
    EXPECT_TRUE(mode->apply());
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0]->position, annotations::WatermarkPosition::topRight);
    EXPECT_EQ(badges.last(), "已添加水印 · 可撤销");

    // Removing the applied mark is a change too; a failed copy keeps it applied.
    mode->begin(commits[0]);
    // The draft still equals the mark that begin() received, so no second undo step is made.
    EXPECT_TRUE(mode->apply());
    EXPECT_EQ(commits.size(), 1) << "unchanged";
    mode->begin(commits[0]);
    // Clearing leaves the draft without a mark, which differs from the applied one and therefore
    // has to be committed.
    mode->performToolbarAction(QStringLiteral("wmClear"));
    copies = false;
    // Still true: the commit stands, and only the message tells of the failed copy.
    EXPECT_TRUE(mode->apply());
    ASSERT_EQ(commits.size(), 2);
    EXPECT_FALSE(commits[1]);
    EXPECT_EQ(failures.last(), "水印已保留，复制失败，请点复制重试");

    // Cancelling leaves everything as it was.
    mode->begin(std::nullopt);
    mode->setPosition(annotations::WatermarkPosition::center);
    mode->performToolbarAction(QStringLiteral("wmCancel"));
    EXPECT_FALSE(mode->active());
    // Still the two earlier commits: the cancelled placement never reached the host.
    EXPECT_EQ(commits.size(), 2);
}

TEST_F(WatermarkModeTest, SizesColoursAndTextFollowTheContentKind)
{
    mode->begin(std::nullopt);
    // loadLogo takes a path, so a real file is needed; the temporary folder removes it when the
    // test ends.
    QImage logoImage(40, 20, QImage::Format_ARGB32_Premultiplied);
    logoImage.fill(Qt::red);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logoImage.save(path));
    mode->loadLogo(path);
    ASSERT_TRUE(mode->draft()->content.hasLogo());
    EXPECT_EQ(preferences->value(annotations::kWatermarkContentSetting.key)->toString(), "logo");

    // With a logo the colour does not change; a size from the logo menu keeps the logo, one
    // from the text menu switches to the text.
    const annotations::WatermarkColor before = mode->draft()->content.color;
    mode->performToolbarAction(QStringLiteral("wmColor"));
    EXPECT_EQ(mode->draft()->content.color, before);
    // Rows are picked by position, so a row added to either menu shifts the indices used here and
    // below.
    mode->logoMenuRows()[4].action(); // "大号" 2
    EXPECT_TRUE(mode->draft()->content.hasLogo());
    EXPECT_EQ(mode->draft()->content.scale, 2);
    mode->textMenuRows()[5].action(); // "超大" 4
    EXPECT_FALSE(mode->draft()->content.hasLogo());
    // No text has been entered yet, so switching away from the logo brings up the default one.
    EXPECT_EQ(mode->draft()->content.text, "Vorquell");
    EXPECT_EQ(badges.last(), "水印大小：400%");

    // With text showing, the same action now moves on to the second preset and stores its hex
    // form.
    mode->performToolbarAction(QStringLiteral("wmColor"));
    EXPECT_EQ(mode->draft()->content.color, annotations::watermarkColorPresets()[1].value);
    EXPECT_EQ(preferences->value(annotations::kWatermarkColorSetting.key)->toString(),
              annotations::watermarkColorPresets()[1].value.hexString());

    // Blank text is refused as a whole, and the current text stays in place.
    promptAnswer = std::make_pair(QStringLiteral("   "), 1.0);
    mode->editText();
    EXPECT_EQ(failures.last(), "水印文字不能为空");
    EXPECT_EQ(mode->draft()->content.text, "Vorquell");
    // The text loses its outer spaces, and the size 20 is cut to the largest allowed, 10.
    promptAnswer = std::make_pair(QStringLiteral("  Studio  "), 20.0);
    mode->editText();
    EXPECT_EQ(mode->draft()->content.text, "Studio");
    EXPECT_EQ(mode->draft()->content.scale, 10);
    EXPECT_EQ(preferences->value(annotations::kWatermarkLabelSetting.key)->toString(), "Studio");

    // An unreadable logo changes nothing and says so.
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    mode->loadLogo(broken);
    EXPECT_EQ(failures.last(), "无法读取 Logo，请使用 PNG、JPEG 或 TIFF 图片");
    // The content stays the text "Studio" that was set before the failed load.
    EXPECT_FALSE(mode->draft()->content.hasLogo());
}

TEST_F(WatermarkModeTest, ASliderDragWritesItsSettingsOnceItRests)
{
    // Installed before the mode begins, so that the delay before writing runs on this clock and
    // advances only when the test says so.
    auto clock = std::make_shared<platform::FakeClock>();
    platform::ScopedService<platform::Clock> clockGuard(clock);
    mode->begin(std::nullopt);
    mode->setPosition(annotations::WatermarkPosition::tiled);
    // The starting values are set before the counter below is connected, so any write they cause
    // is not counted.
    mode->setScale(false, false, false, 1.0);
    mode->setMargin(false, false, 0.05);
    int writes = 0;
    QObject::connect(preferences.get(), &platform::Preferences::changed, [&writes] { ++writes; });
    // Twenty steps of 0.016 each: the scale ends at 1.0 + 0.02 x 20 = 1.4 and the margin at 0.05 +
    // 0.001 x 20 = 0.07.
    for (int i = 1; i <= 20; ++i) {
        mode->setScale(false, false, true, 1.0 + 0.02 * i);
        mode->setMargin(false, true, 0.05 + 0.001 * i);
        clock->advance(0.016);
    }
    EXPECT_EQ(writes, 0) << "no preference write while the sliders move";
    EXPECT_DOUBLE_EQ(mode->draft()->content.scale, 1.4) << "the mark follows every step";
    // Once the rest has passed, the last values are the ones stored.
    clock->advance(WatermarkMode::kSettingsRest);
    EXPECT_DOUBLE_EQ(preferences->value(skin::kWatermarkTextScaleSetting.key)->toDouble(), 1.4);
    EXPECT_DOUBLE_EQ(preferences->value(skin::kWatermarkMarginSetting.key)->toDouble(), 0.07);
    // From here on the clock stands still, so the next values can reach the preferences only
    // through apply() and the mode's destructor.
    const int settled = writes;

    // A drag cut short by the mode's end is still kept; so is one whose mode goes at once.
    mode->setScale(false, false, true, 1.6);
    mode->apply();
    EXPECT_DOUBLE_EQ(preferences->value(skin::kWatermarkTextScaleSetting.key)->toDouble(), 1.6);
    mode->begin(std::nullopt);
    mode->setMargin(false, true, 0.09);
    mode.reset();
    EXPECT_DOUBLE_EQ(preferences->value(skin::kWatermarkMarginSetting.key)->toDouble(), 0.09);
    EXPECT_GT(writes, settled);
}

TEST(WatermarkMarginLabel, NamesPresetsAndClamps)
{
    EXPECT_EQ(watermarkMarginLabel(0.04), "标准 · 4.0%");
    EXPECT_EQ(watermarkMarginLabel(0.05), "5.0%");
    // Anything above the largest margin is labelled as that limit, 0.25.
    EXPECT_EQ(watermarkMarginLabel(0.3), "25.0%");
    // Comparisons with NaN are false, so an ordinary clamp would let it through; it has to end at
    // the lower limit, 0.5%.
    EXPECT_EQ(watermarkMarginLabel(std::nan("")), "0.5%");
}

TEST(WatermarkTextPromptTest, ChipsChooseTheSizeAndKeysCloseThePrompt)
{
    struct Case {
        double scale;
        qsizetype selected; // -1: none
        double returned;
    };
    // 3.99 is near enough to mark the fourth chip but is returned as it is, not rounded to the
    // chip's size. 3 is near no chip and is kept. 20 and 0.1 lie outside the range and come back
    // as its ends, 10 and 0.4.
    for (const Case& c :
         {Case{1.0, 1, 1.0}, Case{3.99, 3, 3.99}, Case{3, -1, 3}, Case{20, -1, 10}, Case{0.1, -1, 0.4}}) {
        WatermarkTextPrompt prompt(QStringLiteral("Label"), c.scale);
        for (qsizetype i = 0; i < prompt.chips().size(); ++i) {
            // An index never equals -1, so for those cases every chip must be unselected.
            EXPECT_EQ(prompt.chips()[i]->selected(), i == c.selected) << c.scale;
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // Sending the key straight to the field closes the prompt without an event loop or a
        // visible window.
        QCoreApplication::sendEvent(prompt.field(), &enter);
        ASSERT_TRUE(prompt.result());
        EXPECT_DOUBLE_EQ(prompt.result()->second, c.returned);
    }
    WatermarkTextPrompt prompt(QStringLiteral("Label"), 1);
    EXPECT_EQ(prompt.chips()[4]->x(), qRound(245.6));
    prompt.chips()[4]->click();
    EXPECT_TRUE(prompt.chips()[4]->selected());
    EXPECT_FALSE(prompt.chips()[1]->selected());
    EXPECT_FALSE(prompt.result()) << "a chip leaves the prompt open";
    prompt.field()->setText(QStringLiteral("  "));
    prompt.confirmButton()->click();
    // The prompt neither trims nor refuses blank text; that is left to the mode's editText(). The
    // 8.0 comes from the fifth chip.
    EXPECT_EQ(prompt.result(), std::make_pair(QStringLiteral("  "), 8.0)) << "the text is returned unchanged";

    // A fresh prompt is needed, because the first one already holds a result; Escape must leave
    // this one without any.
    WatermarkTextPrompt cancelled(QStringLiteral("Label"), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(cancelled.field(), &escape);
    EXPECT_FALSE(cancelled.result());
}

// The prompt sizes itself by its texts: in every shipped language the instruction shows whole
// (wrapped when long), every size chip and button holds its title, and nothing leaves the panel.
TEST(WatermarkTextPromptTest, EveryLanguagesTextsFitThePanel)
{
    for (const char* language : {"zh-Hans", "en", "de", "ja", "ko", "zh-Hant"}) {
        SCOPED_TRACE(language);
        // Set before the prompt is built, so that its texts and the sizes derived from them are in
        // this language.
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        WatermarkTextPrompt prompt(QStringLiteral("Label"), 1);
        const QRect panel = prompt.rect();
        for (QWidget* child : prompt.findChildren<QWidget*>()) {
            // A nested child's position is relative to its own parent, so it is mapped to the
            // prompt before the comparison.
            EXPECT_TRUE(panel.contains(QRect(child->mapTo(&prompt, QPoint(0, 0)), child->size())))
                << child->metaObject()->className();
        }
        for (QLabel* label : prompt.findChildren<QLabel*>()) {
            const QFontMetrics metrics(label->font());
            // A wrapping label is checked by the height it needs at its width, a single-line one
            // by the length of its text.
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            } else {
                EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
            }
        }
        QList<WatermarkPromptButton*> buttons = prompt.chips();
        buttons << prompt.cancelButton() << prompt.confirmButton();
        for (WatermarkPromptButton* button : buttons) {
            const bool chip = button->style() == WatermarkPromptButton::Style::chip;
            // Chips and the two closing buttons are measured with different font sizes, 12 and 14;
            // the 8 added below keeps some room around the title.
            const QFontMetricsF metrics(chip ? skin::interfaceFont(12, QFont::DemiBold)
                                             : skin::interfaceFont(14, QFont::DemiBold));
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + 8, button->width()) << button->text().toStdString();
        }
    }
    foundation::overrideUILanguagesForTesting(std::nullopt);
}
