#pragma once

#include <QtGlobal>

#include <vector>

namespace vq::foundation::png {

// The five PNG row filters, by their number in the file.
enum class Filter : quint8 { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// How a row's filter is chosen: one fixed filter, or per row the candidate whose output has the
// smallest sum of absolute (signed) bytes, the usual predictor of how well a row deflates.
enum class FilterRule { None, Sub, Up, Paeth, UpOrSubOrPaeth, AnyOfFive };

// Filters rows of one image, keeping the scratch rows that the adaptive rules need.
class RowFilter {
public:
    RowFilter(FilterRule rule, qsizetype rowBytes, int bytesPerPixel);

    // Writes the filter byte and the filtered row (1 + rowBytes bytes) to out. previous is the
    // row above, or nullptr for the first row of the image.
    void filter(const uchar* row, const uchar* previous, uchar* out);

private:
    void apply(Filter filter, const uchar* row, const uchar* previous, uchar* out) const;

    FilterRule m_rule;
    qsizetype m_rowBytes;
    int m_bpp;
    std::vector<uchar> m_zeros; // the row above the first one
    std::vector<uchar> m_scratch; // a candidate row per adaptive choice
};

} // namespace vq::foundation::png
