#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vq::shelf {

// What a received file's metadata says of where it came from. A file still being received may
// lack it for a moment: unknown is asked again, other is final.
enum class AirDropOrigin { airDrop = 0, other = 1, unknown = 2 };

// The metadata a sending device leaves on a received file, read without following links. On
// this desktop no receiver writes it, so the reader finds none and nothing counts as received.
class FileOriginAttributes {
public:
    virtual ~FileOriginAttributes() = default;
    // The named extended attribute, or none when it is missing or outside 1 to 65,536 bytes.
    virtual std::optional<QByteArray> extendedAttribute(const QString& path, const QString& name) const = 0;
    // The quarantine properties (agent name, agent bundle identifier), or none.
    virtual std::optional<QVariantMap> quarantineProperties(const QString& path) const = 0;
};

inline const QString kQuarantineAttribute = QStringLiteral("com.apple.quarantine");
inline const QString kWhereFromsAttribute = QStringLiteral("com.apple.metadata:kMDItemWhereFroms");
inline const QString kQuarantineAgentName = QStringLiteral("LSQuarantineAgentName");
inline const QString kQuarantineAgentBundle = QStringLiteral("LSQuarantineAgentBundleIdentifier");

AirDropOrigin classifyAirDropOrigin(const QString& path, const FileOriginAttributes& attributes);
// An image by its extension (case-insensitive); unfinished downloads never are.
bool isAirDropImageExtension(const QString& extension);
bool isAirDropPartialExtension(const QString& extension);

} // namespace vq::shelf
