// The feedback form against a loopback HTTPS server: what it sends, what it keeps, what it hands on.
#include "../TestTls.h"

#include "platform/FakeClipboard.h"
#include "platform/FakeClock.h"
#include "platform/FakeWorkspace.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "foundation/Localized.h"
#include "support/SupportSettings.h"
#include "shelf/import/ImageDecode.h"
#include "support/feedback/BugFeedbackController.h"
#include "support/feedback/FeedbackAttachmentTrayView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QJsonArray>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vq;
using namespace vq::shelf;
using namespace vq::support;
using test::httpResponse;
using test::LoopbackHttpsServer;

namespace {

struct FormFixture : testing::Test {
    std::shared_ptr<platform::FakeClock> clock = std::make_shared<platform::FakeClock>();
    std::shared_ptr<platform::FakeClipboard> clipboard = std::make_shared<platform::FakeClipboard>();
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    std::shared_ptr<platform::MemoryPreferences> preferences = std::make_shared<platform::MemoryPreferences>();
    platform::ScopedService<platform::Clock> g1{clock};
    platform::ScopedService<platform::Clipboard> g2{clipboard};
    platform::ScopedService<platform::Workspace> g3{workspace};
    platform::ScopedService<platform::Preferences> g4{preferences};
    QStringList submitted;
    QStringList asked;
    int answer = 2; // back to the form

    std::unique_ptr<BugFeedbackController> form(std::optional<QUrl> endpoint)
    {
        auto f = std::make_unique<BugFeedbackController>();
        f->setEndpointProvider([endpoint] { return endpoint; });
        f->setTlsConfiguration(test::TestCertificates::get().clientConfiguration());
        QObject::connect(f.get(), &BugFeedbackController::submitted, f.get(),
                         [this](const QString& text) { submitted << text; });
        f->attachments().decoder = {decodedImageSize, decodeImageDataFitting};
        f->setFailureQuestion([this](const QString& text) {
            asked << text;
            return answer;
        });
        return f;
    }

