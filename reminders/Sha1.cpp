/*
 * Computes a SHA-1 digest in one call over bytes held whole in memory. Sha1Hex runs Compress over
 * the full 64-byte blocks where they lie, then over a padded copy of the remainder. The five words
 * of h carry the state from one block to the next, so the blocks must go in order.
 */
#include "Sha1.h"

#include <array>
#include <cstdint>

namespace {

// n must be from 1 to 31: with 0 the right shift would be by 32, which is undefined for this type.
std::uint32_t RotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void Compress(std::array<std::uint32_t, 5> &h, const unsigned char *block)
{
    std::uint32_t w[80];
    // Joining the bytes by shifts, the highest first, gives the same words whatever the machine's
    // byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        const std::uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = t;
    }
    // Added to the old state rather than put in its place: this is what chains the blocks.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

} // namespace

std::string Sha1Hex(std::string_view bytes)
{
    std::array<std::uint32_t, 5> h{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    // 130 bytes give 128 here, two blocks, and leave a rest of 2.
    size_t whole = bytes.size() / 64 * 64;
    for (size_t pos = 0; pos < whole; pos += 64)
        Compress(h, data + pos);
    // The last bytes, a 1 bit, zeros and the length in bits, in one or two blocks.
    unsigned char tail[128] = {};
    const size_t rest = bytes.size() - whole;
    for (size_t i = 0; i < rest; ++i)
        tail[i] = data[whole + i];
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 bytes of length need 9 bytes: a rest of 55 just fills one block, 56
    // needs a second.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (size_t pos = 0; pos < tailSize; pos += 64)
        Compress(h, tail + pos);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(40, '0');
    for (int i = 0; i < 20; ++i) {
        // Takes the highest byte of each word first: i = 5 is word 1 shifted by 16, its second
        // byte.
        const unsigned byte = (h[i / 4] >> (24 - 8 * (i % 4))) & 0xff;
        out[2 * i] = HEX[byte >> 4];
        out[2 * i + 1] = HEX[byte & 0xf];
    }
    return out;
}
