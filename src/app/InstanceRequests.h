#pragma once

#include "platform/InstanceChannel.h"

namespace vq {

class PirkApp;

// What a later start of the program asks of the running one: to come forward (the menu, or
// the timed capture's staging window), or to hang files on the shelf.
class InstanceRequests final {
public:
    explicit InstanceRequests(PirkApp& app) : m_app(app) {}

    // The answer carries any failure, in the user's words; files are answered for once they
    // are hung or refused.
    void handleInstanceRequest(const platform::InstanceRequest& request, const platform::InstanceChannel::Reply& reply);
    void handleReopen();

private:
    PirkApp& m_app;
};

} // namespace vq
