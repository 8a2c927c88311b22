/*
 * Decides whether a web address may be fetched, by ruling out local and reserved destinations.
 * isSafeRemoteURL judges the text without looking up names: a host that parses as an address goes
 * through the numeric range tests, and a name is judged by its spelling. isPublicAddress puts a
 * resolved address through the same ranges, which the text of a name cannot reveal.
 */
#include "shelf/import/RemoteURLSafety.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>

namespace vq::shelf {

namespace {

bool inRange(std::uint32_t address, std::uint32_t network, int prefix)
{
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

bool isSafeIPv6(const std::array<std::uint8_t, 16>& b)
{
    bool zeroTo14 = true;
    for (int i = 0; i < 15; ++i) {
        zeroTo14 = zeroTo14 && b[i] == 0;
    }
    if (zeroTo14 && (b[15] == 0 || b[15] == 1)) {
        return false; // unspecified and loopback
    }
    bool zeroTo9 = true;
    for (int i = 0; i < 10; ++i) {
        zeroTo9 = zeroTo9 && b[i] == 0;
    }
    if (zeroTo9 && b[10] == 255 && b[11] == 255) {
        const std::uint32_t v4 =
            (std::uint32_t(b[12]) << 24) | (std::uint32_t(b[13]) << 16) | (std::uint32_t(b[14]) << 8) | b[15];
        return !isPrivateIPv4(v4);
    }
    if (b[0] == 0) {
        return true;
    }
    // Unique-local fc00::/7, multicast ff00::/8 and link-local fe80::/10, whose second byte runs
    // from 128 to 191.
    if (b[0] == 252 || b[0] == 253 || b[0] == 255 || (b[0] == 254 && b[1] >= 128 && b[1] <= 191)) {
        return false;
    }
    return true;
}

} // namespace

bool isPrivateIPv4(std::uint32_t a)
{
    const std::uint32_t o1 = a >> 24;
    if (o1 == 0 || o1 == 10 || o1 == 127 || a >= 0xE0000000u) {
        return true;
    }
    return inRange(a, 0x64400000u, 10) // 100.64.0.0/10
        || inRange(a, 0xA9FE0000u, 16) // 169.254.0.0/16
        || inRange(a, 0xAC100000u, 12) // 172.16.0.0/12
        || inRange(a, 0xC0000000u, 24) // 192.0.0.0/24
        || inRange(a, 0xC0A80000u, 16) // 192.168.0.0/16
        || inRange(a, 0xC6120000u, 15); // 198.18.0.0/15
}

bool isSafeRemoteURL(const QUrl& url)
{
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        return false;
    }
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.userInfo().contains(u'@')) {
        return false;
    }
    // The host as written (QUrl would decode, normalise and drop brackets differently).
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty()) {
        return false;
    }
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    }
    // With its zone left on, fe80::1%eth0 might not parse as an address and would then be judged
    // as a name.
    const qsizetype zone = host.indexOf(u'%');
    if (zone >= 0) {
        host.truncate(zone);
    }
    // A final dot only marks a full name, so "localhost." has to meet the same tests as
    // "localhost".
    while (host.endsWith(u'.')) {
        host.chop(1);
    }
    if (host.isEmpty() || host == u"localhost") {
        return false;
    }
    // The leading dot limits the match to whole labels: printer.local is refused, mylocal is not.
    for (const char* suffix : {".localhost", ".local", ".internal", ".home.arpa"}) {
        if (host.endsWith(QLatin1String(suffix))) {
            return false;
        }
    }
    const QByteArray latin = host.toLatin1();
    in_addr v4{};
    // inet_aton also reads the short, octal and hexadecimal forms that inet_pton rejects: 127.1
    // and 0x7f000001 are both 127.0.0.1.
    if (::inet_pton(AF_INET, latin.constData(), &v4) == 1 || ::inet_aton(latin.constData(), &v4) != 0) {
        return !isPrivateIPv4(ntohl(v4.s_addr));
    }
    std::array<std::uint8_t, 16> v6{};
    if (::inet_pton(AF_INET6, latin.constData(), v6.data()) == 1) {
        return isSafeIPv6(v6);
    }
    return true;
}

bool isPublicAddress(const QHostAddress& address)
{
    bool isV4 = false;
    // An IPv4-mapped IPv6 address converts here as well and is judged as IPv4.
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        return !isPrivateIPv4(v4);
    }
    // An address of neither family, such as a null one, is refused.
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return false;
    }
    const Q_IPV6ADDR raw = address.toIPv6Address();
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 16; ++i) {
        bytes[i] = raw[i];
    }
    return isSafeIPv6(bytes);
}

} // namespace vq::shelf
