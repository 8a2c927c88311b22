/*
 * Logs each URL, path and mail attachment it is handed and answers without involving the desktop.
 * Logging comes before the answer, so refused requests are listed too. The succeeds switch governs
 * opening and mailing, while revealing a path reports success regardless.
 */
#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QStringList>

namespace vq::platform {

// Records what it was asked to open or reveal and touches nothing.
class FakeWorkspace final : public Workspace {
public:
    bool openUrl(const QUrl& url) override
    {
        m_opened.append(url);
        return succeeds;
    }
    bool reveal(const QString& path) override
    {
        m_revealed.append(path);
        return true;
    }
    bool composeMail(const QString& attachmentPath) override
    {
        m_mailed.append(attachmentPath);
        return succeeds;
    }
    bool succeeds = true;
    const QStringList& mailed() const { return m_mailed; }
    const QList<QUrl>& opened() const { return m_opened; }
    const QStringList& revealed() const { return m_revealed; }

private:
    QList<QUrl> m_opened;
    QStringList m_revealed;
    QStringList m_mailed;
};

} // namespace vq::platform
