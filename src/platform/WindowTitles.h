#pragma once

#include "platform/Services.h"

#include <QHash>
#include <QString>

class QWindow;

namespace vq::platform {

// The window system's copy of a top-level window's title, written after the toolkit's own. Qt
// writes the legacy WM_NAME through Xlib in the locale's encoding: under C or another non-UTF-8
// locale a title with "·" or Chinese becomes COMPOUND_TEXT, which tools that find windows by name
// (xwininfo -name, xprop -name and the like) compare as raw bytes and never match.
class WindowTitles {
public:
    virtual ~WindowTitles() = default;
    // Writes the title as the X server expects to be able to read it back (WM_NAME in UTF-8, as
    // _NET_WM_NAME already is). A window without a native window yet is left alone.
    virtual void publish(QWindow& window, const QString& title) = 0;
};

template <>
std::shared_ptr<WindowTitles> makeDefaultService<WindowTitles>();

// Remembers the last title published per window.
class FakeWindowTitles final : public WindowTitles {
public:
    void publish(QWindow& window, const QString& title) override { published.insert(&window, title); }
    QHash<const QWindow*, QString> published;
};

} // namespace vq::platform
