#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace vq::platform {

// The desktop's light or dark preference, and whether it asks for less motion.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    ~DesktopAppearance() override = default;

    // True when the desktop asks applications for a dark look; false when it prefers light or says nothing.
    virtual bool prefersDark() const = 0;
    // True when the desktop asks applications to keep animation to a minimum. Read from any thread.
    virtual bool prefersReducedMotion() const = 0;

Q_SIGNALS:
    void changed();
};

template <class Interface>
std::shared_ptr<Interface> makeDefaultService();
template <>
std::shared_ptr<DesktopAppearance> makeDefaultService<DesktopAppearance>();

// Settable in tests.
class FakeDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    bool prefersDark() const override { return m_dark; }
    bool prefersReducedMotion() const override { return m_reducedMotion; }
    void setPrefersDark(bool dark)
    {
        if (dark != m_dark) {
            m_dark = dark;
            Q_EMIT changed();
        }
    }
    void setPrefersReducedMotion(bool reduced)
    {
        if (reduced != m_reducedMotion) {
            m_reducedMotion = reduced;
            Q_EMIT changed();
        }
    }

private:
    bool m_dark = false;
    std::atomic<bool> m_reducedMotion = false;
};

} // namespace vq::platform
