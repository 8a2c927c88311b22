#pragma once

#include "skin/menu/MenuRowRenderer.h"

#include <QAbstractButton>
#include <QImage>

#include <functional>

namespace vq::skin {

// One item row of a menu. It renders its row into two cached bitmaps (normal and highlighted)
// at the screen's scale and only swaps them when the highlight changes; the pictures are made
// again when the size, the scale or the enabled state changes, or the row's texts change.
class MenuRowButton : public QAbstractButton {
    Q_OBJECT
public:
    MenuRowButton(const PirkMenuRow& row, MenuStyle style, bool light, QWidget* parent = nullptr);

    const PirkMenuRow& row() const { return m_look.row; }
    const MenuRowLook& look() const { return m_look; }

    bool hasEditableShortcut() const { return m_look.hasEditableShortcut; }
    // The row shows an inline shortcut field instead of its detail; the title leaves it its room.
    void setHasEditableShortcut(bool editable, double fieldGrowth = 0);
    // The field grew or shrank (a new combination, recording): the title gives up its growth.
    void setFieldGrowth(double growth);

    // Kept highlighted while this row's submenu is open, even when the pointer leaves.
    bool holdsHighlight() const { return m_holdsHighlight; }
    void setHoldsHighlight(bool holds) { m_holdsHighlight = holds; }

    bool isHot() const { return m_hot; }
    // Answers whether it changed (and then repaints).
    bool setHot(bool hot);

    // What choosing the row does, and what the pointer entering the enabled row does.
    std::function<void()> perform;
    std::function<void(MenuRowButton*)> select;

    // New title and help (a switch row after its action); the pictures are made again.
    void update(const QString& title, const QString& help);
    // A new detail text (a choice made in this row's submenu).
    void setShortcutText(const QString& text);
    // A new symbol (a switch row's symbol for its state).
    void setSymbol(const QString& symbol);

    // Renders both pictures when their key changed; scale 0 takes the window's scale.
    void rasterize(double scale = 0);
    void dropImages();
    int rasterizations() const { return m_rasterizations; }
    const QImage& normalImage() const { return m_normal; }
    const QImage& hotImage() const { return m_hotImage; }
    // The picture shown now.
    const QImage& shownImage() const;

    static QString accessibleText(const QString& title, const QString& detail);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    double windowScale() const;

    MenuRowLook m_look;
    bool m_holdsHighlight = false;
    bool m_hot = false;
    QImage m_normal;
    QImage m_hotImage;
    QSizeF m_cachedSize;
    double m_cachedScale = 0;
    bool m_cachedEnabled = true;
    int m_rasterizations = 0;
};

} // namespace vq::skin
