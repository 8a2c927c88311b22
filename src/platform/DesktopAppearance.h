#pragma once

#include <QObject>

#include <memory>

namespace vq::platform {

// The desktop's light or dark preference.
class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    ~DesktopAppearance() override = default;

    // True when the desktop asks applications for a dark look; false when it prefers light or says nothing.
    virtual bool prefersDark() const = 0;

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
    void setPrefersDark(bool dark)
    {
        if (dark != m_dark) {
            m_dark = dark;
            Q_EMIT changed();
        }
    }

private:
    bool m_dark = false;
};

} // namespace vq::platform
