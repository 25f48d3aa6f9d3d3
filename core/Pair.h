#pragma once
// Pair<T1, T2>: a small mutable record of two values, meant to be shared by reference
// (PairRef / MakePair). Records have identity, not value: there is no operator==, copying is
// disabled so that a change made through one holder is seen by every holder, and two records with
// equal fields are still two different map keys (compare the references).
#include <memory>
#include <string>
#include <utility>

#include "core/TextOf.h"

template <typename T1, typename T2>
class Pair {
public:
    T1 First{};
    T2 Second{};

    Pair() = default;
    Pair(T1 t1, T2 t2) : First(std::move(t1)), Second(std::move(t2)) {}
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    // "[First : Second]".
    std::string ToString() const { return "[" + text_of::Of(First) + " : " + text_of::Of(Second) + "]"; }
};

template <typename T1, typename T2>
using PairRef = std::shared_ptr<Pair<T1, T2>>;

template <typename T1, typename T2>
PairRef<T1, T2> MakePair(T1 t1, T2 t2) {
    return std::make_shared<Pair<T1, T2>>(std::move(t1), std::move(t2));
}
