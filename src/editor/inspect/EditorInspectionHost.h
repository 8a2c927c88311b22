#pragma once

#include <QImage>
#include <QString>

namespace vq::editor {

// What the inspection modes ask of the window they serve.
class EditorInspectionHost {
public:
    virtual ~EditorInspectionHost() = default;
    virtual void inspectionBadge(const QString& text, bool failure) = 0;
    // A mode began or ended: the toolbar shows it.
    virtual void inspectionChanged() = 0;
    // The window closes: work finishing late is dropped.
    virtual bool inspectionClosing() const = 0;
    // The image the window shows, the one the modes read.
    virtual QImage inspectedImage() const = 0;
};

} // namespace vq::editor
