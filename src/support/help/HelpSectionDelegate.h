#pragma once

#include <QStyledItemDelegate>

namespace vq::support {

// Draws a sidebar row of the help window: its title, and a soft rounded plate when selected.
class HelpSectionDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool darkAppearance = false;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vq::support
