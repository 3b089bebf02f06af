#pragma once
#include "base/unique_fd.hpp"
#include "channel/message_wire.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vorlane {

// Path of the message port of a window handle: "port-H" in the runtime folder.
std::optional<std::string> portPath(uint32_t handle);

// A window message over a fresh connection. send gives the handler's result,
// 0 when no live port answers; post gives 1 once queued (also for handle 0,
// where it goes nowhere) and 0 when no port takes it.
int32_t sendMessage(uint32_t handle, uint32_t number, uint32_t wParam = 0, uint32_t lParam = 0);
int postMessage(uint32_t handle, uint32_t number, uint32_t wParam = 0, uint32_t lParam = 0);

// A connection kept open to one handle between calls, as the bridge in a web
// process keeps to the main window. Not thread-safe; one per thread.
class PortClient {
public:
    // The reply of a sent message; empty when no live port answered or the
    // peer went away before replying.
    std::optional<wire::Reply> send(uint32_t handle, const wire::Message &message);
    // True once the message is on its way to a live port.
    bool post(uint32_t handle, const wire::Message &message);

private:
    bool ensureConnected(uint32_t handle);
    bool writeFrame(const std::string &frame);
    bool writeFrameOrReconnect(uint32_t handle, const std::string &frame);
    std::optional<wire::Reply> readReply();
    void drop();

    UniqueFd fd_;
    uint32_t handle_ = 0;
};

} // namespace vorlane
