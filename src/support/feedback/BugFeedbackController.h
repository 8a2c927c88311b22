#pragma once

#include "support/PrivateExchange.h"
#include "support/feedback/FeedbackAttachments.h"
#include "support/feedback/FeedbackMessageTextView.h"
#include "support/feedback/FeedbackReport.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace vq::support {

class FeedbackAttachmentTrayView;
class FeedbackTipCardView;
class FeedbackUpload;

// The feedback form: category, message, up to three screenshots, contact and the diagnostics
// choice; sends the report once when the user presses send, or hands it to the mail program or
// the clipboard.
class BugFeedbackController final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 536;
    static constexpr int kHeight = 612;

    explicit BugFeedbackController(QWidget* parent = nullptr);
    ~BugFeedbackController() override;

    // How a failed send asks what to do next: 0 mail, 1 copy, anything else back to the form.
    // Tests answer it; the default shows the failure alert.
    void setFailureQuestion(std::function<int(const QString& text)> ask) { m_askAfterFailure = std::move(ask); }
    // The endpoint of a send (resolved when the send starts; the default reads the build and the
    // preference) and the trust the upload uses.
    // Without an endpoint the form says that nothing is sent and its main button copies the report.
    void setEndpointProvider(std::function<std::optional<QUrl>()> endpoint);
    void setTlsConfiguration(const QSslConfiguration& tls) { m_tls = tls; }
    // The newest image on the shelf, or a null image; without it the form offers no such button.
    void setLatestShelfImageProvider(std::function<QImage()> provider) { m_latestShelfImage = std::move(provider); }

    int category() const;
    void setCategory(int category);
    QPlainTextEdit* messageView() const { return m_message; }
    QLineEdit* contactField() const { return m_contact; }
    QCheckBox* diagnosticsCheckbox() const { return m_diagnostics; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    QLabel* attachmentStatusLabel() const { return m_attachStatus; }
    QPushButton* attachPickButton() const { return m_attachPick; }
    QPushButton* attachPasteButton() const { return m_attachPaste; }
    QPushButton* attachRecentButton() const { return m_attachRecent; }
    FeedbackAttachmentTrayView* attachmentTray() const { return m_tray; }
    FeedbackAttachments& attachments() { return m_attachments; }
    bool isSending() const { return m_sending; }

    void applyAppearance();
    void updateControls();
    void send();
    void openDirectEmail();
    void pickImagesTapped();
    void pasteImageTapped();
    void attachRecentShelfTapped();
    // Rebuilds the thumbnails and the status line, then the controls.
    void refreshAttachments();
    // The report as plain text, for mail and the clipboard.
    QString mailText(bool trimmedValues) const;

Q_SIGNALS:
    // The final message after a send was accepted or the report was copied.
    void submitted(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void delivered(std::optional<BugFeedbackError> outcome);
    void showSendFailure(const QString& text);
    void composeMail(const QString& subject, const QString& body);
    bool copyReport(const QString& body);
    void showEndpointState();
    void finishWith(const QString& message);
    std::optional<BugDiagnosticsSnapshot> chosenDiagnostics() const;

    std::function<int(const QString& text)> m_askAfterFailure;
    std::function<std::optional<QUrl>()> m_endpoint;
    QSslConfiguration m_tls = exchangeTlsConfiguration();
    std::function<QImage()> m_latestShelfImage;
    // The files the user picks to attach: the open dialog.
    std::function<QStringList()> m_chooseImageFiles;
    BugDiagnosticsSnapshot m_snapshot;
    QLabel* m_intro;
    FeedbackTipCardView* m_tipCard;
    QLabel* m_tipIcon;
    QLabel* m_tipLabel;
    QButtonGroup* m_categories;
    FeedbackMessageTextView* m_message;
    QLabel* m_placeholder;
    QLabel* m_attachStatus;
    QPushButton* m_attachPick;
    QPushButton* m_attachPaste;
    QPushButton* m_attachRecent;
    FeedbackAttachmentTrayView* m_tray;
    QHBoxLayout* m_thumbs;
    QWidget* m_emptyHint;
    FeedbackAttachments m_attachments;
    QLineEdit* m_contact;
    QCheckBox* m_diagnostics;
    QLabel* m_diagnosticsLabel;
    QLabel* m_preview;
    QPushButton* m_mail;
    QPushButton* m_cancel;
    QPushButton* m_send;
    FeedbackUpload* m_upload = nullptr;
    bool m_hasEndpoint = false;
    bool m_sending = false;
    bool m_closedWhileSending = false;
};

// The endpoint from the preference, else the build's setting, else derived from the update feed.
std::optional<QUrl> configuredFeedbackEndpoint();

} // namespace vq::support
