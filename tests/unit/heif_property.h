#pragma once
// Adds an item property box (an irot or imir) to a HEIF file as heif-enc writes it, which has
// no way of its own to turn or mirror: the box goes at the end of the ipco, the primary item is
// associated with it in the ipma, and the boxes around them and the iloc's file offsets past
// them move by what was put in. Nothing where the file is laid out otherwise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace heiftest {

struct Box {
    size_t at = 0;    // its first byte
    size_t size = 0;  // header included
};

inline uint32_t Big(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

inline void PutBig(std::vector<uint8_t>& b, size_t at, int bytes, uint32_t v)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        b[at + size_t(i)] = uint8_t(v);
}

// The child box of that type among those from `from` to `end`.
inline std::optional<Box> Child(const std::vector<uint8_t>& b, size_t from, size_t end,
                                const char* type)
{
    for (size_t at = from; at + 8 <= end;) {
        const size_t size = Big(b, at, 4);
        if (size < 8 || at + size > end)
            return std::nullopt;
        if (std::string(b.begin() + ptrdiff_t(at) + 4, b.begin() + ptrdiff_t(at) + 8) == type)
            return Box{at, size};
        at += size;
    }
    return std::nullopt;
}

// Moves the file offsets of an iloc of version 1 that lie past `from` by `by`.
inline bool MoveOffsets(std::vector<uint8_t>& b, const Box& iloc, size_t from, uint32_t by)
{
    size_t at = iloc.at + 8;
    if (b[at] != 1)
        return false;
    const int offsetSize = b[at + 4] >> 4, lengthSize = b[at + 4] & 15;
    const int baseSize = b[at + 5] >> 4, indexSize = b[at + 5] & 15;
    const uint32_t items = Big(b, at + 6, 2);
    at += 8;
    for (uint32_t i = 0; i < items; ++i) {
        const int method = b[at + 3] & 15;
        const uint32_t base = Big(b, at + 6, baseSize);
        const uint32_t extents = Big(b, at + 6 + size_t(baseSize), 2);
        at += 8 + size_t(baseSize);
        for (uint32_t e = 0; e < extents; ++e, at += size_t(indexSize + offsetSize + lengthSize)) {
            const size_t offset = at + size_t(indexSize);
            if (method == 0 && base + Big(b, offset, offsetSize) >= from)
                PutBig(b, offset, offsetSize, Big(b, offset, offsetSize) + by);
        }
    }
    return true;
}

inline std::optional<std::vector<uint8_t>> WithProperty(std::vector<uint8_t> b,
                                                        const std::vector<uint8_t>& property)
{
    const std::optional<Box> meta = Child(b, 0, b.size(), "meta");
    if (!meta)
        return std::nullopt;
    const size_t inside = meta->at + 12, end = meta->at + meta->size;
    const std::optional<Box> pitm = Child(b, inside, end, "pitm");
    const std::optional<Box> iloc = Child(b, inside, end, "iloc");
    const std::optional<Box> iprp = Child(b, inside, end, "iprp");
    if (!pitm || !iloc || !iprp || b[pitm->at + 8] != 0)
        return std::nullopt;
    const std::optional<Box> ipco = Child(b, iprp->at + 8, iprp->at + iprp->size, "ipco");
    const std::optional<Box> ipma = Child(b, iprp->at + 8, iprp->at + iprp->size, "ipma");
    // Version 0 and flags 0: 16-bit item numbers, one-byte associations.
    if (!ipco || !ipma || ipma->at < ipco->at || Big(b, ipma->at + 8, 4) != 0 ||
        iloc->at > ipco->at)
        return std::nullopt;
    const uint32_t primary = Big(b, pitm->at + 12, 2);
    uint32_t index = 1;
    for (size_t at = ipco->at + 8; at < ipco->at + ipco->size; at += Big(b, at, 4))
        ++index;
    // The primary item's entry in the ipma.
    size_t entry = ipma->at + 16;
    for (uint32_t i = Big(b, ipma->at + 12, 4); i > 0 && Big(b, entry, 2) != primary; --i)
        entry += 3 + b[entry + 2];
    if (entry >= ipma->at + ipma->size)
        return std::nullopt;
    const uint32_t added = uint32_t(property.size() + 1);
    if (!MoveOffsets(b, *iloc, ipco->at, added))
        return std::nullopt;
    // From the back, so that the places found above stay where they are.
    b.insert(b.begin() + ptrdiff_t(entry + 3 + b[entry + 2]), uint8_t(0x80 | index));
    ++b[entry + 2];
    b.insert(b.begin() + ptrdiff_t(ipco->at + ipco->size), property.begin(), property.end());
    PutBig(b, ipco->at, 4, uint32_t(ipco->size + property.size()));
    PutBig(b, ipma->at + property.size(), 4, uint32_t(ipma->size) + 1);
    PutBig(b, iprp->at, 4, uint32_t(iprp->size) + added);
    PutBig(b, meta->at, 4, uint32_t(meta->size) + added);
    return b;
}

// irot: quarter turns anticlockwise; imir: the axis mirrored across.
inline std::vector<uint8_t> Irot(int turns)
{
    return {0, 0, 0, 9, 'i', 'r', 'o', 't', uint8_t(turns)};
}
inline std::vector<uint8_t> Imir(int axis)
{
    return {0, 0, 0, 9, 'i', 'm', 'i', 'r', uint8_t(axis)};
}

}  // namespace heiftest
