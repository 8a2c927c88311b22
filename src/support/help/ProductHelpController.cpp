/*
 * Shows the manual in its own window: a list of section titles on the left, the chosen section as
 * formatted text on the right. The constructor builds the manual, the widgets and the connections,
 * and only then hooks up the appearance, renders section 0 and places the window, since those
 * steps use the finished widgets. A click in the list goes through selectionChanged to
 * renderSection, which rebuilds the whole text document; an appearance change repaints the
 * palettes and goes through renderSection too. m_selected is the shared record of what is on show.
 */
#include "support/help/ProductHelpController.h"

#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/Fonts.h"
#include "support/SupportAppearance.h"
#include "support/help/HelpSectionDelegate.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <cmath>

namespace vq::support {

namespace {

struct HelpInks {
    QColor title, subtitle, heading, body;
};

// The four text colours for one appearance, looked up anew by each render, so a switch between
// dark and light needs no stored state.
HelpInks inks(bool dark)
{
    if (dark) {
        return {QColor::fromRgbF(0.97f, 0.98f, 1.0f), QColor::fromRgbF(0.76f, 0.80f, 0.86f),
                QColor::fromRgbF(0.94f, 0.96f, 1.0f), QColor::fromRgbF(0.83f, 0.86f, 0.91f)};
    }
    return {QColor::fromRgbF(0.09f, 0.11f, 0.15f), QColor::fromRgbF(0.29f, 0.33f, 0.40f),
            QColor::fromRgbF(0.11f, 0.14f, 0.19f), QColor::fromRgbF(0.23f, 0.26f, 0.33f)};
}

// Appends text as one block per line, so paragraphSpacing separates bullets while lineSpacing
// separates the wrapped lines within one. An empty text still adds one empty block.
void addRun(QTextCursor& cursor, const QString& text, const QFont& font, const QColor& colour, double lineSpacing,
            double paragraphSpacing, double headIndent = 0, std::optional<double> tabStop = std::nullopt)
{
    QTextBlockFormat block;
    // LineDistanceHeight adds to the font's natural line height instead of replacing it.
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    block.setBottomMargin(paragraphSpacing);
    if (headIndent > 0) {
        // The bullet hangs: continuation lines start under the text.
        block.setLeftMargin(headIndent);
        // With an indent of 13 the left margin is 13 and the first line is pulled back to 0, so
        // the bullet sits at the edge.
        block.setTextIndent(-headIndent);
    }
    if (tabStop) {
        block.setTabPositions({QTextOption::Tab(*tabStop, QTextOption::LeftTab)});
    }
    QTextCharFormat characters;
    characters.setFont(font);
    characters.setForeground(colour);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (cursor.document()->isEmpty()) {
            // A cleared document keeps one empty block: the first run takes it over.
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(characters);
        } else {
            cursor.insertBlock(block, characters);
        }
        cursor.insertText(line, characters);
    }
}

// A gap made of an empty block of fixed height. It inserts a new block every time, so it must
// follow an addRun; used first, it would leave the cleared document's own empty block above it.
void addSpacer(QTextCursor& cursor, double height)
{
    QTextBlockFormat block;
    block.setLineHeight(height, QTextBlockFormat::FixedHeight);
    QTextCharFormat characters;
    // The tiny font keeps the empty line's own height from exceeding the small gaps asked for.
    characters.setFont(skin::interfaceFont(1));
    cursor.insertBlock(block, characters);
}

} // namespace

// Text of 100 gives 144 and is raised to 184; 180 gives 224; 230 gives 274 and is cut to 256.
// HelpSectionDelegate's text insets use 28 of the 44, which leaves 16 over. An empty list gives
// the minimum.
int ProductHelpController::sidebarWidthFor(const QStringList& titles)
{
    const QFontMetricsF metrics(skin::interfaceFont(13, QFont::Medium));
    double widest = 0;
    for (const QString& title : titles) {
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(title)));
    }
    return static_cast<int>(std::clamp(44 + widest, 184.0, 256.0));
}

