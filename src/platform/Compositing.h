#pragma once

#include "platform/Services.h"

#include <QObject>

namespace vq::platform {

// Whether a compositing manager runs, followed while the program runs: with one, translucent
// windows show what lies beneath them; without one their clear pixels show black, so windows
// with soft edges shape themselves instead.
class Compositing : public QObject {
    Q_OBJECT
public:
    ~Compositing() override = default;

    virtual bool running() const = 0;

Q_SIGNALS:
    // A compositor started or stopped.
    void changed();
};

template <>
std::shared_ptr<Compositing> makeDefaultService<Compositing>();

// Settable in tests; a compositor runs until told otherwise.
class FakeCompositing final : public Compositing {
    Q_OBJECT
public:
    bool running() const override { return m_running; }
    void setRunning(bool running)
    {
        if (running != m_running) {
            m_running = running;
            Q_EMIT changed();
        }
    }

private:
    bool m_running = true;
};

} // namespace vq::platform
