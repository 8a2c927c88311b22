#pragma once

#include "platform/InstanceChannel.h"

#include <QList>

#include <memory>
#include <optional>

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
    // A later start's request arriving; the answer, once the handler gave it.
    std::shared_ptr<std::optional<InstanceAnswer>> deliver(const InstanceRequest& request)
    {
        auto answer = std::make_shared<std::optional<InstanceAnswer>>();
        if (!onRequest) {
            *answer = InstanceAnswer{false, QStringLiteral("not ready")};
        } else {
            onRequest(request, [answer](const InstanceAnswer& given) { *answer = given; });
        }
        return answer;
    }
};

} // namespace vq::platform
