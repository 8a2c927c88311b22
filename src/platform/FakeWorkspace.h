#pragma once

#include "platform/Workspace.h"

#include <QList>

namespace vq::platform {

// Records what it was asked to open and opens nothing.
class FakeWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override
    {
        m_opened.append(url);
        return succeeds;
    }
    bool succeeds = true;
    const QList<QUrl>& opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

} // namespace vq::platform
