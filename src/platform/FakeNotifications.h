/*
 * Plays the notification service in memory: each call runs its callback before returning, and the
 * public fields steer the outcome. An accepted request enters both the full history and the list
 * of those still shown, and withdrawing takes it out of the latter only.
 */
#pragma once

#include "platform/Notifications.h"

#include <QList>

namespace vq::platform {

// Records what was posted; answers at once with the configured outcome.
class FakeNotifications final : public Notifications {
    Q_OBJECT
public:
    Authorization status = Authorization::authorized;
    bool grantOnRequest = true;
    bool acceptPosts = true;
    int authorizationRequests = 0;
    QList<NotificationRequest> posted; // every accepted request, in order
    QList<NotificationRequest> delivered; // still shown
    QStringList withdrawn;

    void authorization(std::function<void(Authorization)> done) override { done(status); }
    void requestAuthorization(bool, std::function<void(bool)> done) override
    {
        ++authorizationRequests;
        // Only an undecided status can change here, so an earlier denial stands and the callback
        // gets false.
        if (status == Authorization::notDetermined) {
            status = grantOnRequest ? Authorization::authorized : Authorization::denied;
        }
        done(status == Authorization::authorized);
    }
    void post(const NotificationRequest& request, std::function<void(bool)> done) override
    {
        if (!acceptPosts || status != Authorization::authorized) {
            done(false);
            return;
        }
        posted.append(request);
        withdraw(request.identifier);
        // Posting a known identifier replaces its shown entry. withdraw() logged that removal, so
        // the log entry is dropped to keep withdrawn to explicit calls.
        withdrawn.removeLast();
        delivered.append(request);
        done(true);
    }
    void withdraw(const QString& identifier) override
    {
        withdrawn.append(identifier);
        delivered.removeIf([&](const NotificationRequest& r) { return r.identifier == identifier; });
    }
    void click(const QString& identifier) { Q_EMIT activated(identifier); }
};

} // namespace vq::platform
