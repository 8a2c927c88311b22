/*
 * Turns an image source into decoded pixels: bytes go straight to the decoder, a local file is
 * read whole under a size limit, and a web address is downloaded hop by hop. Before each request
 * the URL is checked, its host resolved and every address checked; the request then goes to the
 * first address by number, so no second lookup can give another answer. FetchStep waits in a local
 * event loop, which blocks the calling thread. One clock runs across all hops, and the cancel
 * token is looked at between stages and while a body arrives, but not during a decode.
 */
#include "shelf/import/LoadImage.h"

#include "foundation/Localized.h"
#include "foundation/PirkError.h"
#include "platform/RegularFile.h"
#include "shelf/ShelfLog.h"
#include "shelf/import/ImageDecode.h"
#include "shelf/import/RemoteURLSafety.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vq::shelf {

namespace {

const QString kICloud = QStringLiteral("该文件还在 iCloud 云端，已开始自动下载，稍后再拖入");
const QString kChooseSmallFile = QStringLiteral("请选择 32 MB 以内的图片文件");
const QString kDragImageItself = QStringLiteral("请拖入网页图片本身");
const QString kDownloadFailed = QStringLiteral("网页图片无法下载，请右键复制图片后再挂入");
const QString kWebLink = QStringLiteral("这是网页链接，请拖图片本身或右键复制图片");
const QString kDeclaredTooLarge = QStringLiteral("图片超过 32 MB，请先缩小后再挂入");
const QString kBodyTooLarge = QStringLiteral("图片超过大小限制，请复制较小的图片");

constexpr qint64 kCancelCheckBytes = 65'536;

[[noreturn]] void refuse(const QString& key)
{
    throw foundation::PirkError(foundation::localized(key));
}

[[noreturn]] void throwSystemError(const QString& path, int error)
{
    throw foundation::PirkError(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Tests run from cheap to costly: the name, then type and size, then the read. stat follows links,
// so a link to a regular file passes that test. An empty file passes too and is left to the
// decoder.
QByteArray readImageFile(const QString& path)
{
    if (isICloudPlaceholder(path)) {
        refuse(kICloud); // nothing to download on this desktop: the refusal is what remains
    }
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        throwSystemError(path, errno);
    }
    if (!S_ISREG(status.st_mode) || status.st_size > loader::kMaxLocalImageFileBytes) {
        refuse(kChooseSmallFile);
    }
    // A pipe swapped in since the check would block the read: only a regular file is opened.
    QFile file;
    QString error;
    if (!platform::openRegularFile(file, path, &error)) {
        throw foundation::PirkError(path + QStringLiteral(": ") + error);
    }
    // The file may have grown since it was measured: read no more than the limit allows.
    const QByteArray bytes = file.read(loader::kMaxLocalImageFileBytes + 1);
    // read() returns an empty array both at the end of a file and on failure; only error() tells
    // them apart.
    if (file.error() != QFileDevice::NoError) {
        throw foundation::PirkError(path + QStringLiteral(": ") + file.errorString());
    }
    // The read asked for one byte beyond the limit, so a file exactly at the limit passes and a
    // longer one shows itself here.
    if (bytes.size() > loader::kMaxLocalImageFileBytes) {
        refuse(kChooseSmallFile);
    }
    return bytes;
}

// The Host header as the server expects it: the name, and the port when one was given.
QByteArray hostHeader(const QUrl& url)
{
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl gives an IPv6 host without its brackets, and a colon marks one: host ::1 with port 8080
    // becomes [::1]:8080.
    if (host.contains(u':')) {
        host = u'[' + host + u']';
    }
    if (url.port() >= 0) {
        host += u':' + QString::number(url.port());
    }
    return host.toLatin1();
}

// One request of a fetch: either a redirect target or the body.
struct Hop {
    std::optional<QUrl> redirect;
    QByteArray body;
};

// One GET to one address. The constructor starts the request and run() waits for it; call run()
// once, as it moves the body out. The manager, policy, clock and token are borrowed and must
// outlive the step.
class FetchStep {
public:
    FetchStep(QNetworkAccessManager& manager, const QUrl& original, const QHostAddress& address, qint64 cap,
              const CancelToken* cancel, const RemoteFetchPolicy& policy, QElapsedTimer& clock)
        : m_cap(cap), m_cancel(cancel), m_policy(policy), m_clock(clock)
    {
        QUrl target = original;
        // The host becomes the checked numeric address, so Qt looks nothing up. The original name
        // still reaches the server in the Host header and is the one the TLS certificate is
        // checked against.
        target.setHost(address.toString());
        QNetworkRequest request(target);
        request.setRawHeader("Host", hostHeader(original));
        request.setRawHeader("Accept", "image/*");
        request.setPeerVerifyName(original.host());
        // If Qt followed redirects itself, the next address would skip the checks
        // fetchRemoteImageBytes makes for each hop.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // This limits only the time without progress; a slow but steady download is ended by the
        // poll timer in run().
        request.setTransferTimeout(policy.idleTimeoutMs);
        m_reply = manager.get(request);
    }

    ~FetchStep() { delete m_reply; }

    Hop run()
    {
        QEventLoop loop;
        // With loop as the context object, the connections end when run() returns or throws.
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &loop, [this] { guard([this] { onHead(); }); });
        QObject::connect(m_reply, &QNetworkReply::readyRead, &loop, [this] { guard([this] { onBody(); }); });
        QObject::connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer poll; // a stalled body still notices a cancellation or the overall time-out
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, &loop, [this] {
            guard([this] {
                throwIfCancelled(m_cancel);
                if (m_clock.elapsed() > m_policy.resourceTimeoutMs) {
                    refuse(kDownloadFailed);
                }
            });
        });
        poll.start();
        // A reply that has already finished will not emit finished again, so the loop would wait
        // for a signal that has gone by.
        if (!m_reply->isFinished()) {
            loop.exec();
        }
        // The stored failure comes first, and the redirect before the reply's error: both paths
        // call abort(), which leaves a cancellation error on the reply that would hide the real
        // outcome.
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        if (!m_headChecked) {
            onHead();
        }
        if (m_redirect) {
            return {m_redirect, {}};
        }
        if (m_reply->error() != QNetworkReply::NoError) {
            qCInfo(lcShelf) << "web image download failed:" << m_reply->errorString();
            throw foundation::PirkError(m_reply->errorString());
        }
        // Takes up the bytes that arrived after the last readyRead. The loop is over, so a refusal
        // here is thrown directly to the caller.
        onBody();
        throwIfCancelled(m_cancel);
        return {std::nullopt, std::move(m_body)};
    }

private:
    // Exceptions must not travel through Qt's signal delivery, so the first one is stored for
    // run() to rethrow. It is stored before abort(), whose signals can re-enter these slots and
    // then return at once.
    template <typename F>
    void guard(F&& step)
    {
        if (m_failure) {
            return;
        }
        try {
            step();
        } catch (...) {
            m_failure = std::current_exception();
            m_reply->abort();
        }
    }

