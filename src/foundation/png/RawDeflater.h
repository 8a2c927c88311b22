#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace vq::foundation::png {

// Which deflate implementation compresses the bands.
enum class DeflateEngine { isal, zlib };

// How a piece of input ends: more follows, the band ends on a byte boundary with the stream left
// open (an empty stored block), or the stream ends (the final block).
enum class DeflateFlush { none, sync, finish };

// A raw deflate stream (no zlib header or trailer) that one band is fed into, a few rows at a time.
class RawDeflater {
public:
    virtual ~RawDeflater() = default;
    // Compresses input into out from used on, growing out as needed and advancing used.
    virtual bool feed(const uchar* input, qsizetype length, DeflateFlush flush, QByteArray& out, qsizetype& used) = 0;
    // Starts a new stream with the same engine and level, keeping the working memory; false when
    // the deflater cannot be used again.
    virtual bool restart() = 0;

    // Null when the engine cannot start (out of memory, a level it does not have).
    static std::unique_ptr<RawDeflater> make(DeflateEngine engine, int level, int strategy);
};

// Room for at least 64 more bytes after used, doubling the buffer when it is short.
void ensureOutputRoom(QByteArray& out, qsizetype used);

} // namespace vq::foundation::png
