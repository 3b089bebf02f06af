#pragma once
#include <string>

namespace vorlane {

// The signed-in account as the platform knows it: its cookies joined by "; "
// (sent as the Cookie header) and the value of "_tb_token_" (sent as the
// parameter of that name). Empty until the first login; the login window
// replaces both at every completed capture. The program owns the one state
// and its host hands it to the subsystems. User-interface thread only.
struct LoginState {
    std::string cookie;
    std::string token;
};

} // namespace vorlane
