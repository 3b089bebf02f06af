// Short links as deal messages carry them: /h.<code> redirects through a
// click address to the item page, as the real short-link hosts do. The item
// id is the code's trailing digits; a code without digits is a dead link.
#include "tools/platform_emulator/platform_emulator.hpp"

#include <httplib.h>

namespace vorlane::emulator {

namespace {

std::string trailingDigits(const std::string &code) {
    std::size_t at = code.size();
    while (at > 0 && code[at - 1] >= '0' && code[at - 1] <= '9')
        --at;
    return code.substr(at);
}

} // namespace

void PlatformEmulator::dealRoutes() {
    server_->Get(
        R"(/h\.([A-Za-z0-9]+))", [this](const httplib::Request &req, httplib::Response &res) {
            remember(req);
            const std::string id = trailingDigits(req.matches[1].str());
            if (id.empty() || id.size() > 20) {
                res.status = 404;
                res.set_content("<html><body>链接已失效</body></html>", "text/html;charset=UTF-8");
                return;
            }
            res.set_redirect(origin() + "/click?e=emu&i=" + id);
        });
    server_->Get("/click", [this](const httplib::Request &req, httplib::Response &res) {
        remember(req);
        res.set_redirect(origin() + "/item.htm?id=" + req.get_param_value("i"));
    });
    server_->Get("/item.htm", [this](const httplib::Request &req, httplib::Response &res) {
        remember(req);
        res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>商品</title>"
                        "</head><body>模拟商品页</body></html>",
                        "text/html;charset=UTF-8");
    });
}

} // namespace vorlane::emulator
