#pragma once

#include <QAbstractButton>

namespace vq::support {

// One of the About window's four action buttons: a symbol and a title on a soft gradient.
class AboutTactileButton final : public QAbstractButton {
    Q_OBJECT
public:
    AboutTactileButton(const QString& title, QString symbolName, QWidget* parent = nullptr);

    bool darkAppearance = false;
    QString symbolName() const { return m_symbolName; }
    // Also the accessible name; the size follows.
    void setTitle(const QString& title);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_symbolName;
    bool m_hovered = false;
};

} // namespace vq::support