    static void waitUntilSent(BugFeedbackController& f)
    {
        QDeadlineTimer deadline(30000);
        while (f.isSending() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ASSERT_FALSE(f.isSending()) << "the send never ended";
    }
};

const QString kGeneral = QStringLiteral("当前无法连接反馈服务，你填写的内容已保留，可一键转由邮件发送或复制到剪贴板。");

} // namespace

TEST_F(FormFixture, SendNeedsFourCharactersThePlaceholderOnlyAnEmptyText)
{
    auto f = form(std::nullopt);
    EXPECT_FALSE(f->sendButton()->isEnabled());
    f->messageView()->setPlainText(QStringLiteral(" "));
    EXPECT_TRUE(f->placeholderLabel()->isHidden());
    EXPECT_FALSE(f->sendButton()->isEnabled());
    f->messageView()->setPlainText(QStringLiteral(" abc \n"));
    EXPECT_FALSE(f->sendButton()->isEnabled());
    f->messageView()->setPlainText(QStringLiteral("😀👍🏽🇩🇪👨‍👩‍👧"));
    EXPECT_TRUE(f->sendButton()->isEnabled());
}

TEST_F(FormFixture, EveryTextOfTheFormIsShownWholeInEveryLanguage)
{
    // The window has a fixed size: a line that does not wrap must fit in it, and a wrapping one
    // must have the height its lines need.
    for (const char* language : {"zh-Hans", "zh-Hant", "en", "de", "ja", "ko"}) {
        SCOPED_TRACE(language);
        foundation::overrideUILanguagesForTesting(QStringList{QString::fromLatin1(language)});
        for (const auto& endpoint :
             {std::optional<QUrl>(), std::optional(QUrl(QStringLiteral("https://127.0.0.1:1/")))}) {
            auto f = form(endpoint);
            f->show();
            QCoreApplication::processEvents();
            for (QWidget* widget : f->findChildren<QWidget*>()) {
                const auto* label = qobject_cast<QLabel*>(widget);
                if (!widget->isVisible() || !(label || qobject_cast<QAbstractButton*>(widget))) {
                    continue;
                }
                const QString text = label ? label->text() : static_cast<QAbstractButton*>(widget)->text();
                const QRect shown(widget->mapTo(f.get(), QPoint(0, 0)), widget->size());
                EXPECT_LE(shown.right(), f->width() - 1) << text.toStdString();
                EXPECT_LE(shown.bottom(), f->height() - 1) << text.toStdString();
                if (label && label->wordWrap()) {
                    EXPECT_GE(widget->height(), label->heightForWidth(widget->width())) << text.toStdString();
                } else {
                    EXPECT_GE(widget->width(), widget->sizeHint().width()) << text.toStdString();
                }
            }
        }
    }
    foundation::overrideUILanguagesForTesting(std::nullopt);

    // The diagnostics text wraps beside its box, and a click on it toggles the box.
    auto f = form(std::nullopt);
    f->show();
    const bool was = f->diagnosticsCheckbox()->isChecked();
    for (QLabel* label : f->findChildren<QLabel*>()) {
        if (label->text() == foundation::localized("附带基础系统与权限状态（不含未主动添加的个人文件）")) {
            QTest::mouseClick(label, Qt::LeftButton);
        }
    }
    EXPECT_NE(f->diagnosticsCheckbox()->isChecked(), was);
}

TEST_F(FormFixture, AcceptedReportThanksAndCloses)
{
    LoopbackHttpsServer server(
        [](const QByteArray&) { return httpResponse(201, "application/json", R"({"ok":true})"); });
    auto f = form(QUrl(QString::fromLatin1(server.url("/v1/feedback"))));
    f->show();
    f->setCategory(1);
    f->messageView()->setPlainText(QStringLiteral("  Add a longer timer  "));
    f->contactField()->setText(QStringLiteral(" me@example.org "));
    f->diagnosticsCheckbox()->setChecked(false);
    f->send();
    EXPECT_EQ(f->sendButton()->text(), QStringLiteral("正在发送…"));
    waitUntilSent(*f);
    EXPECT_EQ(submitted, QStringList{QStringLiteral("感谢反馈，我们已收到！")});
    EXPECT_FALSE(f->isVisible());
    const QJsonObject sent = QJsonDocument::fromJson(server.lastRequestBody).object();
    EXPECT_EQ(sent.value(u"category").toString(), "feature");
    EXPECT_EQ(sent.value(u"message").toString(), "Add a longer timer");
    EXPECT_FALSE(sent.contains(u"diagnostics"));
    EXPECT_EQ(platform::readSetting(*preferences, SupportSettings::feedbackContact), "me@example.org");
}

TEST_F(FormFixture, FailureKeepsEverythingAndCopyHandsTheReportOn)
{
    LoopbackHttpsServer server([](const QByteArray&) { return httpResponse(503, "text/html", "busy"); });
    auto f = form(QUrl(QString::fromLatin1(server.url("/v1/feedback"))));
    f->show();
    f->messageView()->setPlainText(QStringLiteral("The shelf hides too early"));
    f->contactField()->setText(QStringLiteral("me@example.org"));
    f->send();
    waitUntilSent(*f);
    EXPECT_EQ(asked, QStringList{kGeneral});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->messageView()->toPlainText(), QStringLiteral("The shelf hides too early"));
    EXPECT_EQ(f->contactField()->text(), QStringLiteral("me@example.org"));
    EXPECT_TRUE(f->sendButton()->isEnabled());
    EXPECT_EQ(platform::readSetting(*preferences, SupportSettings::feedbackContact), "me@example.org");

