#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace vq::editor {

// One colour of the annotation ink palette and its name (localised).
struct InkEntry {
    QColor colour;
    QString name;
};

// The five inks in their order: 红色 #E8362C, 黄色 #F7B516, 蓝色 #2C6CF2, 绿色 #20A860, 黑色 #1C1E22.
const QList<InkEntry>& inkPalette();

// The ink in use: the panel's custom colour when there is one, else the palette's at index.
struct InkChoice {
    qsizetype index = 0;
    std::optional<QColor> custom;

    QColor current() const;
    // The next palette colour (after the last palette choice when a custom one is in use).
    void cycle();
    // A colour picked in the panel (custom) or the palette's at index.
    void choose(const QColor& colour, qsizetype paletteIndex, bool isCustom);
};

} // namespace vq::editor
