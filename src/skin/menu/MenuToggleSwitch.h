#pragma once

#include <QAbstractButton>

#include <functional>

namespace vq::skin {

// The on/off switch of a toggle row. A click flips it and runs invoke; setting the state from
// code does not.
class MenuToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    MenuToggleSwitch(bool isOn, const QString& help, bool light, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);

    std::function<void()> invoke;

    // The accent as the switch fills it.
    static QColor accentColor(double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void updateAccessibleValue();

    bool m_light;
};

} // namespace vq::skin
