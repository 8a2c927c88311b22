/*
 * Simulates starting at login with a status that registering and unregistering change, while
 * public fields let a test steer the outcome and read it back.
 */
#pragma once

#include "platform/LoginItem.h"

namespace vq::platform {

// A login item in memory; a test can make changes fail or require approval.
class FakeLoginItem final : public LoginItem {
public:
    Status current = Status::notRegistered;
    bool failChanges = false;
    bool needsApproval = false;
    int settingsOpened = 0;

    Status status() const override { return current; }
    bool registerItem(QString* error) override
    {
        // A failed change leaves the status as it was; the error text is optional, so a null
        // pointer is accepted.
        if (failChanges) {
            if (error) {
                *error = QStringLiteral("refused");
            }
            return false;
        }
        // Waiting for approval still counts as success, so a caller has to read status() to tell
        // the two apart.
        current = needsApproval ? Status::requiresApproval : Status::enabled;
        return true;
    }
    bool unregisterItem(QString* error) override
    {
        if (failChanges) {
            if (error) {
                *error = QStringLiteral("refused");
            }
            return false;
        }
        current = Status::notRegistered;
        return true;
    }
    bool openSettings() override
    {
        ++settingsOpened;
        return true;
    }
};

} // namespace vq::platform
