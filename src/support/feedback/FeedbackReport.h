#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace vq::support {

// Why a report was not accepted, in the order the form tells them apart.
enum class BugFeedbackError {
    notConfigured,
    messageTooShort,
    rateLimited,
    imageQuotaExceeded,
    imageRejected,
    networkFailure,
    serverFailure,
};

// The environment summary a report may carry. "macOS" is the receiver's name for the running
// system's version; here it is the kernel's.
struct BugDiagnosticsSnapshot {
    QString appVersion;
    QString build;
    QString systemVersion; // three numbers joined by "."
    QString arch;
    int displays = 1;
    QString locale;
    bool screenCapture = false;
    bool accessibility = false;
    // What decides how the program behaves on this desktop: "X11" (or the Qt platform's name),
    // whether a compositing manager runs, and whether a tray host shows the icon.
    QString displayServer;
    bool compositor = false;
    bool trayHost = false;

    static BugDiagnosticsSnapshot current();
    QJsonObject toJson() const;
    // The eight keys of the first format are required; the desktop's three are read when present.
    static std::optional<BugDiagnosticsSnapshot> fromJson(const QJsonObject& object);
    bool operator==(const BugDiagnosticsSnapshot&) const = default;
};

// What the report reads of one attached screenshot.
struct BugFeedbackImage {
    QByteArray jpeg;
    int width = 0;
    int height = 0;
};

struct BugFeedbackInput {
    int category = 0; // 0 bug, 1 feature, anything else other
    QString message;
    QString contact;
    std::optional<BugDiagnosticsSnapshot> diagnostics;
    QList<BugFeedbackImage> attachments;
};

inline constexpr int kFeedbackMessageLimit = 3000; // graphemes
inline constexpr int kFeedbackContactLimit = 160; // graphemes
inline constexpr int kFeedbackMinimumMessage = 4; // graphemes, after trimming
inline constexpr int kFeedbackMaximumAttachments = 3;
inline constexpr qint64 kFeedbackAttachmentBudget = 665600; // JPEG bytes in total

// Characters as a reader counts them: one emoji, one flag or one accented letter is one.
int graphemeCount(const QString& text);
QString firstGraphemes(const QString& text, int count);

QString feedbackCategoryCode(int category); // "bug", "feature", "other"
QString feedbackCategoryTitle(int category); // localised

// The local checks made before anything is sent; nullopt when the report may go.
std::optional<BugFeedbackError> checkFeedbackLocally(const BugFeedbackInput& input);
// The JSON posted to the endpoint, keys in order: category, message, contact, device,
// [diagnostics], [attachments].
QByteArray feedbackPayloadJson(const BugFeedbackInput& input);

// The configured URL (the build's "VorquellFeedbackURL" or the preference) when it is https with
// a host and no user information; otherwise "/v1/feedback" on the update feed's host and port,
// unless the feed lies on the product's own domain or its www host. Nothing otherwise.
std::optional<QUrl> resolveFeedbackEndpoint(const std::optional<QString>& configured,
                                            const std::optional<QString>& feed, const QString& webDomain);
std::optional<QUrl> resolveFeedbackEndpoint(const std::optional<QString>& configured,
                                            const std::optional<QString>& feed);
std::optional<QString> bundleFeedbackURLString();

// An opaque identifier of this machine for this program: a salted hash of the system's machine
// identifier, never the identifier itself. The same on every call.
QString feedbackDeviceIdentifier();
// The same hash over a given machine identifier (the test seam of the above).
QString deviceIdentifierFor(const QByteArray& machineId);

// The one-line summary shown under the diagnostics box and put into the e-mail.
QString diagnosticsSummary(const BugDiagnosticsSnapshot& snapshot);
// The plain-text report for e-mail and the clipboard.
QString feedbackMailBody(int category, const QString& message, const QString& contact,
                         const std::optional<BugDiagnosticsSnapshot>& diagnostics, int attachmentCount);

// The server's answer: nullopt for accepted, else why not.
std::optional<BugFeedbackError> classifyFeedbackAnswer(int status, const QByteArray& body);

// What the form shows for an error.
QString feedbackErrorText(BugFeedbackError error);

} // namespace vq::support
