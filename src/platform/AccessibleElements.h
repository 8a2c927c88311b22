#pragma once

#include "platform/Services.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace vq::platform {

// What the callers tell apart among the roles of an accessible element.
enum class AccessibleRole { window, application, other };

// One element of an application's accessible tree: where its object lives on the bus.
struct AccessibleElement {
    QString service;
    QString path;
    bool operator==(const AccessibleElement&) const = default;
};

// The accessible elements that other applications publish (their panels, lists, text areas),
// read on the desktop's accessibility bus. Every lookup waits at most `timeout` seconds for the
// application's answer; an application that does not answer in time gives nothing. available()
// on the main thread; the lookups block while they wait, so they are made on a worker thread
// (any one, several at once).
class AccessibleElements {
public:
    virtual ~AccessibleElements() = default;

    // Whether an accessibility bus answers, so that lookups can be made at all. Asking starts the
    // connection when it has not started yet; until it has answered this is false.
    virtual bool available() = 0;
    // The innermost element of process pid's application at the desktop pixel.
    virtual std::optional<AccessibleElement> elementAt(qint64 pid, QPoint pixel, double timeout) = 0;
    // The element's rectangle in desktop pixels (top-left origin).
    virtual std::optional<QRect> extents(const AccessibleElement& element, double timeout) = 0;
    // Nothing when the role cannot be read.
    virtual std::optional<AccessibleRole> role(const AccessibleElement& element, double timeout) = 0;
    // Nothing at the top of the tree or when the parent cannot be read.
    virtual std::optional<AccessibleElement> parent(const AccessibleElement& element, double timeout) = 0;
};

template <>
std::shared_ptr<AccessibleElements> makeDefaultService<AccessibleElements>();

} // namespace vq::platform
