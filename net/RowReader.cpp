/*
 * Holds the row reader's bounds check, its mismatch log line and the Point read, which needs the
 * protocol's type code.
 */
#include "net/RowReader.h"

#include "core/Log.h"
#include "net/VoxanProtocol.h"

template <>
const Point* RowReader::as<Point>(const Value& v) {
    return v.AsCustom<Point>(VoxanProtocol::PointTypeCode);
}

const engine::peer::Value* RowReader::At(size_t index) const {
    if (index < row_.size()) return &row_[index];
    Log::error("{0} - field {1} is missing (the row has {2})", context_, index, row_.size());
    return nullptr;
}

// Indexes the row unchecked: At must have found the field first, as it has in Get.
void RowReader::reportMismatch(size_t index, const char* expected) const {
    Log::error("{0} - field {1} is {2}, expected {3}", context_, index,
               engine::peer::ValueTypeName(row_[index].Type()), expected);
}
