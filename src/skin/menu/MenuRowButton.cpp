/*
 * Shows a menu row from two prerendered pictures and reports clicks and pointer entry through the
 * perform and select callbacks. Setters change m_look and discard pictures; rasterize renders both
 * again, either at once or at the next paint, when one is missing or the size, scale or enabled
 * state differs. Entering does not highlight the row by itself: select lets its receiver decide
 * and call setHot.
 */
#include "skin/menu/MenuRowButton.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace vq::skin {

MenuRowButton::MenuRowButton(const PirkMenuRow& row, MenuStyle style, bool light, QWidget* parent)
    : QAbstractButton(parent)
{
    m_look.row = row;
    m_look.style = style;
    m_look.light = light;
    m_look.enabled = !row.disabled;
    setEnabled(!row.disabled);
    setFocusPolicy(Qt::NoFocus); // focus is given by the menu's keyboard navigation only
    setAttribute(Qt::WA_Hover);
    setAccessibleName(accessibleText(row.title, row.detail));
    if (!row.help.isEmpty()) {
        setToolTip(row.help);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (perform) {
            // The copy keeps the callback alive if running it replaces perform or deletes this
            // button.
            auto keep = perform;
            keep();
        }
    });
}

QString MenuRowButton::accessibleText(const QString& title, const QString& detail)
{
    return detail.isEmpty() ? title : title + QStringLiteral(" · ") + detail;
}

// Pictures are only dropped here, so the next paint renders them with the new title width;
// unchanged values cost nothing.
void MenuRowButton::setHasEditableShortcut(bool editable, double fieldGrowth)
{
    if (m_look.hasEditableShortcut != editable || m_look.fieldGrowth != fieldGrowth) {
        m_look.hasEditableShortcut = editable;
        m_look.fieldGrowth = fieldGrowth;
        dropImages();
        QWidget::update();
    }
}

void MenuRowButton::setFieldGrowth(double growth)
{
    setHasEditableShortcut(m_look.hasEditableShortcut, growth);
}

bool MenuRowButton::setHot(bool hot)
{
    if (m_hot == hot) {
        return false;
    }
    m_hot = hot;
    QWidget::update(); // swaps the picture; nothing is rendered
    return true;
}

// Hides QWidget::update(), which is why repaints in this class name the base class explicitly.
void MenuRowButton::update(const QString& title, const QString& help)
{
    m_look.row.title = title;
    m_look.row.help = help;
    setToolTip(help);
    setAccessibleDescription(help);
    setAccessibleName(title);
    // A null normal picture is enough to make rasterize render both.
    m_normal = QImage();
    rasterize();
    QWidget::update();
}

void MenuRowButton::setShortcutText(const QString& text)
{
    m_look.row.detail = text;
    setAccessibleName(accessibleText(m_look.row.title, text));
    dropImages();
    rasterize();
    QWidget::update();
}

void MenuRowButton::setSymbol(const QString& symbol)
{
    if (m_look.row.symbol == symbol) {
        return;
    }
    m_look.row.symbol = symbol;
    dropImages();
    rasterize();
    QWidget::update();
}

// Before the window has a native handle, the primary screen's ratio stands in, and 2 without any
// screen. If the real ratio turns out different, the next paint sees another scale and renders
// again.
double MenuRowButton::windowScale() const
{
    if (window() && window()->windowHandle()) {
        return window()->windowHandle()->devicePixelRatio();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->devicePixelRatio();
    }
    return 2;
}

void MenuRowButton::rasterize(double scale)
{
    if (scale <= 0) {
        scale = windowScale();
    }
    const QSizeF size = QSizeF(this->size());
    // A row without an area yet keeps its pictures and key untouched; painting after it gets a
    // size renders them.
    if (size.width() <= 0 || size.height() <= 0) {
        return;
    }
    const bool enabled = isEnabled();
    if (!m_normal.isNull() && m_cachedSize == size && m_cachedScale == scale && m_cachedEnabled == enabled) {
        return;
    }
    m_cachedSize = size;
    m_cachedScale = scale;
    m_cachedEnabled = enabled;
    m_look.enabled = enabled;
    m_normal = renderMenuRowImage(m_look, false, size, scale);
    m_hotImage = renderMenuRowImage(m_look, true, size, scale);
    // Counts pictures, not passes.
    m_rasterizations += 2;
}

void MenuRowButton::dropImages()
{
    m_normal = QImage();
    m_hotImage = QImage();
}

const QImage& MenuRowButton::shownImage() const
{
    // A disabled row shows its normal picture even while m_hot is set.
    if (m_hot && isEnabled() && !m_hotImage.isNull()) {
        return m_hotImage;
    }
    return m_normal;
}

void MenuRowButton::paintEvent(QPaintEvent*)
{
    rasterize();
    const QImage& image = shownImage();
    if (!image.isNull()) {
        QPainter(this).drawImage(QPointF(0, 0), image);
    }
}

void MenuRowButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (isEnabled() && select) {
        // Copied for the same reason as perform: the receiver may change select during the call.
        auto keep = select;
        keep(this);
    }
}

void MenuRowButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // A row whose submenu is open stays lit while the pointer travels to the submenu.
    if (!m_holdsHighlight) {
        setHot(false);
    }
}

void MenuRowButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The repaint is enough: the enabled state is part of the picture key, so painting renders
        // anew.
        QWidget::update();
    }
}

// The menu handles every key itself; a row never clicks itself on Space.
void MenuRowButton::keyPressEvent(QKeyEvent* event)
{
    // Ignoring the event passes it on to the parent widget.
    event->ignore();
}

void MenuRowButton::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}

} // namespace vq::skin