// m_sections is filled in the initializer list because the titles, the sidebar width and the first
// render all read it.
ProductHelpController::ProductHelpController(const HelpShortcutRows& shortcutRows, const QString& screenshotFolderName,
                                             const QString& recordingFolderName, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sections(helpManual(shortcutRows, screenshotFolderName, recordingFolderName))
{
    setObjectName(QStringLiteral("vorquell-help"));
    setWindowTitle(foundation::localized("Vorquell 使用说明"));
    QStringList titles;
    for (const HelpSection& section : m_sections) {
        titles << section.title;
    }
    const int sidebar = sidebarWidthFor(titles);
    // A sidebar of 184 gives 760, the widest one of 256 gives 832, so the text column does not
    // shrink when titles are long.
    resize(std::max(576 + sidebar, 760), 540);
    setMinimumSize(660, 440);

    // Created without a parent; adding it to the sidebar's layout below gives it one.
    m_navigation = new QListWidget;
    m_navigation->setFixedWidth(sidebar);
    m_navigation->setFrameShape(QFrame::NoFrame);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent and
    // deletes it. applyAppearance relies on the type set here.
    m_navigation->setItemDelegate(new HelpSectionDelegate(m_navigation));
    m_navigation->setAccessibleName(foundation::localized("使用说明功能分区"));
    m_navigation->addItems(titles);
    // Selected before the signal is connected, so this does not trigger a render.
    m_navigation->setCurrentRow(0);

    m_divider = new QWidget(this);
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);

    m_content = new QTextBrowser(this);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setReadOnly(true);
    m_content->setOpenLinks(false);
    m_content->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content->setAccessibleName(foundation::localized("使用说明内容"));
    // The margins around the text come from the root frame in renderSection; a document margin
    // would add to them.
    m_content->document()->setDocumentMargin(0);
    m_content->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sidebar's list keeps 10 points free above and below, in the sidebar's colour.
    m_sidebar = new QWidget(this);
    auto* sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 10, 0, 10);
    sidebarLayout->addWidget(m_navigation);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_divider);
    layout->addWidget(m_content, 1);

    connect(m_navigation, &QListWidget::currentRowChanged, this, &ProductHelpController::selectionChanged);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* closeKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKeys, &QShortcut::activated, this, &QWidget::close);

    // The callback reaches into the sidebar, divider and text view, so it is registered after all
    // of them exist.
    applyWindowAppearancePreference(this, [this] { applyAppearance(); });
    onSupportAppearanceChanged(this, [this] { applyWindowAppearancePreference(this, [this] { applyAppearance(); }); });
    renderSection(0, true);
    centreOnPointerScreen();
}

void ProductHelpController::centreOnPointerScreen()
{
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    // Falls back to the primary screen when the pointer's screen is not found; without a screen at
    // all the window keeps its size and place.
    QScreen* qscreen = screen && screen->qscreen ? screen->qscreen.data() : QGuiApplication::primaryScreen();
    if (!qscreen) {
        return;
    }
    // Left to itself the window manager may open it under the pointer, which is on the tray at
    // the screen's edge: centred in the free area, its title bar stays reachable.
    const QRect free = qscreen->availableGeometry();
    // In a free area 560 high, a window of 540 becomes 520. Centring would give 20, so the
    // allowance of 40 wins, and 40 + 520 just fits. In a height of 1040 the window stays 540 and
    // sits 250 down.
    resize(std::min(width(), free.width()), std::min(height(), free.height() - kTitleBarAllowance));
    const int x = free.left() + (free.width() - width()) / 2;
    const int y = free.top() + std::max(kTitleBarAllowance, (free.height() - height()) / 2);
    move(x, y);
}

void ProductHelpController::selectionChanged()
{
    const int row = m_navigation->currentRow();
    // The row is -1 when the list has no current item. A row already on show is skipped, which
    // keeps the reader's scroll position.
    if (row < 0 || row >= m_sections.size() || row == m_selected) {
        return;
    }
    renderSection(row, true);
}

