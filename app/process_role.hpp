#pragma once

namespace vorlane {

enum class ProcessRole { Main, SubProcess };

// More than three parameters (the program path not counted) is the browser
// sub-process role; anything else is the main program.
constexpr ProcessRole decideRole(int parameterCount) {
    return parameterCount > 3 ? ProcessRole::SubProcess : ProcessRole::Main;
}

} // namespace vorlane
