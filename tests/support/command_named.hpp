#pragma once
#include "channel/command_table.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlane::test {

// The table's entry for a TApp function, as a page would call it.
inline const Command &commandNamed(std::string_view name) {
    for (const auto &c : kCommands)
        if (c.name == name)
            return c;
    throw std::logic_error("no command named " + std::string(name));
}

} // namespace vorlane::test