void ProductHelpController::applyAppearance()
{
    const bool dark = isSupportWindowDark();
    const QColor background = dark ? QColor(0x1C, 0x1E, 0x23) : QColor(Qt::white);
    const QColor sidebar = dark ? QColor(0x23, 0x25, 0x2B) : QColor(0xF4, 0xF5, 0xF8);
    QColor rule = dark ? QColor(Qt::white) : QColor(Qt::black);
    rule.setAlphaF(dark ? 0.09f : 0.08f);

    // Sets both roles because plain widgets fill with Window while the list and the text view fill
    // with Base. The viewports are painted separately below, since a scroll area draws its content
    // on that child widget.
    const auto paint = [](QWidget* widget, const QColor& colour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Base, colour);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    };
    paint(this, background);
    paint(m_content, background);
    paint(m_content->viewport(), background);
    paint(m_sidebar, sidebar);
    paint(m_navigation, sidebar);
    paint(m_navigation->viewport(), sidebar);
    paint(m_divider, rule);
    // The cast is valid because the constructor installed this delegate. Setting the field
    // repaints nothing, hence the update that follows.
    static_cast<HelpSectionDelegate*>(m_navigation->itemDelegate())->darkAppearance = dark;
    m_navigation->viewport()->update();
    // Text colours are stored in the document's character formats, not taken from the palette, so
    // the section is rebuilt, at the same scroll position.
    renderSection(m_selected, false);
}

void ProductHelpController::renderSection(int index, bool scrollToTop)
{
    if (index < 0 || index >= m_sections.size()) {
        return;
    }
    m_selected = index;
    // When the call did not come from the list, the sidebar is moved to match. Its signals are
    // blocked meanwhile so that currentRowChanged does not start a second render.
    if (m_navigation->currentRow() != index) {
        const QSignalBlocker quiet(m_navigation);
        m_navigation->setCurrentRow(index);
    }
    // Read before clear(), which empties the document and with it the scroll range.
    const int keptScroll = m_content->verticalScrollBar()->value();
    const HelpSection& section = m_sections.at(index);
    const HelpInks ink = inks(isSupportWindowDark());

    QTextDocument* document = m_content->document();
    document->clear();
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setLeftMargin(28);
    frame.setRightMargin(28);
    frame.setTopMargin(24);
    frame.setBottomMargin(24);
    document->rootFrame()->setFrameFormat(frame);
    QTextCursor cursor(document);
    addRun(cursor, section.title, skin::interfaceFont(22, QFont::DemiBold), ink.title, 5.5, 0);
    addSpacer(cursor, 5);
    addRun(cursor, section.subtitle, skin::interfaceFont(13), ink.subtitle, 5.5, 0);
    addSpacer(cursor, 20);
    for (const auto& [title, body] : section.items) {
        addRun(cursor, title, skin::interfaceFont(13.5, QFont::DemiBold), ink.heading, 5.5, 0);
        addSpacer(cursor, 7);
        // The layout follows from the body's form: bullets() puts the prefix at the start,
        // shortcutList() puts a tab in each line.
        const bool bulleted = body.startsWith(QStringLiteral("• "));
        const bool tabbed = body.contains(QLatin1Char('\t'));
        QFont font = skin::interfaceFont(13);
        if (tabbed) {
            font.setStyleHint(QFont::Monospace);
        }
        // Columns line up through the tab stop at 108, not through the font.
        addRun(cursor, body, font, ink.body, bulleted ? 5 : 5.5, bulleted ? 6 : 0, bulleted ? 13 : 0,
               tabbed ? std::optional<double>(108) : std::nullopt);
        // The last bullet already has 6 below it, so 6 + 16 matches the 22 after a plain body.
        addSpacer(cursor, bulleted ? 16 : 22);
    }
    m_content->verticalScrollBar()->setValue(scrollToTop ? 0 : keptScroll);
}

} // namespace vq::support
