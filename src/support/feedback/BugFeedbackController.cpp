/*
 * Runs the feedback form: it collects a category, a message, screenshots, an optional contact and
 * optional diagnostics, and sends them once on request. With an endpoint, send hands a copy of the
 * input to an upload whose outcome returns through delivered; without one, the same button copies
 * the report to the clipboard. Mail and the clipboard are also the ways out after a failed send.
 * The sending flag ties it together: it locks the controls, turns a close into a hide, and must be
 * cleared before the form can really close. Changes to the attachments come back through one
 * callback that rebuilds the tray.
 */
#include "support/feedback/BugFeedbackController.h"

#include "foundation/AppFeedback.h"
#include "foundation/Localized.h"
#include "foundation/Weakly.h"
#include "platform/Clipboard.h"
#include "platform/Preferences.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "skin/Fonts.h"
#include "skin/toolbar/SymbolRegistry.h"
#include "support/SupportAppearance.h"
#include "support/SupportLog.h"
#include "support/SupportProduct.h"
#include "support/SupportSettings.h"
#include "support/UpdateFeed.h"
#include "support/feedback/FeedbackAttachmentThumbView.h"
#include "support/feedback/FeedbackAttachmentTrayView.h"
#include "support/feedback/FeedbackMessageTextView.h"
#include "support/feedback/FeedbackTipCardView.h"
#include "support/feedback/FeedbackUpload.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace vq::support {

namespace {

platform::Preferences& preferences()
{
    return platform::service<platform::Preferences>();
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(skin::interfaceFont(12.5, QFont::DemiBold));
    return label;
}

} // namespace

// The saved preference comes before the address built into the program. One made up of spaces
// counts as not set; any other is passed on as typed, untrimmed. An empty result means there is no
// service, and the form then copies reports instead of sending them.
std::optional<QUrl> configuredFeedbackEndpoint()
{
    const QString preference = platform::readSetting(preferences(), SupportSettings::feedbackURL);
    return resolveFeedbackEndpoint(preference.trimmed().isEmpty() ? bundleFeedbackURLString()
                                                                  : std::optional<QString>(preference),
                                   bundleUpdateFeedURLString());
}

