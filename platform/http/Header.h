#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// One header line. Lists of headers keep the order in which they were added
// or received; names are compared without regard to letter case.
struct Header {
    std::string name;
    std::string value;
};

using Headers = std::vector<Header>;

bool sameHeaderName(std::string_view a, std::string_view b);

// Value of the first header called `name`, if any.
std::optional<std::string> findHeader(const Headers& headers, std::string_view name);

} // namespace http