    void onHead()
    {
        if (m_headChecked) {
            return;
        }
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            return; // no response head yet (a connection error comes with finished)
        }
        // Set before the checks, so that signals caused by an abort() below do not judge the head
        // a second time.
        m_headChecked = true;
        const int code = status.toInt();
        // A 3xx status without a redirect target falls through to the range test and is refused.
        if (code >= 300 && code <= 399) {
            const QVariant location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (location.isValid()) {
                m_redirect = location.toUrl();
                m_reply->abort();
                return;
            }
        }
        if (code < 200 || code > 299) {
            refuse(kDownloadFailed);
        }
        QString type = m_reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
        type = type.section(u';', 0, 0).trimmed();
        // A missing type or a plain byte stream is let through, leaving the decoder to judge the
        // content. Parameters were cut off above: "image/png; q=1" is compared as "image/png".
        if (!type.isEmpty() && !type.startsWith(u"image/") && type != u"application/octet-stream") {
            refuse(kWebLink);
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            const qint64 declared = length.toLongLong();
            if (declared > m_cap) {
                refuse(kDeclaredTooLarge);
            }
            // The declared length is only a claim: it sizes the buffer, with negative values taken
            // as 0, while onBody counts the real bytes.
            m_body.reserve(std::clamp<qint64>(declared, 0, m_cap));
        }
    }

    void onBody()
    {
        if (m_redirect) {
            return;
        }
        // Body bytes can be announced before the head was examined; none are kept until it has
        // passed.
        onHead();
        if (!m_headChecked) {
            return;
        }
        for (;;) {
            const qint64 available = m_reply->bytesAvailable();
            if (available <= 0) {
                return;
            }
            // Tested before reading, so the buffer never exceeds the cap: with a cap of 100 and 90
            // held, 11 waiting bytes are refused.
            if (m_body.size() + available > m_cap) {
                refuse(kBodyTooLarge);
            }
            const qint64 before = m_body.size();
            m_body.append(m_reply->read(available));
            // True when the size crosses a multiple of 65,536: going from 60,000 to 70,000 changes
            // the quotient from 0 to 1 and checks the token; 70,000 to 80,000 does not.
            if (m_body.size() / kCancelCheckBytes != before / kCancelCheckBytes) {
                throwIfCancelled(m_cancel);
            }
        }
    }

    QNetworkReply* m_reply = nullptr;
    qint64 m_cap;
    const CancelToken* m_cancel;
    const RemoteFetchPolicy& m_policy;
    QElapsedTimer& m_clock;
    bool m_headChecked = false;
    std::optional<QUrl> m_redirect;
    QByteArray m_body;
    std::exception_ptr m_failure;
};

