#pragma once

#include "skin/DropShadowEffect.h"
#include "skin/FlippedView.h"
#include "skin/HUDLabelTone.h"
#include "skin/StyledText.h"

#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace vq::skin {

// A small capsule with a status or hint text: a badge (tone dot, left-aligned text) or a tip
// (smaller, centred, no dot). It sizes itself to its text, one line or up to three wrapped
// lines (or as many as setMaximumLines allows), and lets every click through to what lies
// beneath.
class HUDLabel : public FlippedView {
    Q_OBJECT
public:
    using Tone = HUDLabelTone;

    explicit HUDLabel(QWidget* parent = nullptr);

    // Shows text: stores it with the flags, decides the tone (failure wins, then the given
    // tone, else a guess from the text), resizes the label keeping its origin, and shows it.
    void setText(const QString& text, bool tip, bool failure, std::optional<Tone> tone, double maximumWidth);

    const QString& text() const { return m_text; }
    bool failure() const { return m_failure; }
    bool tip() const { return m_tip; }
    Tone tone() const { return m_tone; }
    bool isSingleLine() const { return m_singleLine; }

    // How many wrapped lines the label grows to (3 unless set); applies from the next setText.
    void setMaximumLines(int lines) { m_maximumLines = std::max(1, lines); }
    int maximumLines() const { return m_maximumLines; }

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // The shadow's opacity in the current look.
    double shadowOpacity() const;
    // The capsule's fill and its outline (the label's bounds) in the current look.
    QColor backgroundFill() const;
    QPainterPath outline() const;

    static Tone classifyTone(const QString& text, bool failure) { return classifyHUDLabelTone(text, failure); }
    static QColor toneColor(bool dark, Tone tone) { return hudLabelToneColor(dark, tone); }

    // The current text with its fonts and colours.
    StyledText attributedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double lineHeight() const;

    QString m_text;
    bool m_failure = false;
    bool m_tip = false;
    Tone m_tone = Tone::neutral;
    bool m_dark = true;
    bool m_singleLine = true;
    int m_maximumLines = 3;
    // Owned by the label; guarded, since Qt deletes an effect that another one replaces.
    QPointer<DropShadowEffect> m_shadow;
};

} // namespace vq::skin
