/*
 * Keeps one generator behind gMutex for game numbers, while the byte functions bypass it and read
 * the system source directly. The public draws take the lock and go through Ready, which seeds the
 * generator on first use unless Seed came earlier. FillRandomBytes underlies the hex, UUID and
 * byte helpers and also that first seed, so it must never take gMutex: Ready calls it with the
 * lock held.
 */
#include "engine/system/Random.h"

#include <openssl/rand.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/system/Log.h"

namespace engine {

namespace {

// Advances x in place, so repeated calls on one variable give a series. Distinct inputs give
// distinct outputs, so Seed's four words can't all be zero, a state xoshiro would never leave.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must lie in 1..63; 0 or 64 would shift by the full width, which is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**: small state, fast, good statistical quality; not for secrets.
class Generator {
public:
    void Seed(uint64_t seed) {
        for (uint64_t& word : s_) word = SplitMix(seed);
        seeded_ = true;
    }
    bool Seeded() const { return seeded_; }
    uint64_t Next() {
        const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, bound) without modulo bias, bound >= 1 (multiply-shift with rejection).
    uint64_t Below(uint64_t bound) {
        // This is 2^64 mod bound: 4 for bound 6, 0 for a power of two. Redrawing when the low half
        // falls under it leaves each result equally many draws.
        const uint64_t threshold = (0 - bound) % bound;
        for (;;) {
            const unsigned __int128 m = static_cast<unsigned __int128>(Next()) * bound;
            if (static_cast<uint64_t>(m) >= threshold) return static_cast<uint64_t>(m >> 64);
        }
    }

private:
    uint64_t s_[4] = {};
    bool seeded_ = false;
};

std::mutex gMutex;
Generator gGenerator;

// The caller must hold gMutex.
Generator& Ready() {
    if (!gGenerator.Seeded()) {
        uint64_t seed = 0;
        if (!Random::FillRandomBytes({reinterpret_cast<uint8_t*>(&seed), sizeof seed})) seed = 0x5eed;
        gGenerator.Seed(seed);
    }
    return gGenerator;
}

}  // namespace

void Random::Seed(uint64_t seed) {
    std::lock_guard lock(gMutex);
    gGenerator.Seed(seed);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::lock_guard lock(gMutex);
    // Widened first because the span can exceed int: from -2147483648 to 2147483647 it is
    // 4294967295.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Ready().Below(span)));
}

float Random::Value() {
    std::lock_guard lock(gMutex);
    // 24 random bits: every float of the form k / 2^24, all below 1.
    return static_cast<float>(Ready().Next() >> 40) * (1.0f / 16777216.0f);
}

// Takes no lock itself: Value does, and std::mutex is not recursive.
float Random::Range(float min, float max) { return min + (max - min) * Value(); }

bool Random::FillRandomBytes(std::span<uint8_t> out) {
    // getrandom may deliver less than asked or be interrupted by a signal, so each round continues
    // after the bytes already filled.
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (done == out.size()) return true;
    // No getrandom (old kernel, seccomp): the TLS library's generator seeds itself from the system.
    if (RAND_bytes(out.data() + done, static_cast<int>(out.size() - done)) == 1) return true;
    engine::log::Error("Random: the system gave no cryptographic random bytes");
    return false;
}

std::vector<uint8_t> Random::RandomBytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    if (!FillRandomBytes(bytes)) return {};
    return bytes;
}

std::string Random::RandomHex(size_t nBytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::vector<uint8_t> bytes = RandomBytes(nBytes);
    if (bytes.size() != nBytes) return {};
    std::string out;
    out.reserve(nBytes * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string Random::NewUuid() {
    uint8_t b[16];
    if (!FillRandomBytes(b)) return {};
    b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping: 32 digits and 4 dashes.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kDigits[b[i] >> 4];
        out += kDigits[b[i] & 15];
    }
    return out;
}

}  // namespace engine
