#pragma once

#include "scroll/ScrollMatch.h"

#include <QImage>
#include <QList>

#include <memory>
#include <optional>

namespace vq::scroll {

// The strip store of one scrolling capture: the first frame whole, then of every later frame
// only the rows that scrolled into view, top to bottom. A fixed bottom bar is kept apart and
// drawn once at the bottom of the long image; a fixed top bar stays in the first strip only.
// Strips are the long image's own rows, already in its format (premultiplied RGBA), laid one
// after the other: the store holds no more pixels than the long image, and taking the composed
// image copies nothing. No lock: one caller at a time (compose may run on a worker the caller awaits).
class Session {
public:
    // Limits the long image to min(limit, max(first frame height, 96,000,000 / width)) rows.
    Session(const QImage& firstFrame, int limit);

    // Adds the rows of frame that the match marks as new. Returns true when the store is full.
    // Throws PirkError("拼接区域无效") for a frame of another width or rows it cannot take.
    bool append(const QImage& frame, const ScrollMatch& match);

    // The long image: strips top to bottom, the kept footer against the bottom edge.
    // Throws the bitmap factory's error (also after reset, when there is nothing to compose).
    QImage compose() const;
    // The same image made of the strips' own rows without a copy; the store is empty afterwards.
    QImage takeComposed();

    // Drops the images; width, maxHeight, frames and truncated stay.
    void reset();

    int width() const { return m_width; }
    int maxHeight() const { return m_maxHeight; }
    const QList<QImage>& strips() const { return m_strips; }
    int bodyHeight() const { return m_bodyHeight; }
    const std::optional<QImage>& currentFooter() const { return m_currentFooter; }
    int currentFooterHeight() const { return m_currentFooterHeight; }
    int lastFooterHeight() const { return m_lastFooterHeight; }
    int frames() const { return m_frames; }
    bool truncated() const { return m_truncated; }

private:
    struct Rows;
    // Rows [top, top + count) of the long image as an image that keeps them alive.
    QImage rowsImage(int top, int count, bool writable) const;
    // Moves the first frame into the rows, before the first join.
    void takeRows();

    int m_width = 0;
    std::shared_ptr<Rows> m_rows;
    int m_maxHeight = 0;
    QList<QImage> m_strips;
    int m_bodyHeight = 0;
    std::optional<QImage> m_currentFooter;
    int m_currentFooterHeight = 0;
    int m_lastFooterHeight = 0;
    int m_frames = 1;
    bool m_truncated = false;
    // The first frame's own footer is cut from its strip once; a second cut would drop body rows.
    bool m_firstFooterCut = false;
};

} // namespace vq::scroll
