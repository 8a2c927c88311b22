// Help, About and the feedback form as the shell opens them over the shelf.
#include "app/PirkApp.h"
#include "app/ShellPeers.h"
#include "app/SupportWindows.h"
#include "support/TempHome.h"
#include "support/feedback/BugFeedbackController.h"
#include "support/feedback/FeedbackAttachments.h"
#include "ShellFakes.h"
#include "ShellAccess.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::app;
using vq::app::test::shell;

namespace {

// A shelf that counts how often it was folded away and offers one newest image.
class FoldingShelf final : public ShelfPort {
public:
    int clearances = 0;
    // A null image until a test sets it, which stands for a shelf holding no picture of its own.
    QImage latest;
    bool isShelfEnabled() const override { return true; }
    bool isBreezeEnabled() const override { return true; }
    void setBreezeEnabled(bool) override {}
    void applyDarkTheme(bool) override {}
    void setPaused(bool) override {}
    void schedulePointerTick(double) override {}
    bool isRevealed() const override { return true; }
    void reveal(double) override {}
    void showStatus(const QString&, double) override {}
    int recordCount() const override { return 1; }
    void importFiles(const QStringList&, qsizetype, std::function<void(const QString&)>) override {}
    void hangRecording(const QString&, std::function<void(const std::optional<QString>&)>) override {}
    void restoreDefaults(bool) override {}
    void flushPendingWrites() override {}
    void purgeDiscarded() override {}
    QString saveItem(const QUuid&) override { return {}; }
    // The menu header's newest item may be a file's poster; the form must not take it.
    std::optional<RecentItem> recentItem() override
    {
        // Always offers an image, even while latest is null. A form that took its picture from
        // here would attach something in the first half of the poster test.
        return RecentItem{QUuid::createUuid(), QImage(4, 4, QImage::Format_RGB32)};
    }
    QImage itemImage(const QUuid&) const override { return QImage(4, 4, QImage::Format_RGB32); }
    QImage latestImage() const override { return latest; }
    void clearAway() override { ++clearances; }
};

// Runs a PirkApp whose shelf is a FoldingShelf, so a test can open windows through the shell and
// read the effect off the shelf.
class SupportWindowsTest : public ::testing::Test, protected vq::app::test::ShellFakes {
protected:
    SupportWindowsTest()
    {
        auto shelf = std::make_unique<FoldingShelf>();
        // The raw pointer is taken before the move, since the shell's peers own the shelf
        // afterwards. It is valid until the destructor replaces that shelf.
        m_shelf = shelf.get();
        shell(m_app).peers().setShelf(std::move(shelf));
    }
    // Runs before the members are destroyed, so the shelf is taken out while the app still exists.
    ~SupportWindowsTest() override { shell(m_app).peers().setShelf(nullptr); }

    // Declared before m_app, so the temporary home exists before the app is constructed and is
    // removed after the app is gone.
    vq::test::TempHome m_home;
    PirkApp m_app;
    FoldingShelf* m_shelf = nullptr;
};

} // namespace

TEST_F(SupportWindowsTest, EachWindowFoldsTheShelfAwayBeforeItOpens)
{
    SupportWindows& windows = shell(m_app).supportWindows();
    windows.showHelp();
    EXPECT_EQ(m_shelf->clearances, 1);
    windows.showAbout();
    windows.showAbout(); // raised again: the shelf may have come down meanwhile
    // One clearance from Help and two from About, as the second call counts although the window is
    // already open.
    EXPECT_EQ(m_shelf->clearances, 3);
    windows.showFeedback();
    EXPECT_EQ(m_shelf->clearances, 4);
}

TEST_F(SupportWindowsTest, TheFormsLatestShelfImageIsAnImageNeverAPoster)
{
    shell(m_app).supportWindows().showFeedback();
    support::BugFeedbackController* form = shell(m_app).supportWindows().feedback();
    ASSERT_TRUE(form);
    // latest is still null here, while recentItem() does offer an image; the form has to go by the
    // former.
    form->attachRecentButton()->click();
    EXPECT_TRUE(form->attachments().items().isEmpty()) << "only files and folders on the shelf: nothing to attach";

    m_shelf->latest = QImage(30, 20, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    m_shelf->latest.fill(Qt::darkCyan);
    form->attachRecentButton()->click();
    EXPECT_EQ(form->attachments().items().size(), 1);
}