    answer = 1; // copy
    f->send();
    waitUntilSent(*f);
    const QString copied = QString::fromUtf8(clipboard->read(QStringLiteral("text/plain")).value_or(""));
    EXPECT_TRUE(copied.contains(QStringLiteral("[问题反馈]\nThe shelf hides too early\n\n联系方式：me@example.org")));
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0], foundation::localized("已复制反馈内容")); // this build names no support address
    EXPECT_FALSE(f->isVisible());
}

TEST_F(FormFixture, AFailedSendAfterTheWindowClosedBringsTheFormBack)
{
    bool responded = false;
    LoopbackHttpsServer server([](const QByteArray&) {
        auto response = httpResponse(200, "application/json", "{");
        response.head.replace("Content-Length: 1", "Content-Length: 50");
        response.stallAfterBody = true;
        return response;
    });
    QObject::connect(&server, &LoopbackHttpsServer::responded, [&] { responded = true; });
    auto f = form(QUrl(QString::fromLatin1(server.url("/v1/feedback"))));
    f->show();
    f->messageView()->setPlainText(QStringLiteral("Crash when the display changes"));
    f->send();
    f->close();
    EXPECT_FALSE(f->isVisible());
    QDeadlineTimer deadline(30000);
    while (!responded && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(responded);
    QCoreApplication::processEvents();
    clock->advance(30); // the stalled answer runs out of time
    waitUntilSent(*f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->messageView()->toPlainText(), QStringLiteral("Crash when the display changes"));
    EXPECT_EQ(asked, QStringList{kGeneral});
}

// A build without a feedback service promises no sending: it says so, and its main button copies
// the report (without first failing a send).
TEST_F(FormFixture, WithoutAnEndpointTheFormSaysSoAndItsButtonCopiesTheReport)
{
    auto sending = form(QUrl(QStringLiteral("https://127.0.0.1:1/v1/feedback")));
    const QString promise = foundation::localized("你的反馈将直接发送给开发者；仅在你点击「发送反馈」时提交一次。");
    EXPECT_EQ(sending->findChild<QLabel*>(QStringLiteral("feedback-intro"))->text(), promise);
    EXPECT_EQ(sending->sendButton()->text(), foundation::localized("发送反馈"));

    auto f = form(std::nullopt);
    EXPECT_NE(f->findChild<QLabel*>(QStringLiteral("feedback-intro"))->text(), promise);
    EXPECT_EQ(f->sendButton()->text(), foundation::localized("复制报告"));
    f->contactField()->setText(QStringLiteral(" me@example.org "));
    f->messageView()->setPlainText(QStringLiteral("Please add WebP export"));
    QTest::mouseClick(f->sendButton(), Qt::LeftButton);
    EXPECT_FALSE(f->isSending());
    EXPECT_TRUE(asked.isEmpty());
    const QString copied = QString::fromUtf8(clipboard->read(QStringLiteral("text/plain")).value_or(""));
    EXPECT_TRUE(copied.contains(QStringLiteral("Please add WebP export")));
    EXPECT_TRUE(copied.contains(QStringLiteral("me@example.org")));
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_FALSE(submitted[0].endsWith(QStringLiteral("："))); // no empty address named
    EXPECT_EQ(platform::readSetting(*preferences, SupportSettings::feedbackContact), "me@example.org");
}

TEST_F(FormFixture, WithoutAMailProgramTheReportGoesToTheClipboard)
{
    auto f = form(std::nullopt);
    f->messageView()->setPlainText(QStringLiteral("Please add WebP export"));

    workspace->succeeds = false;
    f->openDirectEmail();
    EXPECT_TRUE(QString::fromUtf8(clipboard->read(QStringLiteral("text/plain")).value_or(""))
                    .contains(QStringLiteral("Please add WebP export")));
    EXPECT_EQ(submitted.size(), 1);
}

namespace {

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
        }
    }
    return image;
}

// Drags mime over the form and drops it there, as the window system would.
bool dropOnto(QWidget& form, const QMimeData& mime, FeedbackAttachmentTrayView& tray, bool* highlighted)
{
    const QPointF centre(form.width() / 2.0, form.height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    *highlighted = tray.isDropTargeted();
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    return drop.isAccepted();
}

} // namespace

