#pragma once

#include "platform/Services.h"

#include <QString>

#include <memory>

namespace vq::platform {

// Starting the program when the user logs in.
class LoginItem {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound, unknown };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Each returns false with the reason in *error when the change did not take effect.
    virtual bool registerItem(QString* error) = 0;
    virtual bool unregisterItem(QString* error) = 0;
    // Opens the desktop's page for start-up programs; false when there is none.
    virtual bool openSettings() = 0;
};

template <>
std::shared_ptr<LoginItem> makeDefaultService<LoginItem>();

} // namespace vq::platform