// A numeric host needs no lookup, but the caller still puts it through addressAllowed. An empty
// list means the name did not resolve.
QList<QHostAddress> addressesOf(const QUrl& url, const RemoteFetchPolicy& policy)
{
    const QHostAddress literal(url.host());
    if (!literal.isNull()) {
        return {literal};
    }
    return policy.resolve(url.host());
}

} // namespace

RemoteFetchPolicy defaultRemoteFetchPolicy()
{
    RemoteFetchPolicy policy;
    policy.urlAllowed = [](const QUrl& url) { return isSafeRemoteURL(url); };
    policy.addressAllowed = [](const QHostAddress& address) { return isPublicAddress(address); };
    // fromName blocks until the lookup ends, and the cancel token is not seen meanwhile. A failed
    // lookup gives an empty list, which the fetch refuses.
    policy.resolve = [](const QString& host) {
        const QHostInfo info = QHostInfo::fromName(host);
        return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
    };
    return policy;
}

bool isICloudPlaceholder(const QString& path)
{
    // Only the last path component counts: "/a/b.png.icloud" matches, "/a.icloud/b.png" does not.
    return path.section(u'/', -1).endsWith(QLatin1String(".icloud"));
}

namespace loader {

QByteArray fetchRemoteImageBytes(const QUrl& url, qint64 cap, const CancelToken* cancel,
                                 const RemoteFetchPolicy& policy)
{
    QNetworkAccessManager manager; // one per fetch: no cookies, credentials or cache outlive it
    // FetchStep deletes its reply itself; automatic deletion would compete with that.
    manager.setAutoDeleteReplies(false);
    QElapsedTimer clock;
    clock.start();
    QUrl current = url;
    for (int hop = 0;; ++hop) {
        throwIfCancelled(cancel);
        // The first address is the user's; a refused redirect ends like any failed download.
        const QString& refusal = hop == 0 ? kDragImageItself : kDownloadFailed;
        // Hop 0 is the original request, so a maxRedirects of 3 permits four requests, and a
        // fourth redirect is refused.
        if (hop > policy.maxRedirects || !policy.urlAllowed(current)) {
            refuse(hop > policy.maxRedirects ? kDownloadFailed : refusal);
        }
        const QList<QHostAddress> addresses = addressesOf(current, policy);
        if (addresses.isEmpty()) {
            refuse(kDownloadFailed);
        }
        // One disallowed address refuses the whole host, even though only the first address is
        // used.
        for (const QHostAddress& address : addresses) {
            if (!policy.addressAllowed(address)) {
                qCInfo(lcShelf) << "web image refused: its host resolves to a private address";
                refuse(refusal);
            }
        }
        FetchStep step(manager, current, addresses.first(), cap, cancel, policy, clock);
        Hop result = step.run();
        if (!result.redirect) {
            return std::move(result.body);
        }
        current = current.resolved(*result.redirect);
    }
}

// The cap and policy apply to web sources only; local files have their own limit in readImageFile.
QImage loadImage(const ShelfImageSource& source, qint64 cap, const CancelToken* cancel, const RemoteFetchPolicy& policy)
{
    throwIfCancelled(cancel);
    switch (source.kind) {
    case ShelfImageSource::Kind::data:
        return decodeImageData(source.bytes);
    case ShelfImageSource::Kind::fileURL:
        return decodeImageData(readImageFile(source.url.toLocalFile()));
    case ShelfImageSource::Kind::remoteURL:
        break;
    }
    const QByteArray body = fetchRemoteImageBytes(source.url, cap, cancel, policy);
    throwIfCancelled(cancel);
    return decodeImageData(body);
}

namespace {

// Keeps the encoded bytes beside the decoded result, so a caller can decode again later without
// rereading a file that may have changed.
LoadedImageFile loadFileWith(const QString& path, const CancelToken* cancel, DecodedImage (*decode)(const QByteArray&))
{
    throwIfCancelled(cancel);
    LoadedImageFile loaded;
    loaded.bytes = readImageFile(path);
    throwIfCancelled(cancel);
    loaded.decoded = decode(loaded.bytes);
    return loaded;
}

} // namespace

LoadedImageFile loadImageFileWithCard(const QString& path, const CancelToken* cancel)
{
    return loadFileWith(path, cancel, decodeImageDataWithCard);
}

LoadedImageFile loadImageFileCardFirst(const QString& path, const CancelToken* cancel)
{
    return loadFileWith(path, cancel, decodeImageCardFirst);
}

} // namespace loader
} // namespace vq::shelf
