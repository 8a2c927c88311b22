/*
 * Declares the adapter through which the shell drives the film shelf without including the
 * controller's headers. It is the sole owner of the controller and of the capture target built on
 * it, and both live exactly as long as the adapter.
 */
#pragma once

#include "app/ShellPorts.h"

#include <memory>

namespace vq::capture {
class ShelfCaptureTarget;
} // namespace vq::capture

namespace vq::shelf {
class FilmShelfController;
} // namespace vq::shelf

namespace vq::app {

// The film shelf controller as the shell sees it.
class ShelfPortAdapter final : public ShelfPort {
public:
    explicit ShelfPortAdapter(std::unique_ptr<shelf::FilmShelfController> controller);
    // Defined in the source file, where both owned types are complete; a unique_ptr cannot delete
    // a type that is only forward declared.
    ~ShelfPortAdapter() override;

    bool isShelfEnabled() const override;
    bool isBreezeEnabled() const override;
    void setBreezeEnabled(bool enabled) override;
    void applyDarkTheme(bool dark) override;
    void setPaused(bool paused) override;
    void schedulePointerTick(double delay) override;
    bool isRevealed() const override;
    void reveal(double seconds) override;
    void showStatus(const QString& text, double seconds) override;
    int recordCount() const override;
    void importFiles(const QStringList& paths, qsizetype leftOut,
                     std::function<void(const QString& failure)> done) override;
    void paste() override;
    void restoreDefaults(bool announce) override;
    void flushPendingWrites() override;
    void hangRecording(const QString& path, std::function<void(const std::optional<QString>& refusal)> done) override;
    void purgeDiscarded() override;
    std::optional<RecentItem> recentItem() override;
    bool openItem(const QUuid& id, const QRectF& anchor) override;
    bool hasItem(const QUuid& id) const override;
    QImage itemImage(const QUuid& id) const override;
    QImage latestImage() const override;
    void clearAway() override;
    QString saveItem(const QUuid& id) override;
    void undoDiscard() override;
    bool canUndoDiscard() const override;
    // The pointer stays owned by the adapter and must not be used after it is gone.
    capture::CaptureShelf* captureTarget() override;
    void setHiddenForRecording(bool hidden) override;

private:
    std::unique_ptr<shelf::FilmShelfController> m_controller;
    // Must stay declared after m_controller: members are built in this order and destroyed in
    // reverse, so the target, which is constructed from the controller, goes first.
    std::unique_ptr<capture::ShelfCaptureTarget> m_captureTarget;
};

} // namespace vq::app
