#include "platform/LocalInstanceChannel.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <QDir>

#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
        R"({"command":"open","files":["/a"],"left_out":0})",
        R"({"command":"open","files":["/a"],"left_out":2.5})",
        R"({"command":"open","files":["/a"],"left_out":"7"})",
    };
    for (const char* line : refused) {
        QString why;
        EXPECT_EQ(decodeInstanceRequest(line, &why), std::nullopt) << line;
        EXPECT_FALSE(why.isEmpty()) << line;
    }
    InstanceRequest tooMany{Command::openFiles, {}};
    for (int i = 0; i < kMaxInstanceFiles + 1; ++i) {
        tooMany.files.append(QStringLiteral("/tmp/%1.png").arg(i));
    }
    QString why;
    EXPECT_EQ(decodeInstanceRequest(encodeInstanceRequest(tooMany), &why), std::nullopt);
    EXPECT_EQ(why, "257 files in one request; at most 256");

    const InstanceAnswer failed{false, "展示架暂时不可用"};
    EXPECT_EQ(decodeInstanceAnswer(encodeInstanceAnswer(failed)), failed);
    EXPECT_EQ(decodeInstanceAnswer("garbage"), std::nullopt);
}

// A later start handed more than one request may name sends what fits, in order, and counts the
// rest: the running instance hangs what the shelf can take and says how many were left out.
TEST(InstanceProtocol, ALargeHandOverSendsWhatFitsAndCountsTheRest)
{
    struct Case {
        const char* what;
        int count;
        QString name; // of each file, its number appended
        bool cutByLine; // the line's length, not the count, decides
    };
    const QString deep = "/" + QString(3000, QChar(0x01)); // each control character takes six bytes in JSON
    const Case cases[] = {
        {"a few", 3, "/tmp/f", false},
        {"exactly the most", int(kMaxInstanceFiles), "/tmp/f", false},
        {"more than the most", 300, "/tmp/f", false},
        {"long names", 200, deep, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList files;
        for (int i = 0; i < c.count; ++i) {
            files.append(c.name + QString::number(i));
        }
        const InstanceRequest request = filesRequest(files);
        const QByteArray line = encodeInstanceRequest(request);
        EXPECT_LE(line.size(), kMaxInstanceLine);
        EXPECT_EQ(request.files, files.mid(0, request.files.size())) << "the first ones, in order";
        EXPECT_EQ(request.files.size() + request.leftOut, c.count);
        if (!c.cutByLine) {
            EXPECT_EQ(request.files.size(), std::min<qsizetype>(c.count, kMaxInstanceFiles));
        } else {
            EXPECT_GT(request.leftOut, 0);
        }
        EXPECT_EQ(decodeInstanceRequest(line), request);
        if (request.leftOut == 0) {
            EXPECT_FALSE(line.contains("left_out")) << "a request that leaves nothing out reads as before";
        }
    }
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
    first.onRequest = [&](const InstanceRequest& request, const InstanceChannel::Reply& reply) {
        received.append(request);
        if (request.command == Command::reopen) {
            reply({});
            return;
        }
        // Files are answered for once their work is done, after the handler returned.
        QTimer::singleShot(50, &first, [reply] { reply({false, "no shelf"}); });
    };

    LocalInstanceChannel second(dir.path(), ":7");
    EXPECT_EQ(whileServing([&] { return second.claim(); }), InstanceChannel::Claim::heldByOther);
    EXPECT_EQ(whileServing([&] { return second.send({}); }), InstanceAnswer{});
    const auto answer = whileServing([&] { return second.send({Command::openFiles, {"/tmp/x.png"}}); });
    EXPECT_EQ(answer, (InstanceAnswer{false, "no shelf"}));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].files, QStringList{"/tmp/x.png"});
    // A hand-over of the most a request takes, with long names, arrives whole with its count.
    QStringList many;
    for (int i = 0; i < 400; ++i) {
        many.append(QStringLiteral("/home/someone/Pictures/%1/shot-%2.png").arg(QString(300, u'x')).arg(i));
    }
    const InstanceRequest large = filesRequest(many);
    whileServing([&] { return second.send(large); });
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received[2], large);
    EXPECT_EQ(received[2].files.size() + received[2].leftOut, 400);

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
    first->onRequest = [&](const InstanceRequest&, const InstanceChannel::Reply& reply) {
        ++handled;
        reply({});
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
    EXPECT_EQ(decodeInstanceAnswer(reply), (InstanceAnswer{false, "unknown request (unknown command)"}));
    EXPECT_EQ(handled, 0);

    // A crashed instance leaves its socket file; nobody answers there, so the next start claims.
    first.reset();
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    LocalInstanceChannel next(dir.path(), ":3");
    EXPECT_EQ(next.claim(), InstanceChannel::Claim::claimed);
}

