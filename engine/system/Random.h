#pragma once
// Random: the game's random numbers. Two sources:
//  - a fast generator for game logic (shuffles, effects), process-wide, seedable so that tests and
//    replays get the same sequence: the same seed gives the same numbers on every build and
//    platform (the generator and the reductions are our own, not the standard library's);
//  - the system's cryptographic source, for identifiers that must not be guessed.
// The fast generator starts from a seed drawn from the cryptographic source unless Seed is called.
// Calls are serialised by a lock; game code calls them from the main thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);

    // An integer in [min, maxExclusive); min when the range is empty (maxExclusive <= min).
    static int Range(int min, int maxExclusive);
    // A float between min and max (min included; max reached only by rounding).
    static float Range(float min, float max);
    // A float in [0, 1).
    static float Value();

    // Fills the buffer from the system's cryptographic source; false (and a logged error) when
    // the system cannot give random bytes.
    static bool FillRandomBytes(std::span<uint8_t> out);
    // n cryptographically random bytes (empty when the source failed).
    static std::vector<uint8_t> RandomBytes(size_t n);
    // 2 * nBytes lower-case hex digits of cryptographically random bytes (empty when it failed).
    static std::string RandomHex(size_t nBytes);
    // A random (version 4) UUID in its 36-character text form (empty when the source failed).
    static std::string NewUuid();
};

}  // namespace engine
