#pragma once
// Building request addresses: percent-encoding of query values and query strings.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::http {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case
// hex digits, so '+', '&', '=', '/' and spaces in a value reach the server as they were typed.
// UTF-8 text is encoded byte by byte.
std::string PercentEncode(std::string_view value);

// "k1=v1&k2=v2", keys and values percent-encoded, in the given order.
std::string BuildQuery(const QueryParams& params);

// The address with the query appended: '?' when it has no query yet, else '&'. A fragment
// ("#...") stays at the end. No parameters: the address unchanged.
std::string WithQuery(std::string_view url, const QueryParams& params);

}  // namespace engine::http