// The diagnostics are taken once, when the form is made, so the preview and the report that leaves
// show the same values however long the user writes.
BugFeedbackController::BugFeedbackController(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_snapshot(BugDiagnosticsSnapshot::current())
{
    setObjectName(QStringLiteral("vorquell-feedback"));
    setWindowTitle(foundation::localized("问题反馈"));
    setFixedSize(kWidth, kHeight);
    // The function is kept as well as its answer: the flag decides what the form says and which
    // way send goes, while the address itself is asked for again at the moment of sending.
    m_endpoint = configuredFeedbackEndpoint;
    m_hasEndpoint = configuredFeedbackEndpoint().has_value();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(22, 16, 22, 18);
    root->setSpacing(6);

    m_intro = new QLabel(this);
    m_intro->setObjectName(QStringLiteral("feedback-intro"));
    m_intro->setWordWrap(true);
    m_intro->setFont(skin::interfaceFont(12.5));
    root->addWidget(m_intro);
    root->addSpacing(4);

    m_tipCard = new FeedbackTipCardView(this);
    m_tipCard->setObjectName(QStringLiteral("feedback-tip"));
    auto* tipRow = new QHBoxLayout(m_tipCard);
    tipRow->setContentsMargins(11, 9, 11, 9);
    tipRow->setSpacing(8);
    m_tipIcon = new QLabel(m_tipCard);
    m_tipIcon->setFixedSize(16, 16);
    tipRow->addWidget(m_tipIcon, 0, Qt::AlignTop);
    m_tipLabel = new QLabel(
        foundation::localized("提示：平时截图与录屏默认对 Vorquell 自我隐身；打开「关于 "
                              "Vorquell」或本反馈窗口时将自动取消隐身，方便直接截取或录制软件本身来复现问题。"),
        m_tipCard);
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setFont(skin::interfaceFont(12));
    tipRow->addWidget(m_tipLabel, 1);
    root->addWidget(m_tipCard);
    root->addSpacing(6);

    auto* categoryRow = new QHBoxLayout;
    categoryRow->setSpacing(0);
    m_categories = new QButtonGroup(this);
    // The button ids 0 to 2 are the category numbers used by category, setCategory and
    // feedbackCategoryTitle. A button group is exclusive by default, so checking one segment
    // releases the previous one.
    for (int i = 0; i < 3; ++i) {
        auto* segment = new QPushButton(feedbackCategoryTitle(i), this);
        segment->setCheckable(true);
        segment->setChecked(i == 0);
        segment->setFont(skin::interfaceFont(12.5));
        m_categories->addButton(segment, i);
        categoryRow->addWidget(segment);
    }
    categoryRow->addStretch();
    root->addLayout(categoryRow);
    root->addSpacing(6);

    root->addWidget(heading(foundation::localized("内容描述"), this));
    m_message = new FeedbackMessageTextView(this);
    m_message->setObjectName(QStringLiteral("feedback-message"));
    m_message->setFont(skin::interfaceFont(13));
    m_message->setFixedHeight(112);
    m_message->setTabChangesFocus(true);
    // Drops over the message go to the form, which takes images.
    m_message->setAcceptDrops(false);
    // A text edit receives its drops through the viewport, so this has to be off there too, or the
    // drop would not travel up to the form.
    m_message->viewport()->setAcceptDrops(false);
    // Lets a paste inside the message attach a clipboard image. The answer is false while a report
    // is being sent and when attachFrom took nothing.
    m_message->setImagePasteHandler(foundation::weaklyOr(*this, false, [](BugFeedbackController& feedback) {
        return !feedback.m_sending && feedback.m_attachments.attachFrom(FeedbackPasteboard::fromClipboard(), true);
    }));
    root->addWidget(m_message);
    m_placeholder = new QLabel(foundation::localized("请描述遇到的问题、复现步骤或功能建议…"), m_message);
    m_placeholder->setFont(skin::interfaceFont(13));
    m_placeholder->setWordWrap(true); // longer in some languages than the field is wide
    // The form's width less its 22-pixel margins on both sides and the label's own offset of 11 on
    // both sides, so the wrapped hint stays inside the field. Keep it in step with the margins
    // above and the move below.
    m_placeholder->setFixedWidth(kWidth - 2 * 22 - 2 * 11);
    m_placeholder->adjustSize();
    m_placeholder->move(11, 9);
    // The label lies over the text field; without this a click on the hint would not reach the
    // field beneath it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->setEnabled(false);
    connect(m_message, &QPlainTextEdit::textChanged, this, &BugFeedbackController::updateControls);

    root->addSpacing(6);

    auto* attachHeading = new QHBoxLayout;
    attachHeading->addWidget(heading(foundation::localized("问题截图（选填）"), this));
    attachHeading->addSpacing(10);
    m_attachStatus = new QLabel(this);
    m_attachStatus->setObjectName(QStringLiteral("feedback-attachment-status"));
    m_attachStatus->setFont(skin::interfaceFont(11.5));
    m_attachStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_attachStatus->setWordWrap(true);
    attachHeading->addWidget(m_attachStatus, 1);
    root->addLayout(attachHeading);
    auto* attachRow = new QHBoxLayout;
    attachRow->setSpacing(8);
    auto attachButton = [this, attachRow](const QString& title) {
        auto* button = new QPushButton(title, this);
        button->setFont(skin::interfaceFont(12));
        button->setAutoDefault(false);
        attachRow->addWidget(button);
        return button;
    };
    m_attachPick = attachButton(foundation::localized("添加图片…"));
    m_attachPaste = attachButton(foundation::localized("粘贴截图"));
    m_attachRecent = attachButton(foundation::localized("附带最近一张"));
    attachRow->addStretch();
    root->addLayout(attachRow);
    connect(m_attachPick, &QPushButton::clicked, this, &BugFeedbackController::pickImagesTapped);
    connect(m_attachPaste, &QPushButton::clicked, this, &BugFeedbackController::pasteImageTapped);
    connect(m_attachRecent, &QPushButton::clicked, this, &BugFeedbackController::attachRecentShelfTapped);
    m_tray = new FeedbackAttachmentTrayView(this);
    m_tray->setObjectName(QStringLiteral("feedback-attachment-tray"));
    m_tray->setFixedHeight(72);
    auto* trayLayout = new QHBoxLayout(m_tray);
    trayLayout->setContentsMargins(10, 0, 12, 0);
    m_thumbs = new QHBoxLayout;
    m_thumbs->setSpacing(10);
    trayLayout->addLayout(m_thumbs);
    auto* emptyHint = new QLabel(foundation::localized("拖拽图片或展示架卡片至此，或直接按 Ctrl+V 粘贴截图"), m_tray);
    emptyHint->setFont(skin::interfaceFont(11.5));
    emptyHint->setEnabled(false);
    emptyHint->setWordWrap(true);
    emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint = emptyHint;
    trayLayout->addStretch();
    trayLayout->addWidget(m_emptyHint, 1); // while shown, the hint takes the tray's width
    trayLayout->addStretch();
    root->addSpacing(2);
    root->addWidget(m_tray);
    setAcceptDrops(true);
    // The one route from the attachment list back to the form. The list is a member, so the
    // captured form outlives the callback.
    m_attachments.changed = [this] { refreshAttachments(); };
    // Held as a function so the source of the paths can be exchanged; pickImagesTapped treats an
    // empty one as nothing chosen. The filter lists the same ten extensions as
    // isFeedbackImageFile, so a format added there has to be added here to be offered.
    m_chooseImageFiles = [this] {
        return QFileDialog::getOpenFileNames(
            this, foundation::localized("添加图片…"), QString(),
            QStringLiteral("(*.png *.jpg *.jpeg *.heic *.heif *.webp *.tif *.tiff *.bmp *.gif)"));
    };
    auto* pasteKeys = new QShortcut(QKeySequence::Paste, this);
    connect(pasteKeys, &QShortcut::activated, this, [this] {
        // Reached only outside the text fields, which paste for themselves.
        if (!m_sending) {
            m_attachments.attachFrom(FeedbackPasteboard::fromClipboard(), true);
        }
    });
    root->addSpacing(6);

    root->addWidget(heading(foundation::localized("联系邮箱（选填，方便回复处理进展）"), this));
    m_contact = new QLineEdit(this);
    m_contact->setObjectName(QStringLiteral("feedback-contact"));
    m_contact->setFont(skin::interfaceFont(13));
    m_contact->setPlaceholderText(QStringLiteral("name@example.com"));
    m_contact->setText(platform::readSetting(preferences(), SupportSettings::feedbackContact));
    root->addWidget(m_contact);
    root->addSpacing(6);

    // A check box draws its text on one line: the text is a label beside it that wraps, and a
    // click on it toggles the box.
    const QString diagnosticsText = foundation::localized("附带基础系统与权限状态（不含未主动添加的个人文件）");
    m_diagnostics = new QCheckBox(this);
    m_diagnostics->setAccessibleName(diagnosticsText);
    m_diagnostics->setChecked(platform::readSetting(preferences(), SupportSettings::feedbackIncludeDiagnostics));
    m_diagnosticsLabel = new QLabel(diagnosticsText, this);
    m_diagnosticsLabel->setFont(skin::interfaceFont(12.5));
    m_diagnosticsLabel->setWordWrap(true);
    m_diagnosticsLabel->installEventFilter(this);
    auto* diagnosticsRow = new QHBoxLayout;
    diagnosticsRow->setSpacing(4);
    diagnosticsRow->addWidget(m_diagnostics, 0, Qt::AlignTop);
    diagnosticsRow->addWidget(m_diagnosticsLabel, 1);
    root->addLayout(diagnosticsRow);
    m_preview = new QLabel(diagnosticsSummary(m_snapshot), this);
    QFont mono = skin::interfaceFont(11);
    mono.setStyleHint(QFont::Monospace);
    m_preview->setFont(mono);
    m_preview->setWordWrap(true);
    m_preview->setContentsMargins(18, 0, 0, 0);
    root->addWidget(m_preview);
    // Connected to clicked, not toggled: a change made by code with setChecked neither writes the
    // preference nor plays a sound. The appearance is applied again because the preview is dimmed
    // according to this box.
    connect(m_diagnostics, &QCheckBox::clicked, this, [this](bool on) {
        platform::writeSetting(preferences(), SupportSettings::feedbackIncludeDiagnostics, on);
        foundation::AppFeedback::shared().play(on ? foundation::FeedbackEvent::toggleOn
                                                  : foundation::FeedbackEvent::toggleOff);
        applyAppearance();
    });
    root->addStretch();

    auto* buttons = new QHBoxLayout;
    const QString address = supportMailAddress();
    // Without a support address the button shows a dash and stays disabled, so openDirectEmail is
    // not reached from it.
    m_mail = new QPushButton(
        foundation::localized("邮件联系 ({0})", {address.isEmpty() ? QStringLiteral("—") : address}), this);
    m_mail->setFlat(true);
    m_mail->setEnabled(!address.isEmpty());
    m_mail->setFont(skin::interfaceFont(12));
    m_cancel = new QPushButton(foundation::localized("取消"), this);
    m_cancel->setMinimumWidth(72);
    m_send = new QPushButton(foundation::localized("发送反馈"), this);
    m_send->setObjectName(QStringLiteral("feedback-send"));
    m_send->setMinimumWidth(92);
    m_send->setDefault(true);
    buttons->addWidget(m_mail);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    root->addLayout(buttons);
    connect(m_mail, &QPushButton::clicked, this, &BugFeedbackController::openDirectEmail);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_send, &QPushButton::clicked, this, &BugFeedbackController::send);
    // The shortcut does not depend on the button being enabled, which is why send repeats the
    // tests that updateControls uses for the button.
    auto* sendKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(sendKeys, &QShortcut::activated, this, &BugFeedbackController::send);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Returns 0 for mail, 1 for copy and 2 for going back to the form, the numbers showSendFailure
    // acts on. Dismissing the box in another way also gives 2. It blocks until the user has
    // answered.
    m_askAfterFailure = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, foundation::localized("问题反馈"), foundation::localized("暂未发送成功"),
                        QMessageBox::NoButton, this);
        box.setInformativeText(text);
        QPushButton* mail = box.addButton(foundation::localized("用邮件发送"), QMessageBox::AcceptRole);
        QPushButton* copy = box.addButton(foundation::localized("复制内容与邮箱"), QMessageBox::ActionRole);
        box.addButton(foundation::localized("返回修改"), QMessageBox::RejectRole);
        mail->setEnabled(!supportMailAddress().isEmpty());
        box.exec();
        return box.clickedButton() == mail ? 0 : box.clickedButton() == copy ? 1 : 2;
    };

    // Has to stay below the creation of the widgets: applyAppearance touches the diagnostics box,
    // the preview, the tip card and the tray, and through refreshAttachments the status line and
    // the buttons.
    applyWindowAppearancePreference(this, [this] { applyAppearance(); });
    onSupportAppearanceChanged(this, [this] { applyWindowAppearancePreference(this, [this] { applyAppearance(); }); });
    // Gives the introduction its text, which must be there before the height is measured below;
    // the wrapped lines count towards it.
    showEndpointState();
    // As tall as its texts need in the language shown (longer than the Chinese in some), never shorter.
    setFixedSize(kWidth, std::max(kHeight, layout()->totalHeightForWidth(kWidth)));

    // Centred, but its top at least 216 below the top of the screen's free area, its bottom 12 above the bottom.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect v = screen->availableGeometry();
        const int x = v.left() + (v.width() - width()) / 2;
        // A form 760 tall in a free area 1040 high would be centred at 140, is lowered to 216 and
        // stays there, as the bottom limit is 268. In an area 900 high that limit is 128, and it
        // wins over the 216.
        const int top = std::max(216, (v.height() - height()) / 2);
        move(x, v.top() + std::min(top, v.height() - 12 - height()));
    }
}

