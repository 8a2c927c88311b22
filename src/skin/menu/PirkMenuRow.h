#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vq::skin {

// The live content of a menu header: one status line and, when both are present, the
// thumbnail and opener of the recent-capture button.
struct MenuHeaderContent {
    QString statusText;
    std::optional<QImage> recentThumbnail;
    // Receives the button's frame in global coordinates (y up; the zero rect without a window).
    std::function<void(QRectF)> openRecent;

    bool showsRecentButton() const { return recentThumbnail.has_value() && bool(openRecent); }
};

// One row of a popup menu, as a builder describes it. A plain value: copy it freely; its closures
// capture what they need (their owner held weakly, so an open menu keeps nothing alive).
struct PirkMenuRow {
    enum class Kind : std::uint8_t { header = 0, item = 1, caption = 2, separator = 3 };

    // The state a switch row takes after its action ran.
    struct ToggleState {
        bool isOn = false;
        QString title;
        QString help;
    };

    Kind kind = Kind::item;
    QString title;
    QString detail; // right-aligned secondary text; "›" marks a submenu
    bool checked = false;
    bool disabled = false;
    QString symbol; // symbol name drawn at the left; "trash" is destructive in compact menus
    QString help; // tooltip
    std::optional<QColor> swatch;
    std::optional<int> shortcutAction; // index of a global shortcut edited inside the row
    std::optional<bool> toggle; // present: the row carries a switch in this state
    std::function<ToggleState()> toggleRefresh;
    std::function<QString(bool)> symbolForState;
    std::function<QList<PirkMenuRow>()> submenu;
    std::function<MenuHeaderContent()> headerContent;
    std::function<void()> action;

    bool isToggle() const { return toggle.has_value(); }
    bool hasSubmenu() const { return bool(submenu) && !isToggle(); }

    // The shapes builders use.
    static PirkMenuRow command(QString title, std::function<void()> action, QString symbol = {});
    static PirkMenuRow choice(QString title, bool checked, std::function<void()> action);
    static PirkMenuRow submenuRow(QString title, std::function<QList<PirkMenuRow>()> rows, QString symbol = {});
    static PirkMenuRow switchRow(QString title, QString help, bool isOn, std::function<void()> action,
                                 std::function<ToggleState()> refresh = {});
    static PirkMenuRow shortcutRow(QString title, int actionIndex, QString bindingText, std::function<void()> action);
    static PirkMenuRow colourChoice(QString title, QColor swatch, bool checked, std::function<void()> action);
    static PirkMenuRow caption(QString title);
    static PirkMenuRow separator();
    static PirkMenuRow header(std::function<MenuHeaderContent()> content = {});
};

using PirkMenuRows = QList<PirkMenuRow>;

// The detail text of a row whose submenu marks its current value: "value ›".
QString submenuDetail(const QString& value);

} // namespace vq::skin
