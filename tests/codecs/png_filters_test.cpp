// Undoing PNG's row filters: the vector form against the plain one, sample by sample, on noise and on
// the values where Paeth's predictor ties or a sum would leave eight bits.
#include "codecs/png_filters.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tessarine::codecs {
namespace {

struct Rows {
    std::vector<std::uint8_t> above;
    std::vector<std::uint8_t> row;
};

Rows noiseRows(std::size_t length, std::uint32_t seed)
{
    testing::Noise noise(seed);
    Rows rows { std::vector<std::uint8_t>(length), std::vector<std::uint8_t>(length) };
    for (std::size_t i = 0; i < length; ++i) {
        rows.above[i] = static_cast<std::uint8_t>(noise.below(255));
        rows.row[i] = static_cast<std::uint8_t>(noise.below(255));
    }
    return rows;
}

// Samples drawn from a few values only: Paeth's distances tie often, and 255 + 255 tests the averages.
Rows edgeRows(std::size_t length, std::uint32_t seed)
{
    constexpr std::uint8_t kValues[] = { 0, 1, 127, 128, 254, 255 };
    testing::Noise noise(seed);
    Rows rows { std::vector<std::uint8_t>(length), std::vector<std::uint8_t>(length) };
    for (std::size_t i = 0; i < length; ++i) {
        rows.above[i] = kValues[noise.below(5)];
        rows.row[i] = kValues[noise.below(5)];
    }
    return rows;
}

TEST(PngFilters, EveryFilterUndoesAsThePlainFormDoes)
{
    for (const std::size_t bytesPerPixel : { 3u, 4u }) {
        for (const std::size_t width : { 1u, 2u, 37u }) {
            for (std::uint8_t filter = 0; filter <= 4; ++filter) {
                for (const bool edges : { false, true }) {
                    const std::size_t length = width * bytesPerPixel;
                    const auto seed = static_cast<std::uint32_t>(width * 10 + filter);
                    const Rows rows = edges ? edgeRows(length, seed) : noiseRows(length, seed);
                    std::vector<std::uint8_t> vector = rows.row;
                    std::vector<std::uint8_t> plain = rows.row;
                    ASSERT_TRUE(
                        undoPngFilter(filter, vector.data(), rows.above.data(), width, bytesPerPixel));
                    ASSERT_TRUE(
                        undoPngFilterPlain(filter, plain.data(), rows.above.data(), width, bytesPerPixel));
                    EXPECT_EQ(vector, plain) << "filter " << int { filter } << ", " << bytesPerPixel
                                             << " bytes a pixel, width " << width << (edges ? ", edges" : "");
                }
            }
        }
    }
}

TEST(PngFilters, TheReferenceMatchesWorkedExamples)
{
    // One RGB pixel after another: a = the pixel before, b = above, c = above the one before.
    const std::vector<std::uint8_t> above { 10, 200, 255, 20, 100, 0 };
    struct Case {
        std::uint8_t filter;
        std::vector<std::uint8_t> row;
        std::vector<std::uint8_t> undone;
    };
    const Case cases[] = {
        { 1, { 1, 2, 3, 4, 5, 255 }, { 1, 2, 3, 5, 7, 2 } },
        { 2, { 1, 2, 3, 4, 5, 255 }, { 11, 202, 2, 24, 105, 255 } },
        // (a + b) / 2 rounds down: 3 + (0 + 255) / 2 = 130
        { 3, { 1, 2, 3, 4, 5, 6 }, { 6, 102, 130, 17, 106, 71 } },
        // the first pixel has a = c = 0, so b; the last sample: p = 2 + 0 - 255, nearest to b
        { 4, { 1, 2, 3, 4, 5, 6 }, { 11, 202, 2, 24, 105, 6 } },
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> row = c.row;
        ASSERT_TRUE(undoPngFilterPlain(c.filter, row.data(), above.data(), 2, 3));
        EXPECT_EQ(row, c.undone) << "filter " << int { c.filter };
    }
}

TEST(PngFilters, AnUndefinedFilterIsRefused)
{
    std::vector<std::uint8_t> row(8);
    const std::vector<std::uint8_t> above(8);
    EXPECT_FALSE(undoPngFilter(5, row.data(), above.data(), 2, 4));
    EXPECT_FALSE(undoPngFilterPlain(255, row.data(), above.data(), 2, 4));
}

} // namespace
} // namespace tessarine::codecs
