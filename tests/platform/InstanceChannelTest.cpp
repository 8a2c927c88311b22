#include "platform/LocalInstanceChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vq::platform {
namespace {

using Command = InstanceRequest::Command;

TEST(InstanceProtocol, AcceptsOnlyTheFixedCommands)
{
    const InstanceRequest open{Command::openFiles, {"/tmp/a.png", "/home/u/b c.png"}};
    EXPECT_EQ(decodeInstanceRequest(encodeInstanceRequest(open)), open);
    EXPECT_EQ(decodeInstanceRequest(encodeInstanceRequest({})), InstanceRequest{});
    const char* refused[] = {
        "",
        "not json",
        "[]",
        R"({"command":"quit"})",
        R"({"command":"reopen","extra":1})",
        R"({"command":"open","files":[]})",
        R"({"command":"open","files":["relative.png"]})",
        R"({"command":"open","files":[42]})",
        R"({"command":"open","files":"/tmp/a.png"})",
        R"({"command":"open","files":["/a"],"run":"rm -rf /"})",
    };
    for (const char* line : refused) {
        QString why;
        EXPECT_EQ(decodeInstanceRequest(line, &why), std::nullopt) << line;
        EXPECT_FALSE(why.isEmpty()) << line;
    }
    const InstanceAnswer failed{false, "展示架暂时不可用"};
    EXPECT_EQ(decodeInstanceAnswer(encodeInstanceAnswer(failed)), failed);
    EXPECT_EQ(decodeInstanceAnswer("garbage"), std::nullopt);
}

// Runs a blocking call off the main thread while the main thread serves the channel.
template <class F>
auto whileServing(F f)
{
    auto future = QtConcurrent::run(f);
    QDeadlineTimer deadline(20'000);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return future.result();
}

TEST(LocalInstanceChannel, SecondStartHandsItsRequestToTheFirst)
{
    QTemporaryDir dir;
    LocalInstanceChannel first(dir.path(), ":7");
    ASSERT_EQ(first.claim(), InstanceChannel::Claim::claimed);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    QList<InstanceRequest> received;
    first.onRequest = [&](const InstanceRequest& request) {
        received.append(request);
        return request.command == Command::reopen ? InstanceAnswer{} : InstanceAnswer{false, "no shelf"};
    };

    LocalInstanceChannel second(dir.path(), ":7");
    EXPECT_EQ(whileServing([&] { return second.claim(); }), InstanceChannel::Claim::heldByOther);
    EXPECT_EQ(whileServing([&] { return second.send({}); }), InstanceAnswer{});
    const auto answer = whileServing([&] { return second.send({Command::openFiles, {"/tmp/x.png"}}); });
    EXPECT_EQ(answer, (InstanceAnswer{false, "no shelf"}));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].files, QStringList{"/tmp/x.png"});

    // Another display is another instance.
    LocalInstanceChannel other(dir.path(), ":8");
    EXPECT_EQ(other.claim(), InstanceChannel::Claim::claimed);
}

TEST(LocalInstanceChannel, IgnoresUnknownRequestsAndReplacesAStaleSocket)
{
    QTemporaryDir dir;
    auto first = std::make_unique<LocalInstanceChannel>(dir.path(), ":3");
    ASSERT_EQ(first->claim(), InstanceChannel::Claim::claimed);
    int handled = 0;
    first->onRequest = [&](const InstanceRequest&) {
        ++handled;
        return InstanceAnswer{};
    };
    const QString path = first->socketPath();
    const QByteArray reply = whileServing([path] {
        QLocalSocket socket;
        socket.connectToServer(path);
        socket.waitForConnected(2000);
        socket.write("{\"command\":\"exec\",\"argv\":[\"sh\"]}\n");
        socket.waitForBytesWritten(2000);
        QByteArray data;
        while (!data.contains('\n') && socket.waitForReadyRead(5000)) {
            data += socket.readAll();
        }
        return data;
    });
    EXPECT_EQ(decodeInstanceAnswer(reply), (InstanceAnswer{false, "unknown request"}));
    EXPECT_EQ(handled, 0);

    // A crashed instance leaves its socket file; nobody answers there, so the next start claims.
    first.reset();
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    LocalInstanceChannel next(dir.path(), ":3");
    EXPECT_EQ(next.claim(), InstanceChannel::Claim::claimed);
}

} // namespace
} // namespace vq::platform
