#pragma once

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

namespace vq::support {

class FeedbackUpload;

// The feedback form: category, message, contact and the diagnostics choice; sends the report
// once when the user presses send, or hands it to the mail program or the clipboard.
class BugFeedbackController final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 536;
    static constexpr int kHeight = 560;

    explicit BugFeedbackController(QWidget* parent = nullptr);
    ~BugFeedbackController() override;

    // Told the final message after a send was accepted or the report was copied.
    std::function<void(const QString&)> onSubmitted;
    // How a failed send asks what to do next: 0 mail, 1 copy, anything else back to the form.
    // Tests answer it; the default shows the failure alert.
    std::function<int(const QString& text)> askAfterFailure;
    // The endpoint of a send (resolved when the send starts; the default reads the build and the
    // preference) and the trust the upload uses.
    std::function<std::optional<QUrl>()> endpoint;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();

    int category() const;
    void setCategory(int category);
    QPlainTextEdit* messageView() const { return m_message; }
    QLineEdit* contactField() const { return m_contact; }
    QCheckBox* diagnosticsCheckbox() const { return m_diagnostics; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* placeholderLabel() const { return m_placeholder; }
    bool isSending() const { return m_sending; }

    void applyAppearance();
    void updateControls();
    void send();
    void openDirectEmail();
    // The report as plain text, for mail and the clipboard.
    QString mailText(bool trimmedValues) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void delivered(std::optional<BugFeedbackError> outcome);
    void showSendFailure(const QString& text);
    void composeMail(const QString& subject, const QString& body);
    void copyReport(const QString& body);
    void finishWith(const QString& message);
    std::optional<BugDiagnosticsSnapshot> chosenDiagnostics() const;

    BugDiagnosticsSnapshot m_snapshot;
    QButtonGroup* m_categories;
    QPlainTextEdit* m_message;
    QLabel* m_placeholder;
    QLineEdit* m_contact;
    QCheckBox* m_diagnostics;
    QLabel* m_preview;
    QLabel* m_notice;
    QPushButton* m_mail;
    QPushButton* m_cancel;
    QPushButton* m_send;
    FeedbackUpload* m_upload = nullptr;
    bool m_sending = false;
    bool m_closedWhileSending = false;
};

// The endpoint from the preference, else the build's setting, else derived from the update feed.
std::optional<QUrl> configuredFeedbackEndpoint();

} // namespace vq::support
