#pragma once

#include "foundation/png/RawDeflater.h"

#include <zlib.h>

namespace vq::foundation::png {

// zlib's deflate: every level and strategy, and the reference the faster engine is measured by.
class ZlibDeflater final : public RawDeflater {
public:
    ZlibDeflater(int level, int strategy);
    ~ZlibDeflater() override;
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    bool ok() const { return m_ok; }
    bool feed(const uchar* input, qsizetype length, DeflateFlush flush, QByteArray& out, qsizetype& used) override;
    bool restart() override;

private:
    z_stream m_stream{};
    bool m_ok = false;
};

} // namespace vq::foundation::png
