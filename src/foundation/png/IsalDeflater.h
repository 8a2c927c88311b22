#pragma once

#include "foundation/png/RawDeflater.h"

#include <memory>
#include <vector>

struct isal_zstream;

namespace vq::foundation::png {

// Intel's ISA-L deflate (levels 0 to 3): at level 1 several times zlib's speed per core on
// screen pictures, and a little smaller. Its sync flush ends a band as zlib's does, so bands
// deflated apart still join into one stream.
class IsalDeflater final : public RawDeflater {
public:
    explicit IsalDeflater(int level);
    ~IsalDeflater() override;
    IsalDeflater(const IsalDeflater&) = delete;
    IsalDeflater& operator=(const IsalDeflater&) = delete;

    bool ok() const { return m_ok; }
    bool feed(const uchar* input, qsizetype length, DeflateFlush flush, QByteArray& out, qsizetype& used) override;
    bool restart() override;

private:
    std::unique_ptr<isal_zstream> m_stream;
    std::vector<unsigned char> m_levelBuffer;
    bool m_ok = false;
};

} // namespace vq::foundation::png
