/*
 * Paints one square tray picture in layers: the tinted logo or a drawn frame, then the update
 * badge, then the recording mark. Measurements are fractions of the size, with minimum pen widths
 * to keep lines visible when small. The badge takes the top right corner and the mark the bottom
 * right, so both can show at once.
 */
#include "app/StatusItemIcon.h"

#include "foundation/SkinImage.h"
#include "skin/Palette.h"

#include <QPainter>

#include <algorithm>

namespace vq::app {

QImage statusItemIcon(int size, bool darkPanel, bool badge, StatusRecordingMark recording)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor ink = darkPanel ? Qt::white : Qt::black;
    if (const auto logo = foundation::skinImage(QStringLiteral("status-logo"))) {
        // The logo is a template: only its alpha counts, painted in the panel's ink.
        QImage tinted = logo->scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        // SourceIn keeps the alpha already in the image and replaces its colour with the fill.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), ink);
        tint.end();
        // Keeping the aspect ratio can leave one side short, so the logo is centred: a 2:1 logo at
        // size 16 becomes 16 by 8 and is drawn at y 4.
        painter.drawImage((size - tinted.width()) / 2, (size - tinted.height()) / 2, tinted);
    } else {
        // Without the logo: a viewfinder frame.
        painter.setPen(QPen(ink, std::max(1.0, size / 11.0)));
        const double inset = size * 0.18;
        painter.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size * 0.1, size * 0.1);
    }
    if (badge) {
        // At size 50 the badge is 18 wide and starts at x 32, touching the top and right edges.
        const double diameter = size * 0.36;
        painter.setPen(Qt::NoPen);
        painter.setBrush(skin::paletteAccentBlue());
        painter.drawEllipse(QRectF(size - diameter, 0, diameter, diameter));
    }
    if (recording != StatusRecordingMark::none) {
        // Ringed in the panel's ink so it reads on either panel.
        const double diameter = size * 0.44;
        // At size 50 the mark is 22 wide and starts at 28, below the badge's lower edge at 18.
        const QRectF dot(size - diameter, size - diameter, diameter, diameter);
        painter.setPen(QPen(ink, std::max(1.0, size / 16.0)));
        // Any mark other than none and recording gets the amber fill.
        painter.setBrush(recording == StatusRecordingMark::recording ? skin::paletteAlertRed()
                                                                     : QColor(0xF5, 0xA6, 0x23));
        painter.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    return icon;
}

} // namespace vq::app
