/*
 * Returns the program's one LoginState, made on first call.
 */
#include "platform/login_state.hpp"

namespace vorlane {

LoginState &loginState() {
    static LoginState state;
    return state;
}

} // namespace vorlane
