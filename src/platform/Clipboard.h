#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vq::platform {

// The general clipboard (the X11 CLIPBOARD selection). Main thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Offers data under mimeType in place of the current contents. Returns true only when the
    // program now holds the clipboard with that data; on false the previous contents (another
    // program's) are still there, because nothing is cleared beforehand.
    virtual bool write(const QString& mimeType, const QByteArray& data) = 0;

    // The data offered under mimeType, if any (read from whichever program holds the clipboard).
    virtual std::optional<QByteArray> read(const QString& mimeType) const = 0;

    // The program's own count of clipboard changes, by anyone; grows by at least one per change.
    virtual quint64 changeCount() const = 0;
};

template <>
std::shared_ptr<Clipboard> makeDefaultService<Clipboard>();

} // namespace vq::platform
