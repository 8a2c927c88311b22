#pragma once

#include <QAbstractButton>

namespace vq::support {

// The About window's version pill: "版本 x（构建 n）", or "已复制 ✓" for a moment after a copy.
class AboutVersionPillButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AboutVersionPillButton(QWidget* parent = nullptr);

    bool darkAppearance = false;
    bool showingCopied() const { return m_showingCopied; }
    void setShowingCopied(bool copied);
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_showingCopied = false;
    bool m_hovered = false;
};

} // namespace vq::support
