/*
 * Wraps one zlib stream that compresses input piece by piece into a growing buffer and can be
 * reset for the next band without being allocated again.
 */
#include "foundation/png/ZlibDeflater.h"

#include <algorithm>

namespace vq::foundation::png {

ZlibDeflater::ZlibDeflater(int level, int strategy)
{
    // Negative window bits make zlib write raw deflate data with a 32 KiB window, without its
    // header or checksum.
    m_ok = deflateInit2(&m_stream, level, Z_DEFLATED, -15, 8, strategy) == Z_OK;
}

ZlibDeflater::~ZlibDeflater()
{
    if (m_ok) {
        deflateEnd(&m_stream);
    }
}

bool ZlibDeflater::restart()
{
    return m_ok && deflateReset(&m_stream) == Z_OK;
}

bool ZlibDeflater::feed(const uchar* input, qsizetype length, DeflateFlush flush, QByteArray& out, qsizetype& used)
{
    const int zflush = flush == DeflateFlush::finish ? Z_FINISH
        : flush == DeflateFlush::sync                ? Z_SYNC_FLUSH
                                                     : Z_NO_FLUSH;
    m_stream.next_in = const_cast<Bytef*>(input);
    m_stream.avail_in = uInt(length);
    for (;;) {
        ensureOutputRoom(out, used);
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        // The cap keeps the room within a uInt; a larger buffer is filled over several rounds.
        m_stream.avail_out = uInt(std::min<qsizetype>(out.size() - used, 1 << 30));
        const uInt before = m_stream.avail_out;
        const int result = deflate(&m_stream, zflush);
        used += before - m_stream.avail_out;
        if (result == Z_STREAM_ERROR) {
            return false;
        }
        // Using up the input is not enough: a full output buffer may leave bytes pending inside
        // zlib, so the loop goes on until some room stays free.
        if (zflush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out > 0) {
            return true;
        }
        // Z_BUF_ERROR only means no progress was possible without room: grow and go on.
    }
}

} // namespace vq::foundation::png
