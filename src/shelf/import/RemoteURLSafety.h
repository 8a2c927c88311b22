#pragma once

#include <QHostAddress>
#include <QUrl>

#include <cstdint>

namespace vq::shelf {

// True for a local, private or reserved IPv4 address (host order).
bool isPrivateIPv4(std::uint32_t address);

// Whether a web address may be fetched: http or https, no user or password, and a host that is
// not a local name and not a private, loopback, link-local, unique-local or multicast literal.
// Looks at the text only; the fetch checks the addresses a name resolves to as well.
bool isSafeRemoteURL(const QUrl& url);

// The same rule for an address a host name resolved to.
bool isPublicAddress(const QHostAddress& address);

} // namespace vq::shelf
