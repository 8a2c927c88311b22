#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vq::platform {

// One desktop notification. identifier is the program's own name for it: posting the same
// identifier again replaces the earlier one.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    bool sound = true;
};

// The desktop's notification centre.
class Notifications : public QObject {
    Q_OBJECT
public:
    enum class Authorization { authorized, notDetermined, denied };

    ~Notifications() override = default;

    // Answers asynchronously on the main thread.
    virtual void authorization(std::function<void(Authorization)> done) = 0;
    virtual void requestAuthorization(bool sound, std::function<void(bool granted)> done) = 0;
    // done(false) when the centre refused or could not be reached.
    virtual void post(const NotificationRequest& request, std::function<void(bool accepted)> done) = 0;
    // Removes delivered notifications with this identifier.
    virtual void withdraw(const QString& identifier) = 0;

Q_SIGNALS:
    // The user clicked the notification itself.
    void activated(const QString& identifier);
};

template <class Interface>
std::shared_ptr<Interface> makeDefaultService();
template <>
std::shared_ptr<Notifications> makeDefaultService<Notifications>();

} // namespace vq::platform