BugFeedbackController::~BugFeedbackController() = default;

// With nothing checked the group answers -1, which becomes category 0.
int BugFeedbackController::category() const
{
    return std::clamp(m_categories->checkedId(), 0, 2);
}

// Numbers out of range go to the nearest end: 7 selects the last category.
void BugFeedbackController::setCategory(int category)
{
    if (auto* button = m_categories->button(std::clamp(category, 0, 2))) {
        button->setChecked(true);
    }
}

// Colours the whole form for the light or dark look. It may run again at any time: on a change of
// appearance and after a click on the diagnostics box.
void BugFeedbackController::applyAppearance()
{
    const bool dark = isSupportWindowDark();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x1C, 0x1E, 0x23) : QColor(0xF9, 0xFA, 0xFC));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xF5, 0xF7, 0xFC) : QColor(0x12, 0x16, 0x1F));
    palette.setColor(QPalette::Base, dark ? QColor(0x24, 0x27, 0x2E) : QColor(Qt::white));
    palette.setColor(QPalette::Text, dark ? QColor(0xF5, 0xF7, 0xFC) : QColor(0x12, 0x16, 0x1F));
    palette.setColor(QPalette::Button, dark ? QColor(0x2E, 0x32, 0x3C) : QColor(0xF6, 0xF8, 0xFC));
    palette.setColor(QPalette::ButtonText, dark ? QColor(0xEA, 0xEE, 0xF6) : QColor(0x18, 0x1D, 0x28));
    setPalette(palette);
    setAutoFillBackground(true);
    QColor secondary = dark ? QColor(0xA6, 0xAF, 0xBE) : QColor(0x5E, 0x67, 0x78);
    // The preview stays visible when diagnostics are switched off, but faint, to show that it will
    // not be part of the report.
    secondary.setAlphaF(m_diagnostics->isChecked() ? 0.9f : 0.42f);
    QPalette preview = m_preview->palette();
    preview.setColor(QPalette::WindowText, secondary);
    m_preview->setPalette(preview);
    m_tray->darkAppearance = dark;
    m_tray->update();
    m_tipCard->darkAppearance = dark;
    m_tipCard->update();
    const QColor tint = dark ? QColor(142, 180, 255) : QColor(48, 86, 212);
    const double scale = devicePixelRatioF();
    QImage icon = skin::symbolImage(QStringLiteral("viewfinder"), 16, tint, scale);
    icon.setDevicePixelRatio(scale);
    m_tipIcon->setPixmap(QPixmap::fromImage(icon));
    m_tipIcon->setVisible(!icon.isNull()); // a symbol the program lacks is left out
    // The thumbnails are given the look when they are made and are not recoloured afterwards, so
    // they are built anew. This also brings the status colour and the buttons up to date.
    refreshAttachments();
}

