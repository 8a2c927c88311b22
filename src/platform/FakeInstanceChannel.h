#pragma once

#include "platform/InstanceChannel.h"

#include <QList>

namespace vq::platform {

// A channel in memory: claims as told, records what is sent, and lets a test deliver requests.
class FakeInstanceChannel final : public InstanceChannel {
    Q_OBJECT
public:
    Claim claimResult = Claim::claimed;
    std::optional<InstanceAnswer> sendAnswer = InstanceAnswer{};
    QList<InstanceRequest> sent;

    Claim claim() override { return claimResult; }
    std::optional<InstanceAnswer> send(const InstanceRequest& request) override
    {
        sent.append(request);
        return sendAnswer;
    }
    // A later start's request arriving.
    InstanceAnswer deliver(const InstanceRequest& request)
    {
        return onRequest ? onRequest(request) : InstanceAnswer{false, QStringLiteral("not ready")};
    }
};

} // namespace vq::platform
