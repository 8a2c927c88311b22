#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace vq::skin {

// One overlay prompt as its owner shows it: a capsule with a soft shadow and the prompt row.
// The owner (a full-screen overlay) keeps it, sets its text and look, sizes it with
// preferredWidth and paints it into its frame whenever the overlay paints.
class OverlayPromptLayer {
public:
    const QString& string() const { return m_string; }
    void setString(const QString& text) { setIfChanged(m_string, text); }

    bool dark() const { return m_dark; }
    void setDark(bool dark) { setIfChanged(m_dark, dark); }

    double promptFontSize() const { return m_fontSize; }
    void setPromptFontSize(double size) { setIfChanged(m_fontSize, size); }

    // True after a change until the owner has painted again.
    bool needsDisplay() const { return m_needsDisplay; }

    double preferredWidth(double maximumWidth) const;

    // Paints the shadow, the capsule and the row in bounds. Nothing for an empty text or bounds
    // of 4 points or less in either direction.
    void paint(QPainter& painter, const QRectF& bounds);

private:
    template <class T>
    void setIfChanged(T& field, const T& value)
    {
        if (!(field == value)) {
            field = value;
            m_needsDisplay = true;
        }
    }

    QString m_string;
    bool m_dark = true;
    double m_fontSize = 12.5;
    bool m_needsDisplay = true;
};

} // namespace vq::skin
