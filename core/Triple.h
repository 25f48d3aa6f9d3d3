#pragma once
// Triple<T1, T2, T3>: the three-field sibling of Pair, with the same reference semantics: shared
// through TripleRef / MakeTriple, no operator==, no copies.
#include <memory>
#include <string>
#include <utility>

#include "core/Pair.h"

template <typename T1, typename T2, typename T3>
class Triple {
public:
    T1 First{};
    T2 Second{};
    T3 Third{};

    Triple() = default;
    Triple(T1 t1, T2 t2, T3 t3) : First(std::move(t1)), Second(std::move(t2)), Third(std::move(t3)) {}
    Triple(const Triple&) = delete;
    Triple& operator=(const Triple&) = delete;

    // "[First : Second : Third]".
    std::string ToString() const {
        return "[" + text_of::Of(First) + " : " + text_of::Of(Second) + " : " + text_of::Of(Third) + "]";
    }
};

template <typename T1, typename T2, typename T3>
using TripleRef = std::shared_ptr<Triple<T1, T2, T3>>;

template <typename T1, typename T2, typename T3>
TripleRef<T1, T2, T3> MakeTriple(T1 t1, T2 t2, T3 t3) {
    return std::make_shared<Triple<T1, T2, T3>>(std::move(t1), std::move(t2), std::move(t3));
}
