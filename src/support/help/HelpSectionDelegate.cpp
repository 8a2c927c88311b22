/*
 * Paints the rows of the help sidebar entirely by itself, from the row's text, its selected state
 * and the darkAppearance flag.
 */
#include "support/help/HelpSectionDelegate.h"

#include "skin/Fonts.h"
#include "skin/RoundedRectPath.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vq::support {

// The base class is not called, so the style's own highlight and focus marks do not appear. The
// flag is read on each paint; whoever changes it must also repaint the view.
void HelpSectionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(option.rect).adjusted(8, 2, -8, -2);
    if (selected) {
        QColor plate = darkAppearance ? QColor(Qt::white) : QColor(Qt::black);
        plate.setAlphaF(darkAppearance ? 0.11f : 0.075f);
        painter->fillPath(skin::continuousRoundedRectPath(row, 8), plate);
    }
    const QFont font = skin::interfaceFont(13, selected ? QFont::DemiBold : QFont::Medium);
    QColor ink;
    if (darkAppearance) {
        ink = selected ? QColor::fromRgbF(0.98f, 0.99f, 1.0f) : QColor::fromRgbF(0.78f, 0.81f, 0.87f);
    } else {
        ink = selected ? QColor::fromRgbF(0.08f, 0.10f, 0.14f) : QColor::fromRgbF(0.28f, 0.32f, 0.39f);
    }
    painter->setFont(font);
    painter->setPen(ink);
    // Text starts 8 points inside the plate, whose left inset is 8. A row 200 wide leaves 200 - 16
    // - 12 = 172 for the title; longer titles end in an ellipsis.
    const QRectF text = QRectF(option.rect).adjusted(16, 0, -12, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetricsF(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize HelpSectionDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, 36 + 3}; // the row and the spacing under it
}

} // namespace vq::support