// Makes the wrapped label act as part of the check box. It goes through click, so the box's
// clicked handler runs and the choice is saved just as if the box itself had been pressed.
bool BugFeedbackController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_diagnosticsLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_diagnostics->isEnabled()) {
        m_diagnostics->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Derives the state of the placeholder and the buttons from the message, the sending flag, the
// endpoint flag and the number of attachments. Call it after changing one of these; it changes
// none of them itself.
void BugFeedbackController::updateControls()
{
    const QString text = m_message->toPlainText();
    m_placeholder->setVisible(text.isEmpty());
    // Counts visible characters rather than UTF-16 units, so an emoji made of several code points
    // is one, and spaces at either end do not help to reach the minimum. send applies the same
    // test.
    m_send->setEnabled(!m_sending && graphemeCount(text.trimmed()) >= kFeedbackMinimumMessage);
    m_send->setText(m_sending           ? foundation::localized("正在发送…")
                        : m_hasEndpoint ? foundation::localized("发送反馈")
                                        : foundation::localized("复制报告"));
    // The three attachment buttons close together, during a send or once the list is full.
    // Removing an image opens them again, by way of the list's callback.
    const bool room = !m_sending && m_attachments.items().size() < kFeedbackMaximumAttachments;
    m_attachPick->setEnabled(room);
    m_attachPaste->setEnabled(room);
    m_attachRecent->setEnabled(room);
}

// Throws the thumbnails away and builds them from the list, so the tray cannot drift from what
// will be sent. It ends in updateControls, which must therefore not call back into it.
void BugFeedbackController::refreshAttachments()
{
    // Taking an item out of the layout hands it to the caller, and the item does not own its
    // widget, so both are deleted. The widget goes at once, which is why a thumbnail's own request
    // for removal is queued below.
    while (QLayoutItem* item = m_thumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool dark = isSupportWindowDark();
    for (const BugFeedbackAttachment& attachment : m_attachments.items()) {
        auto* thumb = new FeedbackAttachmentThumbView(attachment, dark, m_tray);
        connect(thumb, &FeedbackAttachmentThumbView::removeRequested, this, [this](const QUuid& id) {
            // After the click that asked for it has returned: the thumbnail goes with the removal.
            // Queued on the controller, the call goes with it.
            QMetaObject::invokeMethod(
                this, [this, id] { m_attachments.remove(id); }, Qt::QueuedConnection);
        });
        m_thumbs->addWidget(thumb);
    }
    const bool empty = m_attachments.items().isEmpty();
    m_emptyHint->setVisible(empty);
    m_attachStatus->setText(m_attachments.statusText());
    QColor secondary = dark ? QColor(0xA6, 0xAF, 0xBE) : QColor(0x5E, 0x67, 0x78);
    // Red is kept for a notice that is an error; ordinary status text and other notices have the
    // secondary colour.
    QColor color = m_attachments.notice() && m_attachments.notice()->error
        ? (dark ? QColor(0xFF, 0x8A, 0x80) : QColor(0xC6, 0x28, 0x28))
        : secondary;
    QPalette status = m_attachStatus->palette();
    status.setColor(QPalette::WindowText, color);
    m_attachStatus->setPalette(status);
    // The button for the latest screenshot is shown only when there is a function to fetch it.
    m_attachRecent->setVisible(static_cast<bool>(m_latestShelfImage));
    updateControls();
}

void BugFeedbackController::pickImagesTapped()
{
    if (m_sending) {
        return;
    }
    if (m_attachments.items().size() >= kFeedbackMaximumAttachments) {
        m_attachments.showError(BugFeedbackAttachmentError::tooMany);
        return;
    }
    QStringList files = m_chooseImageFiles ? m_chooseImageFiles() : QStringList();
    // Counted again after the chooser returns, since the form can receive events while the dialog
    // is open. With one place left and three files chosen, the first file is added.
    const qsizetype room = kFeedbackMaximumAttachments - m_attachments.items().size();
    if (room > 0 && !files.isEmpty()) {
        m_attachments.addFiles(files.mid(0, room));
    }
}

void BugFeedbackController::pasteImageTapped()
{
    if (!m_sending) {
        m_attachments.attachFrom(FeedbackPasteboard::fromClipboard(), false);
    }
}

void BugFeedbackController::attachRecentShelfTapped()
{
    if (m_sending) {
        return;
    }
    // A missing source and an empty shelf both end as a null image and get the same notice.
    const QImage image = m_latestShelfImage ? m_latestShelfImage() : QImage();
    if (image.isNull()) {
        m_attachments.showNotice(foundation::localized("展示架中暂无截图"), true);
        return;
    }
    m_attachments.addImage(image);
}

// Decides from the drag's data whether a drop would bring an image; the tray lights up and the
// drag is accepted on the same answer.
void BugFeedbackController::dragEnterEvent(QDragEnterEvent* event)
{
    const bool taken = FeedbackPasteboard::fromMimeData(*event->mimeData()).hasFeedbackImage();
    m_tray->setDropTargeted(taken);
    if (taken) {
        qCInfo(lcSupport) << "feedback: an image is dragged over the form";
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void BugFeedbackController::dragLeaveEvent(QDragLeaveEvent*)
{
    m_tray->setDropTargeted(false);
}

void BugFeedbackController::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight is taken away here as well.
    m_tray->setDropTargeted(false);
    // A report on its way already has its own copy of the images, so one dropped now could not
    // join it.
    if (m_sending) {
        event->ignore();
        return;
    }
    const int before = int(m_attachments.items().size());
    if (m_attachments.attachFrom(FeedbackPasteboard::fromMimeData(*event->mimeData()), false)) {
        event->acceptProposedAction();
    }
    qCInfo(lcSupport) << "feedback: a drop attached" << m_attachments.items().size() - before << "images";
}

// Reads the box at the moment of the call, so the upload and the mail text follow what is checked
// then.
std::optional<BugDiagnosticsSnapshot> BugFeedbackController::chosenDiagnostics() const
{
    return m_diagnostics->isChecked() ? std::optional(m_snapshot) : std::nullopt;
}

// The text form of the report, for mail and clipboard. Images are not part of it; their number is
// passed on instead. The direct mail button takes the fields as typed, while copying and the way
// out after a failure take them trimmed.
QString BugFeedbackController::mailText(bool trimmedValues) const
{
    const QString message = m_message->toPlainText();
    const QString contact = m_contact->text();
    return feedbackMailBody(category(), trimmedValues ? message.trimmed() : message,
                            trimmedValues ? contact.trimmed() : contact, chosenDiagnostics(),
                            int(m_attachments.items().size()));
}

// Replaces the source of the endpoint. An empty function counts as no service; the introduction
// and the main button change at once.
void BugFeedbackController::setEndpointProvider(std::function<std::optional<QUrl>()> endpoint)
{
    m_endpoint = std::move(endpoint);
    m_hasEndpoint = m_endpoint && m_endpoint().has_value();
    showEndpointState();
}

void BugFeedbackController::showEndpointState()
{
    // Without a service the form promises no sending: it says so, and its main button copies.
    m_intro->setText(
        m_hasEndpoint
            ? foundation::localized("你的反馈将直接发送给开发者；仅在你点击「发送反馈」时提交一次。")
            : foundation::localized(
                "此版本没有内置反馈服务，报告不会被发送；写好后点「复制报告」，即可粘贴到邮件或问题追踪中。"));
    updateControls();
}

// The single way to submit, for the button and for Ctrl+Return. A second call during a send
// returns at once, so one report is under way at a time.
void BugFeedbackController::send()
{
    const QString message = m_message->toPlainText().trimmed();
    if (m_sending || graphemeCount(message) < kFeedbackMinimumMessage) {
        return;
    }
    if (!m_hasEndpoint) {
        qCInfo(lcSupport) << "feedback: no service in this build, the report is copied";
        platform::writeSetting(preferences(), SupportSettings::feedbackContact, m_contact->text().trimmed());
        // On success copyReport has already announced the result and asked the form to close; if
        // the clipboard refuses, the form stays open with its text.
        if (copyReport(mailText(true))) {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
        }
        return;
    }
    const QString contact = m_contact->text().trimmed();
    // Saved before the upload starts, so the contact is remembered even if the send fails.
    platform::writeSetting(preferences(), SupportSettings::feedbackContact, contact);
    QList<BugFeedbackImage> images;
    for (const BugFeedbackAttachment& attachment : m_attachments.items()) {
        images.append({attachment.data, attachment.width, attachment.height});
    }
    BugFeedbackInput input{category(), message, contact, chosenDiagnostics(), std::move(images)};
    // Set before the upload starts, so a close or a second send that comes in meanwhile already
    // finds the form busy. The upload owns its input from here on; later edits to the form do not
    // reach it.
    m_sending = true;
    updateControls();
    // Stored before start is called, so delivered finds the upload to release however early the
    // outcome comes. The form is its parent, and the callback is tied to the form through weakly.
    m_upload = new FeedbackUpload(
        m_endpoint ? m_endpoint() : std::nullopt, std::move(input),
        foundation::weakly(*this,
                           [](BugFeedbackController& feedback, std::optional<BugFeedbackError> outcome) {
                               feedback.delivered(outcome);
                           }),
        m_tls, this);
    m_upload->start();
}

// The end of a send, with an empty outcome for success. The state is reset first and the result
// handled afterwards, and that order matters for both endings.
void BugFeedbackController::delivered(std::optional<BugFeedbackError> outcome)
{
    if (m_upload) {
        // Deleted later, not here, as this is called from the upload's own callback.
        m_upload->deleteLater();
        m_upload = nullptr;
    }
    // Must come before finishWith: with the flag still set, closeEvent would hide the form and
    // refuse the close.
    m_sending = false;
    // Remembered and cleared in one go, so the next send starts without a leftover from this one.
    const bool reopen = m_closedWhileSending;
    m_closedWhileSending = false;
    updateControls();
    if (!outcome) {
        qCInfo(lcSupport) << "feedback: accepted";
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::save);
        finishWith(foundation::localized("感谢反馈，我们已收到！"));
        return;
    }
    qCInfo(lcSupport) << "feedback: not sent," << static_cast<int>(*outcome);
    if (reopen) {
        // The window was closed while its report was on the way: it comes back with everything
        // the user wrote, so a failure never loses the report.
        qCInfo(lcSupport) << "feedback: the form comes back after a failed send";
        show();
        raise();
        activateWindow();
    }
    // A refused image is shown beside the attachments, where the user can remove it, and no dialog
    // is opened. The other errors go on to the dialog.
    if (*outcome == BugFeedbackError::imageRejected) {
        m_attachments.showNotice(feedbackErrorText(*outcome), true);
        return;
    }
    if (*outcome == BugFeedbackError::imageQuotaExceeded || *outcome == BugFeedbackError::rateLimited) {
        foundation::AppFeedback::shared().play(foundation::FeedbackEvent::failure);
    }
    showSendFailure(feedbackErrorText(*outcome));
}

// Acts on the answer from the dialog. Going back, or having no dialog function, leaves the form
// open as it was, ready for another try.
void BugFeedbackController::showSendFailure(const QString& text)
{
    const int choice = m_askAfterFailure ? m_askAfterFailure(text) : 2;
    const QString body = mailText(true);
    if (choice == 0) {
        composeMail(QStringLiteral("Vorquell ") + feedbackCategoryTitle(category()), body);
    } else if (choice == 1) {
        if (copyReport(body)) {
            foundation::AppFeedback::shared().play(foundation::FeedbackEvent::copy);
        }
    }
}

// Does not ask for a minimum length, unlike send, and leaves the form open when the mail program
// takes over.
void BugFeedbackController::openDirectEmail()
{
    composeMail(QStringLiteral("Vorquell ") + feedbackCategoryTitle(category()), mailText(false));
}

void BugFeedbackController::composeMail(const QString& subject, const QString& body)
{
    QUrl url = supportMailURL();
    if (!url.isEmpty() && !body.trimmed().isEmpty()) {
        // Subject and body are encoded one by one before they are joined, so signs that mean
        // something in a query stay part of the text: "a&b" becomes "a%26b" and a line break
        // "%0A".
        url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
                     + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)));
    }
    if (!url.isEmpty() && platform::service<platform::Workspace>().openUrl(url)) {
        qCInfo(lcSupport) << "feedback: handed to the mail program";
        return;
    }
    // Reached without a support address or when the link could not be opened. The report goes to
    // the clipboard instead, and if that works the form closes.
    copyReport(body);
}