// One name per user and display: the screen is no part of it, and "unix:" is the local display.
TEST(LocalInstanceChannel, NamesTheChannelAfterTheDisplayWithoutItsScreen)
{
    const QString uid = QString::number(::getuid());
    const struct {
        const char* display;
        const char* name;
    } cases[] = {
        {":2", "_2"},
        {":2.0", "_2"},
        {":2.1", "_2"},
        {"unix:2.0", "_2"},
        {"otherhost:2", "otherhost_2"},
        {"otherhost:2.0", "otherhost_2"},
        {":02", "_2"},
        {"weird name", "weird-name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalInstanceChannel::channelName(c.display), "instance-" + uid + "-" + c.name) << c.display;
    }
    QTemporaryDir dir;
    LocalInstanceChannel first(dir.path(), ":2");
    ASSERT_EQ(first.claim(), InstanceChannel::Claim::claimed);
    LocalInstanceChannel second(dir.path(), ":2.0");
    EXPECT_EQ(whileServing([&] { return second.claim(); }), InstanceChannel::Claim::heldByOther);
}

// Out of file descriptors, the running instance turns callers away but keeps listening: once
// descriptors are free again a later start still finds it (a QLocalServer closes for good).
TEST(LocalInstanceChannel, KeepsListeningAfterRunningOutOfDescriptors)
{
    QTemporaryDir dir;
    LocalInstanceChannel first(dir.path(), ":5");
    ASSERT_EQ(first.claim(), InstanceChannel::Claim::claimed);
    first.onRequest = [](const InstanceRequest&, const InstanceChannel::Reply& reply) { reply({}); };
    const QByteArray name = QFile::encodeName(first.socketPath());

    QList<int> callers;
    for (int i = 0; i < 40; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        callers.append(fd);
    }
    // Room for a few of them only: the rest meet a full descriptor table.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int highest = 0;
    for (const int fd : callers) {
        highest = std::max(highest, fd);
    }
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(highest + 6);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const int fd : callers) {
        ::close(fd);
    }

    LocalInstanceChannel later(dir.path(), ":5");
    EXPECT_EQ(whileServing([&] { return later.claim(); }), InstanceChannel::Claim::heldByOther);
    EXPECT_EQ(whileServing([&] { return later.send({}); }), InstanceAnswer{});
}

// A private folder that someone else made first, or that is open to others, is not used: the
// channel goes to a folder of the user's own in the cache folder instead; with neither private,
// the claim fails with both reasons.
TEST(LocalInstanceChannel, ATakenPrivateFolderFallsBackToTheUsersCacheFolder)
{
    test::TempHome home; // its own runtime and cache folders, put back at the end
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.file("run")));
    ASSERT_TRUE(QDir().mkpath(home.file("run/vorquell")));
    ASSERT_EQ(::chmod(QFile::encodeName(home.file("run/vorquell")).constData(), 0755), 0); // open to others
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    ASSERT_FALSE(cache.isEmpty());
    {
        LocalInstanceChannel channel({}, ":9");
        EXPECT_EQ(channel.claim(), InstanceChannel::Claim::claimed) << channel.claimError().toStdString();
        EXPECT_EQ(QFileInfo(channel.socketPath()).path(), cache + "/vorquell-runtime");
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(cache + "/vorquell-runtime").constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        LocalInstanceChannel later({}, ":9");
        EXPECT_EQ(whileServing([&] { return later.claim(); }), InstanceChannel::Claim::heldByOther)
            << "both starts meet there";
    }
    // The fallback open to others too: refused, both reasons said.
    ASSERT_EQ(::chmod(QFile::encodeName(cache + "/vorquell-runtime").constData(), 0755), 0);
    LocalInstanceChannel channel({}, ":9");
    EXPECT_EQ(channel.claim(), InstanceChannel::Claim::failed);
    EXPECT_EQ(channel.claimError().count("open to other users"), 2) << channel.claimError().toStdString();
}

} // namespace
} // namespace vq::platform
