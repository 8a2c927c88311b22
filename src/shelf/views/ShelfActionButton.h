#pragma once

#include "platform/ClockTask.h"
#include "shelf/views/EffectsLayer.h"
#include "shelf/views/PressHold.h"
#include "shelf/views/RoundActionButton.h"
#include "skin/FlippedView.h"

#include <QString>

#include <functional>
#include <optional>

namespace vq::shelf {

// A round button of the shelf (remove, manage, paste, capture, picker options): a disc with an
// optional ring and a glyph; the effects engine drives the paste and manage values (the drawn
// state is a RoundButtonState). Swollen past its bounds by an effect, it is painted by the
// effects layer that carries it.
class ShelfActionButton : public skin::FlippedView, public Overhang {
    Q_OBJECT
public:
    ShelfActionButton(QString symbol, QString title, QString help, QWidget* parent = nullptr);
    ~ShelfActionButton() override;

    const QString& symbol() const { return m_symbol; }
    const QString& title() const { return m_title; }
    // The help given, or the title when none was.
    QString helpText() const { return m_help.isEmpty() ? m_title : m_help; }
    void setSymbol(const QString& symbol);
    void setTitle(const QString& title);

    // The manage button's echo rings are running (the effects engine's word).
    // What the button draws besides its symbol. The setters only store: the caller repaints.
    const RoundButtonState& roundState() const { return m_round; }
    bool hot() const { return m_round.hot; }
    void setHot(bool hot) { m_round.hot = hot; }
    void setDark(bool dark) { m_round.dark = dark; }
    bool highlightsUndo() const { return m_round.highlightUndo; }
    void setHighlightUndo(bool highlight) { m_round.highlightUndo = highlight; }
    void setCompactMinusStyle(bool compact) { m_round.compactMinusStyle = compact; }
    void setPickerOptionStyle(bool option) { m_round.pickerOptionStyle = option; }
    // The capture button while its picker is open: the brand ring at 0.9.
    bool pickerActive() const { return m_round.pickerActive; }
    void setPickerActive(bool active) { m_round.pickerActive = active; }
    // The paste button's plus as the effects engine moves it.
    void setPlusEffects(double backingBlend, double tintBlend, double rotateBlend, double landFlashAlpha,
                        double landRimAlpha);
    // The manage button's undo ring as the effects engine moves it.
    void setManageUndoMotion(double rotation, double breath);

    bool manageEchoActive() const { return m_manageEchoActive; }
    void setManageEchoActive(bool active) { m_manageEchoActive = active; }
    bool allowsRightClickForLongPress() const { return m_allowsRightClickForLongPress; }
    void setAllowsRightClickForLongPress(bool allows) { m_allowsRightClickForLongPress = allows; }
    double pulseAlpha() const { return m_pulseAlpha; }
    // Replaces the default help while set (applyHelp shows it).
    const std::optional<QString>& customHelp() const { return m_customHelp; }
    void setCustomHelp(std::optional<QString> help) { m_customHelp = std::move(help); }
    void applyHelp();

    // Effect scale about the centre; 1 at rest (near values snap to 1, tiny changes are ignored).
    void setFxScale(double scale);
    double fxScale() const { return m_fxScale; }
    // How the picker's options come out of the capture button: drawn dx points aside, scaled about
    // the centre and faded. At rest (0, 1, 1) the button draws in place.
    struct EntrancePose {
        double dx = 0;
        double scale = 1;
        double opacity = 1;
        bool operator==(const EntrancePose&) const = default;
    };
    void setEntrancePose(const EntrancePose& pose);
    const EntrancePose& entrancePose() const { return m_entrance; }
    // The five plus values to 0 and the scale to 1; redraws only when something was not at rest.
    void resetPlusEffects();
    // Plays the brand ring once (0.55 s); under reduced motion it shows nothing.
    void startPulse();
    void stopPulse();
    bool pulseRunning() const { return m_pulseTask != 0; }

    // A press held this long, with longPressed heard, is a hold rather than a click.
    static constexpr double kHoldDelay = 0.38;
    // Drops a press under way: no hold comes of it and its release clicks nothing.
    void cancelHold();
    bool holdPending() const { return m_holdWork.isPending(); }
    bool held() const { return m_held; }
    // The long press asked for without the mouse (the accessibility action): false when the
    // button is disabled or nobody hears it.
    bool performLongPress();
    // The name screen readers give the long press; empty: it is not offered as an action.
    const QString& longPressActionName() const { return m_longPressActionName; }
    void setLongPressActionName(const QString& name) { m_longPressActionName = name; }

    RoundButtonLook look() const;
    QRectF overhangRect() const override;
    void paintOverhang(QPainter& painter) const override;

Q_SIGNALS:
    // A left click released inside the button.
    void triggered();
    // The hold (or, where allowed, a right click). Unheard, a press is only ever a click.
    void longPressed();
    // After a hold, the pointer moving and the button going up, in window coordinates.
    void longPressDragMoved(QPointF windowPoint);
    void longPressDragEnded(QPointF windowPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    RoundButtonState m_round;
    bool m_manageEchoActive = false;
    bool m_allowsRightClickForLongPress = false;
    std::optional<QString> m_customHelp;
    QString m_longPressActionName;
    void paintButton(QPainter& painter) const;

    QString m_symbol;
    QString m_title;
    QString m_help;
    double m_fxScale = 1.0;
    EntrancePose m_entrance;
    bool m_pressed = false; // drawn highlighted
    bool hearsLongPress() const;
    void holdTimeReached();
    void hold();
    std::optional<QPointF> m_pressOrigin;
    bool m_held = false;
    PressHold m_pressHold{kHoldDelay};
    platform::ClockTask m_holdWork;
    double m_pulseAlpha = 0;
    double m_pulseStart = 0;
    quint64 m_pulseTask = 0;
};

} // namespace vq::shelf