// Puts the report on the clipboard, with the support address and an empty line above it when there
// is an address. True means finishWith has run and the form has been told to close; false means
// nothing was copied and the form is unchanged.
bool BugFeedbackController::copyReport(const QString& body)
{
    const QString address = supportMailAddress();
    const QString text = address.isEmpty() ? body : address + QStringLiteral("\n\n") + body;
    if (!platform::service<platform::Clipboard>().write(QStringLiteral("text/plain"), text.toUtf8())) {
        qCWarning(lcSupport) << "feedback: the report could not be put on the clipboard";
        return false;
    }
    finishWith(address.isEmpty() ? foundation::localized("已复制反馈内容")
                                 : foundation::localized("已复制反馈内容与联系邮箱：{0}", {address}));
    return true;
}

// The shared ending of a sent and of a copied report. The message is emitted before the close, so
// a directly connected listener still runs while the form is open.
void BugFeedbackController::finishWith(const QString& message)
{
    Q_EMIT submitted(message);
    close();
}

// The title bar, the Cancel button and Escape all arrive here. The upload is a child of the form
// and would be destroyed with it, so during a send the close is refused; once delivered has
// cleared the flag, the next one goes through.
void BugFeedbackController::closeEvent(QCloseEvent* event)
{
    if (m_sending) {
        // Kept, hidden, until the report's outcome is known: a failure brings the form back.
        m_closedWhileSending = true;
        hide();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace vq::support
