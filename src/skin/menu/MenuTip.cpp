/*
 * Builds a new panel and label for each tip and drops both on hiding, so no state carries over to
 * the next tip. The label is set up and measured first, because the panel's size, its shape
 * without a compositor and its position all follow from the label's size. The owner is recorded
 * last, once the panel is up.
 */
#include "skin/menu/EdgeBackdrop.h"
#include "skin/menu/MenuTip.h"

#include "platform/Compositing.h"
#include "platform/Services.h"
#include "skin/FloatingWindow.h"
#include "skin/HUDLabel.h"
#include "skin/PathPixelRegion.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace vq::skin {

namespace {

constexpr int kMaximumLines = 6;
constexpr int kGap = 6;
// Room around a translucent tip for the label's shadow.
constexpr int kShadowMargin = 10;

} // namespace

MenuTip::MenuTip(bool light) : m_light(light) {}

MenuTip::~MenuTip()
{
    // The panel is created without a parent, so the tip has to release it.
    hide();
}

void MenuTip::show(const QString& text, const QRect& control, const QWidget* owner)
{
    // Hiding first releases the previous panel and also makes an empty text close a tip that is
    // up.
    hide();
    if (text.isEmpty()) {
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(control.center());
    // A control's centre can lie outside every screen.
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);

    m_panel = new FloatingWindow(nullptr, Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
    m_panel->setNonActivating(true);
    m_panel->setClickThrough(true);
    m_panel->setAttribute(Qt::WA_TranslucentBackground);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setObjectName(QStringLiteral("vorquell-menu-tip"));
    m_label = new HUDLabel(m_panel);
    // The opposite look to the menu's: the tip stands apart from the rows it covers, with or
    // without a shadow.
    m_label->setDark(m_light);
    m_label->setMaximumLines(kMaximumLines);
    m_label->setText(text, true, false, std::nullopt, std::min<double>(kMaximumWidth, area.width() - 2 * kGap));

    const bool translucent = platform::service<platform::Compositing>().running();
    const int margin = translucent ? kShadowMargin : 0;
    const QSize labelSize = m_label->size();
    m_label->move(margin, margin);
    const QSize panelSize = labelSize.grownBy(QMargins(margin, margin, margin, margin));
    if (!translucent) {
        // The shadow would be clipped by the shape anyway.
        m_label->setGraphicsEffect(nullptr);
        const QRegion kept = pathPixelRegion(m_label->outline());
        auto* backdrop = new EdgeBackdrop(kept, m_label->backgroundFill(), m_panel);
        backdrop->setGeometry(QRect(QPoint(0, 0), labelSize));
        m_label->raise();
        m_panel->setMask(kept);
    }

    // Below the control, centred on it; above it when it does not fit below; inside the screen.
    int x = control.center().x() - labelSize.width() / 2;
    // QRect's right edge is left + width - 1, hence the + 1. If the label is wider than the room,
    // the left gap wins.
    x = std::max(area.left() + kGap, std::min(x, area.right() + 1 - kGap - labelSize.width()));
    int y = control.bottom() + 1 + kGap;
    if (y + labelSize.height() > area.bottom() + 1 - kGap) {
        // On a screen 800 high, a 40 high label for a control from 760 to 779 would start at 786
        // and pass the limit of 794, so it moves up to 714.
        y = std::max(area.top() + kGap, control.top() - kGap - labelSize.height());
    }
    // Subtracting the margin puts the label, not the panel's edge, at x and y.
    m_panel->setGeometry(QRect(QPoint(x - margin, y - margin), panelSize));
    m_panel->show();
    m_owner = owner;
}

void MenuTip::hide()
{
    m_owner = nullptr;
    if (m_panel) {
        m_panel->hide();
        // The panel lives on until the event loop runs again, so hiding is possible from within
        // one of its own events.
        m_panel->deleteLater();
        m_panel = nullptr;
        m_label = nullptr;
    }
}

bool MenuTip::isShown() const
{
    return m_panel && m_panel->isVisible();
}

QString MenuTip::text() const
{
    return m_label ? m_label->text() : QString();
}

} // namespace vq::skin
