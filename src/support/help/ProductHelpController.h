#pragma once

#include "support/help/HelpManual.h"

#include <QWidget>

class QListWidget;
class QTextBrowser;

namespace vq::support {

// The help window: a sidebar of the manual's sections and the chosen section as styled text.
// Built anew for every help command, so its live values are those of the moment it opens.
class ProductHelpController final : public QWidget {
    Q_OBJECT
public:
    ProductHelpController(const HelpShortcutRows& shortcutRows, const QString& screenshotFolderName,
                          const QString& recordingFolderName, QWidget* parent = nullptr);

    // 184 to 256 points: the widest section title in 13-point medium plus 44.
    static int sidebarWidthFor(const QStringList& titles);

    const QList<HelpSection>& sections() const { return m_sections; }
    int selectedSection() const { return m_selected; }
    // Shows a section; an index out of range does nothing. Keeps the scroll position unless asked.
    // Room kept above the window for the title bar the window manager adds.
    static constexpr int kTitleBarAllowance = 40;

    void renderSection(int index, bool scrollToTop);
    // Centred in the free area of the screen under the pointer, and no larger than it.
    void centreOnPointerScreen();
    void applyAppearance();
    QTextBrowser* content() const { return m_content; }
    QListWidget* navigation() const { return m_navigation; }

private:
    void selectionChanged();

    QList<HelpSection> m_sections;
    QWidget* m_sidebar;
    QListWidget* m_navigation;
    QWidget* m_divider;
    QTextBrowser* m_content;
    int m_selected = 0;
};

} // namespace vq::support
