#pragma once

#include "shelf/views/EffectsLayer.h"
#include "shelf/views/PictureCache.h"
#include "shelf/views/StatusPill.h"
#include "shelf/views/HiddenPictureRelease.h"
#include "skin/FlippedView.h"

#include <functional>
#include <optional>

namespace vq::shelf {

// The status pill under the cards: one line of text; with an undo offer the whole pill is the
// undo button, with the undo chip at its right end. StatusPill draws and measures it. The echo
// rings that burst out of its "⋯" badge reach past the pill; the effects layer paints them.
class ShelfStatusView : public skin::FlippedView, public Overhang {
    Q_OBJECT
public:
    explicit ShelfStatusView(QWidget* parent = nullptr);

    // The line shown; empty, the pill has nothing to show. The setters only store: the owner
    // updates the accessible name and repaints.
    const QString& stringValue() const { return m_stringValue; }
    void setStringValue(const QString& text) { m_stringValue = text; }
    bool showsEllipsisBadge() const { return m_showsEllipsisBadge; }
    void setShowsEllipsisBadge(bool shows) { m_showsEllipsisBadge = shows; }
    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    // The pointer is over the pill.
    bool hot() const { return m_hot; }
    void setHot(bool hot) { m_hot = hot; }
    bool pressed() const { return m_pressed; }
    // Whether the pill offers the undo: a click on it then sends undoRequested.
    bool offersUndo() const { return m_offersUndo; }
    void setUndoOffered(bool offered) { m_offersUndo = offered; }

    StatusPillLook look() const;
    // The pill's width for its text, at most limit.
    double preferredWidth(double limit) const;
    void updateAccessibility();
    ~ShelfStatusView() override;

    // Two rings burst out of the "⋯" badge (on the clock, from start, else now); nothing without
    // an undo offer, a badge, room or with reduced motion. A new burst replaces a running one.
    void triggerUndoEcho(std::optional<double> start = std::nullopt);
    // Ends a running burst.
    void removeEchoLayers();
    bool echoRunning() const { return m_echoTask != 0; }
    // Seconds since the running burst began.
    std::optional<double> echoElapsed() const;

    QRectF overhangRect() const override;
    void paintOverhang(QPainter& painter) const override;

Q_SIGNALS:
    void undoRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_stringValue;
    bool m_showsEllipsisBadge = false;
    bool m_dark = false;
    bool m_hot = false;
    void setPressed(bool pressed);

    void echoStep();

    bool m_pressed = false;
    double m_echoStart = 0;
    quint64 m_echoTask = 0;
    CachedPicture m_picture;
    HiddenPictureRelease m_pictureRelease;
    bool m_offersUndo = false;
};

} // namespace vq::shelf
