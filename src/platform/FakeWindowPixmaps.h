#pragma once

#include "platform/WindowPixmaps.h"

#include <QHash>
#include <QMutex>

namespace vq::platform {

// Pixels set per window number; nothing readable until a window has some.
class FakeWindowPixmaps final : public WindowPixmaps {
public:
    bool canReadWindows() override
    {
        QMutexLocker lock(&m_mutex);
        return !m_images.isEmpty();
    }
    QImage windowImage(quint32 windowID) override
    {
        QMutexLocker lock(&m_mutex);
        return m_images.value(windowID);
    }
    void setImage(quint32 windowID, const QImage& image)
    {
        QMutexLocker lock(&m_mutex);
        m_images.insert(windowID, image);
    }

private:
    QMutex m_mutex;
    QHash<quint32, QImage> m_images;
};

} // namespace vq::platform
