#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace vq::support {

class AboutSurfaceCardView;
class AboutTactileButton;
class AboutVersionPillButton;

// The About window: icon, name, tagline, the version pill (copies the version), a card with the
// system requirements, the architectures and the automatic-update switch, and four buttons. It
// does no update, feedback or web work itself: the switch and each button leave as a signal.
class ProductAboutController final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 448;
    static constexpr int kHeight = 434;
    static constexpr double kCopiedFor = 1.25;

    ProductAboutController(bool automaticChecks, bool checking, QWidget* parent = nullptr);
    ~ProductAboutController() override;

    void setCheckingUpdates(bool checking);
    bool isCheckingUpdates() const { return m_checking; }
    void setAutomaticChecks(bool on);
    // Whether this build names an update feed (the default asks the build); without one the
    // automatic-check switch shows off and is disabled.
    void setHasUpdateFeed(bool hasFeed);
    void applyAppearanceColors();
    void positionOnMouseScreen();
    // The pill's action: the version text on the clipboard, "已复制 ✓" for 1.25 s after the last copy.
    void copyVersion();

    AboutVersionPillButton* versionPill() const { return m_pill; }
    AboutTactileButton* checkUpdatesButton() const { return m_check; }
    AboutTactileButton* feedbackButton() const { return m_feedback; }
    QCheckBox* autoUpdateSwitch() const { return m_switch; }

Q_SIGNALS:
    void automaticChecksToggled(bool on);
    void checkUpdatesRequested();
    void feedbackRequested();
    void websiteRequested();
    void contactSupportRequested();

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void layoutViews();
    void cancelCopyReset();

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_tagline;
    AboutVersionPillButton* m_pill;
    AboutSurfaceCardView* m_card;
    QLabel* m_systemKey;
    QLabel* m_systemValue;
    QLabel* m_archKey;
    QLabel* m_archValue;
    QWidget* m_divider1;
    QWidget* m_divider2;
    QLabel* m_autoUpdateLabel;
    QCheckBox* m_switch;
    AboutTactileButton* m_check;
    AboutTactileButton* m_feedback;
    AboutTactileButton* m_website;
    AboutTactileButton* m_support;
    QLabel* m_copyright;
    quint64 m_copyReset = 0;
    bool m_checking = false;
    bool m_automaticChecks = true;
    bool m_hasFeed = true;
};

} // namespace vq::support
