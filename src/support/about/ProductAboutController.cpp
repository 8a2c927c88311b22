/*
 * Builds a fixed-size About window from child widgets placed by hand, and passes the user's wishes
 * on as signals. It carries out the version copy itself; update checks, feedback, website and
 * support requests are left to whoever listens. Outside state comes back through the setters,
 * which keep the check button and the switch in step. The constructor creates the children before
 * colouring and placing them, because applyAppearanceColors() and layoutViews() use them without
 * null checks. A clock task ends the copied notice, and its id is kept so that a new copy, closing
 * or destruction can cancel it.
 */
#include "support/about/ProductAboutController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/ScreenLookup.h"
#include "foundation/SkinImage.h"
#include "foundation/Weakly.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "skin/Fonts.h"
#include "support/SupportAppearance.h"
#include "support/SupportLog.h"
#include "support/SupportProduct.h"
#include "support/SupportVersion.h"
#include "support/UpdateFeed.h"
#include "support/about/AboutPlacement.h"
#include "support/about/AboutSurfaceCardView.h"
#include "support/about/AboutSymbols.h"
#include "support/about/AboutTactileButton.h"
#include "support/about/AboutVersionPillButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QSysInfo>

namespace vq::support {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, double points, QFont::Weight weight, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setFont(skin::interfaceFont(points, weight));
    // Vertical centring is added for every label, so a key given the full row height still lines
    // up with the value beside it.
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

void setInk(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    // Without a colour group this sets the active, inactive and disabled ink alike, so a disabled
    // label does not turn grey by itself.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QString checkTitle(bool checking)
{
    return checking ? foundation::localized("正在检查更新…") : foundation::localized("检查更新…");
}

} // namespace

ProductAboutController::ProductAboutController(bool automaticChecks, bool checking, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_checking(checking), m_automaticChecks(automaticChecks)
{
    registerAboutSymbols();
    setObjectName(QStringLiteral("vorquell-about"));
    setWindowTitle(foundation::localized("关于 Vorquell"));
    setFixedSize(kWidth, kHeight);
    // Closing only hides the window, so the same object can be shown again; closeEvent() therefore
    // has to tidy up the copied notice.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_icon = new QLabel(this);
    const auto logo = foundation::skinImage(QStringLiteral("logo"));
    QPixmap icon = logo ? QPixmap::fromImage(*logo) : QPixmap(82, 82);
    if (!logo) {
        // A new QPixmap has undefined contents, so it is cleared; the missing logo then leaves an
        // empty space and the layout stays the same.
        icon.fill(Qt::transparent);
    }
    // With a ratio of 1, the 78 pixels asked for below are also 78 layout units and fill the label
    // exactly.
    icon.setDevicePixelRatio(1);
    m_icon->setPixmap(icon.scaled(78, 78, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAccessibleName(QStringLiteral("Vorquell"));

    m_title = makeLabel(this, QStringLiteral("Vorquell"), 21, QFont::Bold, Qt::AlignHCenter);
    m_tagline = makeLabel(this, foundation::localized("截图，随手挂起"), 13, QFont::Normal, Qt::AlignHCenter);
    m_pill = new AboutVersionPillButton(this);
    connect(m_pill, &QAbstractButton::clicked, this, &ProductAboutController::copyVersion);

    m_card = new AboutSurfaceCardView(this);
    m_systemKey = makeLabel(m_card, foundation::localized("系统要求"), 12.5, QFont::Normal, Qt::AlignLeft);
    m_systemValue = makeLabel(m_card, foundation::localized("Linux · X11 桌面"), 12.5, QFont::Medium, Qt::AlignRight);
    m_divider1 = new QWidget(m_card);
    m_archKey = makeLabel(m_card, foundation::localized("芯片架构"), 12.5, QFont::Normal, Qt::AlignLeft);
    m_archValue = makeLabel(m_card, QSysInfo::buildCpuArchitecture(), 12.5, QFont::Medium, Qt::AlignRight);
    m_divider2 = new QWidget(m_card);
    m_autoUpdateLabel = makeLabel(m_card, foundation::localized("自动检查更新"), 13, QFont::Medium, Qt::AlignLeft);
    m_switch = new QCheckBox(m_card);
    // Set before toggled is connected, so the starting value is not announced as a change by the
    // user.
    m_switch->setChecked(automaticChecks);
    m_switch->setAccessibleName(foundation::localized("自动检查更新"));
    connect(m_switch, &QCheckBox::toggled, this, &ProductAboutController::automaticChecksToggled);
    for (QWidget* divider : {m_divider1, m_divider2}) {
        // A divider is a bare widget whose filled background is the line; its colour is the Window
        // role set in applyAppearanceColors().
        divider->setAutoFillBackground(true);
    }

    m_check = new AboutTactileButton(checkTitle(checking), QStringLiteral("arrow.triangle.2.circlepath"), this);
    m_check->setEnabled(!checking);
    m_feedback =
        new AboutTactileButton(foundation::localized("问题反馈…"), QStringLiteral("exclamationmark.bubble"), this);
    m_website = new AboutTactileButton(foundation::localized("访问官网"), QStringLiteral("globe"), this);
    m_website->setToolTip(productWebDomain());
    m_website->setEnabled(!productWebsiteURL().isEmpty());
    m_support = new AboutTactileButton(foundation::localized("联系支持"), QStringLiteral("envelope"), this);
    m_support->setToolTip(supportMailAddress());
    m_support->setEnabled(!supportMailURL().isEmpty());
    // Relays a click as one of this window's own signals and drops the checked argument that
    // clicked carries. The member pointer is captured by value because it is used long after the
    // constructor returns.
    const auto forward = [this](AboutTactileButton* button, void (ProductAboutController::*signal)()) {
        connect(button, &QAbstractButton::clicked, this, [this, signal] { Q_EMIT(this->*signal)(); });
    };
    forward(m_check, &ProductAboutController::checkUpdatesRequested);
    forward(m_feedback, &ProductAboutController::feedbackRequested);
    forward(m_website, &ProductAboutController::websiteRequested);
    forward(m_support, &ProductAboutController::contactSupportRequested);

    m_copyright = makeLabel(this, copyrightNotice(), 11, QFont::Normal, Qt::AlignHCenter);

    // Esc and Ctrl+W close the window like its close button; other keys go on as usual.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    applyWindowAppearancePreference(this, [this] { applyAppearanceColors(); });
    onSupportAppearanceChanged(this,
                               [this] { applyWindowAppearancePreference(this, [this] { applyAppearanceColors(); }); });
    // A missing address and one that make() rejects are treated alike: both leave the window
    // without a feed.
    setHasUpdateFeed(UpdateFeed::make(bundleUpdateFeedURLString()).has_value());
    layoutViews();
    positionOnMouseScreen();
}

ProductAboutController::~ProductAboutController()
{
    cancelCopyReset();
}

void ProductAboutController::setHasUpdateFeed(bool hasFeed)
{
    // Stored first, because setAutomaticChecks() and applyAppearanceColors() below both read it.
    m_hasFeed = hasFeed;
    // Without a feed nothing would ever be checked: the switch shows off and cannot be turned on.
    m_switch->setEnabled(hasFeed);
    m_autoUpdateLabel->setEnabled(hasFeed);
    const QString why = hasFeed ? QString() : foundation::localized("更新频道暂未配置。");
    m_switch->setToolTip(why);
    m_autoUpdateLabel->setToolTip(why);
    m_switch->setAccessibleDescription(why);
    // Shows the stored wish again under the new feed state. With the wish on and no feed the
    // switch shows off, yet m_automaticChecks stays true, so a later call with a feed turns it on
    // again.
    setAutomaticChecks(m_automaticChecks);
    applyAppearanceColors();
}

void ProductAboutController::setCheckingUpdates(bool checking)
{
    m_checking = checking;
    m_check->setTitle(checkTitle(checking));
    // Disabled while a check runs, so this button cannot ask for a second one.
    m_check->setEnabled(!checking);
}

void ProductAboutController::setAutomaticChecks(bool on)
{
    m_automaticChecks = on;
    const QSignalBlocker quiet(m_switch); // showing the stored state is not a change by the user
    m_switch->setChecked(on && m_hasFeed);
}

void ProductAboutController::applyAppearanceColors()
{
    const bool dark = isSupportWindowDark();
    const QColor background = dark ? QColor(0x1C, 0x1E, 0x23) : QColor(0xF9, 0xFA, 0xFC);
    const QColor primary = dark ? QColor(0xF5, 0xF7, 0xFC) : QColor(0x12, 0x16, 0x1F);
    const QColor secondary = dark ? QColor(0xA6, 0xAF, 0xBE) : QColor(0x5E, 0x67, 0x78);
    const QColor tertiary = dark ? QColor(0x74, 0x7D, 0x8C) : QColor(0x8E, 0x96, 0xA5);
    QColor hairline = dark ? QColor(Qt::white) : QColor(0x0F, 0x17, 0x2A);
    hairline.setAlphaF(dark ? 0.068f : 0.065f);

    // A changed copy is set back, which leaves the palette's other roles as they were.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, primary);
    setPalette(palette);
    setAutoFillBackground(true);
    for (QLabel* label : {m_title, m_systemValue, m_archValue}) {
        setInk(label, primary);
    }
    // A switch that cannot be used says so by its label's tone as well.
    setInk(m_autoUpdateLabel, m_hasFeed ? primary : tertiary);
    for (QLabel* label : {m_tagline, m_systemKey, m_archKey}) {
        setInk(label, secondary);
    }
    setInk(m_copyright, tertiary);
    for (QWidget* divider : {m_divider1, m_divider2}) {
        QPalette rule = divider->palette();
        rule.setColor(QPalette::Window, hairline);
        divider->setPalette(rule);
    }
    m_card->darkAppearance = dark;
    m_pill->darkAppearance = dark;
    for (AboutTactileButton* button : {m_check, m_feedback, m_website, m_support}) {
        button->darkAppearance = dark;
        button->update();
    }
    m_card->update();
    m_pill->update();
}

void ProductAboutController::positionOnMouseScreen()
{
    const platform::ScreenRef screen =
        foundation::screenContaining(platform::service<platform::Screens>().mouseLocation());
    QScreen* qscreen = screen ? screen->qscreen.data() : nullptr;
    // Covers both a pointer on no known screen and a screen whose QScreen is gone. If there is no
    // primary screen either, the window stays where it is.
    if (!qscreen) {
        qscreen = QGuiApplication::primaryScreen();
    }
    if (!qscreen) {
        return;
    }
    const QRect frame = frameGeometry();
    // Until the window system has added its frame, frameGeometry() may not include the
    // decorations; the client size is the lower bound.
    const QSize size(std::max(frame.width(), width()), std::max(frame.height(), height()));
    // For an area of 1920 by 1040 at the origin and a frame of 400 by 500, this gives x = 760 and
    // y = 270: the centred top of 270 is already past the minimum of 220.
    const QPointF origin = aboutWindowOrigin(qscreen->availableGeometry(), size);
    move(origin.toPoint());
}

void ProductAboutController::copyVersion()
{
    // The copied text has a fixed form of its own and does not follow the localized wording on the
    // pill.
    const QString text = QStringLiteral("Vorquell %1 (%2)").arg(appVersionString(), bundleBuildString());
    // A failed write returns before the pill is touched, so the notice never claims a copy that
    // did not happen.
    if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/plain"), text.toUtf8())) {
        qCWarning(lcSupport) << "the version could not be put on the clipboard";
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
        return;
    }
    foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
    // A second click while the notice shows must drop the earlier task, or that one would end the
    // new notice too soon.
    cancelCopyReset();
    m_pill->setShowingCopied(true);
    // The pill is placed by hand, so its new width takes effect, centred, only through a fresh
    // layout.
    layoutViews();
    m_copyReset = platform::service<platform::Clock>().after(
        kCopiedFor, foundation::weakly(*this, [](ProductAboutController& about) {
            // The task has run, so its id is forgotten and cancelCopyReset() will not cancel it
            // afterwards.
            about.m_copyReset = 0;
            about.m_pill->setShowingCopied(false);
            about.layoutViews();
        }));
}

void ProductAboutController::cancelCopyReset()
{
    // Zero means that no reset is pending, which makes repeated calls harmless.
    if (m_copyReset) {
        platform::service<platform::Clock>().cancel(m_copyReset);
        m_copyReset = 0;
    }
}

void ProductAboutController::resizeEvent(QResizeEvent*)
{
    layoutViews();
}

void ProductAboutController::closeEvent(QCloseEvent* event)
{
    cancelCopyReset();
    // With the task cancelled, nothing else would turn the notice back before the window is shown
    // again.
    if (m_pill->showingCopied()) {
        m_pill->setShowingCopied(false);
    }
    event->accept();
}

void ProductAboutController::layoutViews()
{
    const int w = width();
    const int inner = w - 48;
    m_icon->setGeometry((w - 78) / 2, 18, 78, 78);
    const int titleHeight = m_title->sizeHint().height();
    m_title->setGeometry(24, 18 + 78 + 4, inner, titleHeight);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added before the gap of 2. A
    // title 26 high starts at 100 and has bottom() 125, which puts the tagline at 128.
    const int taglineTop = m_title->geometry().bottom() + 1 + 2;
    m_tagline->setGeometry(24, taglineTop, inner, m_tagline->sizeHint().height());
    const int pillTop = m_tagline->geometry().bottom() + 1 + 9;
    const int pillWidth = m_pill->sizeHint().width();
    m_pill->setGeometry((w - pillWidth) / 2, pillTop, pillWidth, 24);

    const int cardTop = pillTop + 24 + 16;
    // Three rows and two dividers add up to 114. The rows below start at 0, 37 and 74, with the
    // dividers at 36 and 73, so a changed row height must be carried into those numbers too.
    m_card->setGeometry(24, cardTop, inner, 36 + 1 + 36 + 1 + 40);
    const int cw = m_card->width();
    const auto row = [cw](QLabel* key, QWidget* value, int top, int rowHeight) {
        const QSize valueSize = value->sizeHint();
        // The value takes its preferred size at the right and the key gets what is left. In a card
        // 300 wide, a value of 100 starts at 186 and the key spans 14 to 174, which leaves a gap
        // of 12. A very wide value shrinks the key to 0 rather than to a negative width.
        value->setGeometry(cw - 14 - valueSize.width(), top + (rowHeight - valueSize.height()) / 2, valueSize.width(),
                           valueSize.height());
        const int keyWidth = std::max(0, value->x() - 12 - 14);
        key->setGeometry(14, top, keyWidth, rowHeight);
    };
    row(m_systemKey, m_systemValue, 0, 36);
    m_divider1->setGeometry(14, 36, cw - 28, 1);
    row(m_archKey, m_archValue, 37, 36);
    m_divider2->setGeometry(14, 73, cw - 28, 1);
    row(m_autoUpdateLabel, m_switch, 74, 40);

    const int buttonsTop = cardTop + m_card->height() + 12;
    // The division drops an odd unit, and the right column takes it: with inner = 331 the left
    // buttons are 160 wide and the right ones 161, so both rows still end at the card's edge.
    const int buttonWidth = (inner - 10) / 2;
    m_check->setGeometry(24, buttonsTop, buttonWidth, 34);
    m_feedback->setGeometry(24 + buttonWidth + 10, buttonsTop, inner - buttonWidth - 10, 34);
    m_website->setGeometry(24, buttonsTop + 34 + 8, buttonWidth, 34);
    m_support->setGeometry(24 + buttonWidth + 10, buttonsTop + 34 + 8, inner - buttonWidth - 10, 34);
    const int footerHeight = m_copyright->sizeHint().height();
    m_copyright->setGeometry(24, height() - 14 - footerHeight, inner, footerHeight);
}

} // namespace vq::support
