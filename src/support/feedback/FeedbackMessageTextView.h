#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace vq::support {

// The message field: a paste of an image attaches it; text pastes as text.
class FeedbackMessageTextView final : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Asked first on every paste; true when the clipboard was taken as images.
    void setImagePasteHandler(std::function<bool()> handler) { m_imagePaste = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool pastedImages() const { return m_imagePaste && m_imagePaste(); }

    std::function<bool()> m_imagePaste;
    bool m_pasting = false;
};

} // namespace vq::support
