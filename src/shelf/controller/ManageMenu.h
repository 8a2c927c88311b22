#pragma once

#include "shelf/controller/ShelfMenuRows.h"

#include <QPointF>

#include <memory>

namespace vq {
namespace skin {
class PirkPopup;
} // namespace skin
namespace platform {
class Preferences;
} // namespace platform
} // namespace vq

namespace vq::shelf {
class FilmStore;

class FilmShelfController;
class HandOutCopies;
class ShelfWindow;
class FilmShelfView;

// The manage button's menu and the handle's menu (at most one open), and the whole-shelf
// actions only they reach: save all, copy all. Owns the open popup. Main thread only.
class ManageMenu {
public:
    ManageMenu(FilmShelfController& shelf, FilmStore& store, FilmShelfView& view, ShelfWindow& window,
               HandOutCopies& handOut, platform::Preferences& preferences);
    ~ManageMenu();

    // Opens under the manage button.
    void openManage();
    // Opens at anchor (global, y-up), counted as a use of the handle's menu.
    void openHandle(QPointF anchor);
    // Closes the open menu: it must not outlive the shelf it acts on.
    void close();
    bool isOpen() const { return m_open; }
    skin::PirkPopup* popup() const { return m_popup.get(); }

    ShelfMenuState state();
    ShelfMenuActions actions();
    void saveAll();
    void copyAll();

private:
    void open(skin::PirkMenuRows rows, QPointF anchor);

    FilmShelfController& m_shelf;
    FilmStore& m_store;
    FilmShelfView& m_view;
    ShelfWindow& m_window;
    HandOutCopies& m_handOut;
    platform::Preferences& m_preferences;
    std::unique_ptr<skin::PirkPopup> m_popup;
    bool m_open = false;
};

} // namespace vq::shelf