TEST_F(FormFixture, ADroppedPictureIsSentAsAJpegAndItsRemovalClearsTheNotice)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    picture(640, 400).save(shot, "png");
    LoopbackHttpsServer server(
        [](const QByteArray&) { return httpResponse(201, "application/json", R"({"ok":true})"); });
    auto f = form(QUrl(QString::fromLatin1(server.url("/v1/feedback"))));
    f->show();

    QMimeData text;
    text.setText(QStringLiteral("only words"));
    bool highlighted = true;
    EXPECT_FALSE(dropOnto(*f, text, *f->attachmentTray(), &highlighted));
    EXPECT_FALSE(highlighted);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(shot)});
    EXPECT_TRUE(dropOnto(*f, files, *f->attachmentTray(), &highlighted));
    EXPECT_TRUE(highlighted);
    EXPECT_FALSE(f->attachmentTray()->isDropTargeted());
    ASSERT_EQ(f->attachments().items().size(), 1);
    EXPECT_TRUE(f->attachmentStatusLabel()->text().startsWith(QStringLiteral("1/3 · 共 ")));

    // The same file again is a duplicate, said without the error colour.
    EXPECT_TRUE(dropOnto(*f, files, *f->attachmentTray(), &highlighted));
    EXPECT_EQ(f->attachmentStatusLabel()->text(), QStringLiteral("该截图已添加"));

    f->messageView()->setPlainText(QStringLiteral("The shelf hides too early"));
    f->send();
    EXPECT_FALSE(f->attachPickButton()->isEnabled()) << "attaching waits while a report is on its way";
    waitUntilSent(*f);
    EXPECT_EQ(submitted, QStringList{QStringLiteral("感谢反馈，我们已收到！")});
    const QJsonObject sent = QJsonDocument::fromJson(server.lastRequestBody).object();
    const QJsonArray images = sent.value(u"attachments").toArray();
    ASSERT_EQ(images.size(), 1);
    const QByteArray jpeg = QByteArray::fromBase64(images[0].toObject().value(u"data").toString().toLatin1());
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(images[0].toObject().value(u"width").toInt(), 640);
    EXPECT_EQ(images[0].toObject().value(u"height").toInt(), 400);
}

TEST_F(FormFixture, ARefusedPictureIsSaidOnTheAttachmentLineAndKept)
{
    LoopbackHttpsServer server([](const QByteArray&) {
        return httpResponse(413, "application/json", R"({"ok":false,"error":"image_too_large"})");
    });
    auto f = form(QUrl(QString::fromLatin1(server.url("/v1/feedback"))));
    f->show();
    ASSERT_TRUE(f->attachments().addImage(picture(300, 200)));
    f->messageView()->setPlainText(QStringLiteral("Picture attached"));
    f->send();
    waitUntilSent(*f);
    EXPECT_TRUE(asked.isEmpty()) << "an image refusal asks nothing";
    EXPECT_EQ(f->attachmentStatusLabel()->text(), QStringLiteral("截图过大或格式不受支持，请移除部分截图后重试。"));
    EXPECT_EQ(f->attachments().items().size(), 1);
    EXPECT_TRUE(f->isVisible());

    // No shelf image: the recent button says so; without a provider it is not offered.
    EXPECT_TRUE(f->attachRecentButton()->isHidden());
    f->setLatestShelfImageProvider([] { return QImage(); });
    f->refreshAttachments();
    EXPECT_FALSE(f->attachRecentButton()->isHidden());
    f->attachRecentShelfTapped();
    EXPECT_EQ(f->attachmentStatusLabel()->text(), QStringLiteral("展示架中暂无截图"));
    f->attachments().remove(f->attachments().items().first().id);
    EXPECT_EQ(f->attachmentStatusLabel()->text(), QStringLiteral("最多 3 张 · 自动压缩并清除位置信息"));
}
