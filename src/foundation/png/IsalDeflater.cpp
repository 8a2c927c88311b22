#include "foundation/png/IsalDeflater.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>

namespace vq::foundation::png {

namespace {

// The matcher's working memory per level; the small sizes: a band is a few hundred KiB.
size_t levelBufferSize(int level)
{
    switch (level) {
    case 0:
        return ISAL_DEF_LVL0_DEFAULT;
    case 1:
        return ISAL_DEF_LVL1_SMALL;
    case 2:
        return ISAL_DEF_LVL2_SMALL;
    case 3:
        return ISAL_DEF_LVL3_SMALL;
    default:
        return 0;
    }
}

} // namespace

IsalDeflater::IsalDeflater(int level) : m_stream(std::make_unique<isal_zstream>())
{
    if (level < 0 || level > ISAL_DEF_MAX_LEVEL) {
        return;
    }
    isal_deflate_init(m_stream.get());
    m_levelBuffer.resize(levelBufferSize(level));
    m_stream->level = uint32_t(level);
    m_stream->level_buf = m_levelBuffer.empty() ? nullptr : m_levelBuffer.data();
    m_stream->level_buf_size = uint32_t(m_levelBuffer.size());
    m_stream->gzip_flag = IGZIP_DEFLATE;
    m_ok = true;
}

IsalDeflater::~IsalDeflater() = default;

bool IsalDeflater::restart()
{
    if (m_ok) {
        // Keeps the level, its buffer and the raw deflate wrapper.
        isal_deflate_reset(m_stream.get());
    }
    return m_ok;
}

bool IsalDeflater::feed(const uchar* input, qsizetype length, DeflateFlush flush, QByteArray& out, qsizetype& used)
{
    isal_zstream& z = *m_stream;
    z.next_in = const_cast<uint8_t*>(input);
    z.avail_in = uint32_t(length);
    z.flush = flush == DeflateFlush::none ? NO_FLUSH : SYNC_FLUSH;
    z.end_of_stream = flush == DeflateFlush::finish ? 1 : 0;
    for (;;) {
        ensureOutputRoom(out, used);
        z.next_out = reinterpret_cast<uint8_t*>(out.data() + used);
        z.avail_out = uint32_t(std::min<qsizetype>(out.size() - used, 1 << 30));
        const uint32_t roomBefore = z.avail_out;
        const uint32_t inputBefore = z.avail_in;
        if (isal_deflate(&z) != COMP_OK) {
            return false;
        }
        used += roomBefore - z.avail_out;
        // Done once the input is taken and, for a flush, the stream stands at a block boundary
        // (sync) or has ended (finish); a full output buffer means there may be more to come.
        const int state = z.internal_state.state;
        const bool settled = flush == DeflateFlush::none ? true
            : flush == DeflateFlush::sync                ? state == ZSTATE_NEW_HDR
                                                         : state == ZSTATE_END;
        if (z.avail_in == 0 && z.avail_out > 0 && settled) {
            return true;
        }
        if (z.avail_out > 0 && z.avail_in == inputBefore && roomBefore == z.avail_out) {
            return false; // no progress with room to spare: the stream is stuck
        }
    }
}

} // namespace vq::foundation::png
