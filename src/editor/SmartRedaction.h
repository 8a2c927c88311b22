#pragma once

#include "editor/EditorState.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace vq::editor {

// What smart redaction reads: the picture under the user's shapes (the vector record's image
// before them, with the manual masks made since copied in) with the notes drawn in, so that a box
// or an arrow across a line of text does not hide the text from recognition. The masks found go
// onto the edited picture. The source itself when there are no shapes (or their record is gone).
// Throws PirkError when it cannot be allocated.
QImage recognitionImage(const EditorState& state);

class EditorActionHost;
class EditorDocument;
class RecognitionCancellation;

// The smart-redaction button of one editor: finds digits and sensitive text off the main thread
// and masks them, removes the smart masks again, or cancels a run. A result is applied only when
// it belongs to the newest run: a cancelled or superseded run, or one that ends after the editor
// went, changes nothing. Main thread.
class SmartRedaction final : public QObject {
    Q_OBJECT
public:
    using Recognize = std::function<QList<QRectF>(const QImage&, RecognitionCancellation*)>;

    // recognize runs on a worker thread; the default asks the platform's recogniser in the
    // program's recognition languages.
    SmartRedaction(EditorDocument& document, EditorActionHost& host, Recognize recognize = {},
                   QObject* parent = nullptr);
    // Cancels a run still going.
    ~SmartRedaction() override;

    // The button: cancels a run, removes smart masks, or starts recognising.
    void toggle();
    bool running() const { return bool(m_cancellation); }
    // Cancels a run without a word (the editor closes).
    void abandon();

    // Logged when a run's result is handled (the end-to-end tests wait for it).
    static constexpr const char* kFinishedLog = "smart redaction finished";

private:
    void cancel();
    void removeSmartMasks();
    void start();
    void finish(quint64 operation, MaskStyle style, std::optional<QList<QRectF>> rects);

    EditorDocument& m_document;
    EditorActionHost& m_host;
    Recognize m_recognize;
    quint64 m_operation = 0;
    std::shared_ptr<RecognitionCancellation> m_cancellation;
};

} // namespace vq::editor
