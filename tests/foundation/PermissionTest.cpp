/*
 * Checks how a platform error is recognised as a refused screen capture, and how the alert that
 * sends the user to the system settings behaves. Most alert tests replace the message box with a
 * runner that records the content and returns a fixed choice, while a fake workspace records the
 * links opened. The last test runs the real box and presses its buttons from a timer.
 */
#include "foundation/Localized.h"
#include "foundation/PermissionAlert.h"
#include "foundation/PermissionError.h"
#include "platform/FakeWorkspace.h"
#include "platform/Services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vq;
using namespace vq::foundation;

TEST(ScreenCapturePermissionError, RecognisesTheDeclinedCodeAndDeclinedWording)
{
    const QString other = QStringLiteral("vorquell.other");
    // The code counts just together with its own domain: the same code under another domain is no
    // refusal, nor is -3802 in the right domain. Otherwise the wording decides, ignoring case, and
    // "declined" alone is not enough: "The request was declined" is false, while the texts that
    // also speak of the user, TCC or the screen are true.
    const struct {
        platform::PlatformError error;
        bool refused;
    } cases[] = {
        {{platform::kScreenCaptureStreamErrorDomain, platform::kScreenCaptureUserDeclinedCode, "stream failed"}, true},
        {{platform::kScreenCaptureStreamErrorDomain, -3802, "stream failed"}, false},
        {{other, platform::kScreenCaptureUserDeclinedCode, "stream failed"}, false},
        {{other, 1, "The user DECLINED the Capture"}, true},
        {{other, 1, "declined by TCC"}, true},
        {{other, 1, "Screen access was declined"}, true},
        {{other, 1, "The request was declined"}, false},
        {{other, 1, "capture failed"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isScreenCapturePermissionError(c.error), c.refused) << c.error.what();
    }
}

namespace {

class PermissionAlertTest : public ::testing::Test {
protected:
    void SetUp() override { overrideUILanguagesForTesting(QStringList{}); }
    void TearDown() override
    {
        // The runner set by answer() captures this, so it has to be dropped before the fixture is
        // destroyed.
        setPermissionAlertRunner({});
        overrideUILanguagesForTesting(std::nullopt);
    }

    void answer(PermissionAlertChoice choice)
    {
        // A second call to answer() swaps the choice but keeps what was recorded, so shown counts
        // the alerts of the whole test.
        setPermissionAlertRunner([this, choice](const PermissionAlertContent& content) {
            shown.push_back(content);
            return choice;
        });
    }

    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    platform::ScopedService<platform::Workspace> workspaceGuard{workspace};
    std::vector<PermissionAlertContent> shown;
};

const QString kLink = QStringLiteral("settings:privacy?pane=screen-capture");

} // namespace

TEST_F(PermissionAlertTest, OpeningTheSettingsOpensTheLink)
{
    answer(PermissionAlertChoice::OpenSettings);
    showPermissionAlert("需要屏幕录制权限", "请在系统设置中允许", kLink);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "需要屏幕录制权限");
    EXPECT_EQ(shown[0].informativeText, "请在系统设置中允许");
    // The caller passes no button texts; showPermissionAlert supplies both labels itself.
    EXPECT_EQ(shown[0].openSettingsButton, "打开系统设置");
    EXPECT_EQ(shown[0].laterButton, "稍后");
    EXPECT_EQ(workspace->opened(), QList<QUrl>{QUrl(kLink)});
}

TEST_F(PermissionAlertTest, LaterOrALinkThatDoesNotParseOpensNothing)
{
    answer(PermissionAlertChoice::Later);
    showPermissionAlert("m", "i", kLink);
    answer(PermissionAlertChoice::OpenSettings);
    // Three unusable links follow: an empty one, text without a scheme, and a host name with a
    // space in it.
    showPermissionAlert("m", "i", "");
    showPermissionAlert("m", "i", "not a link");
    showPermissionAlert("m", "i", "http://exa mple.com/");
    // One alert for Later and three for the bad links: an unusable link does not keep the alert
    // from being shown.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(workspace->opened().isEmpty());
}

TEST_F(PermissionAlertTest, TheMessageBoxOffersTheTwoButtonsInOrder)
{
    const PermissionAlertContent content{"m", "i", "打开系统设置", "稍后"};
    const auto press = [](int index) {
        // The box blocks in its own event loop, so the click has to be queued before it opens. The
        // zero timer fires once that loop runs, when the box is the active modal widget.
        QTimer::singleShot(0, [index] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QStringList texts;
            for (QAbstractButton* button : box->buttons()) {
                texts << button->text();
            }
            EXPECT_TRUE(texts.contains("打开系统设置") && texts.contains("稍后"));
            EXPECT_EQ(box->informativeText(), "i");
            const QString wanted = index == 0 ? "打开系统设置" : "稍后";
            // Buttons are matched by text because a message box arranges them according to the
            // platform's style.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == wanted) {
                    button->click();
                }
            }
        });
    };
    press(0);
    EXPECT_EQ(runPermissionAlertBox(content), PermissionAlertChoice::OpenSettings);
    press(1);
    EXPECT_EQ(runPermissionAlertBox(content), PermissionAlertChoice::Later);
}
