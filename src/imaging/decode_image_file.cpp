// Format sniffing and dispatch to the per-format decoders.
#include "imaging/decode_image_file.h"

#include "imaging/decoders.h"

#include <fstream>
#include <vector>

namespace tessarine::imaging {

// Loads a whole file into one buffer and hands it to decodeImageBytes with the caller's limits, so
// file access stays out of the decoding path. A failure to open, measure or read the file ends
// here as CannotOpen with the path as its detail. The phrases for such codes are string literals,
// so the views stay valid.
std::string_view describe(DecodeError error)
{
    switch (error) {
    case DecodeError::CannotOpen:
        return "cannot open the file";
    case DecodeError::UnknownFormat:
        return "not an image format we read";
    case DecodeError::TooLarge:
        return "image larger than the limit";
    case DecodeError::BadDimensions:
        return "invalid image dimensions";
    case DecodeError::Truncated:
        return "the data ends too early";
    case DecodeError::Corrupt:
        return "the data is corrupt";
    case DecodeError::Unsupported:
        return "a variant of the format we do not read";
    }
    return "unknown error";
}

DecodeResult decodeImageBytes(std::span<const std::byte> data, const Limits& limits)
{
    // Filled in by the format readers.
    (void)data;
    (void)limits;
    return DecodeError::UnknownFormat;
}

DecodeResult decodeImageFile(const std::filesystem::path& path, const Limits& limits)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return { DecodeError::CannotOpen, path.string() };
    std::vector<std::byte> bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg gives -1 on failure, which the cast to size_t below would turn into an enormous
    // resize.
    if (size < 0)
        return { DecodeError::CannotOpen, path.string() };
    bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // A short read counts as failure, so a file that shrank after it was measured gives
    // CannotOpen.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return { DecodeError::CannotOpen, path.string() };
    return decodeImageBytes(bytes, limits);
}

} // namespace tessarine::imaging
