/*
 * Runs one HTTP exchange on a libcurl easy handle and follows redirects in its own loop, so that
 * each hop can decide whether the cookie goes, ask the caller's redirect check and turn a POST
 * into a GET. Each hop runs on a private multi handle whose wait a cancel can break, and takes its
 * time-out from what is left of one shared deadline. The last hop's status decides between a
 * response and a failure.
 */
#include "platform/http_exchange.hpp"

#include "base/uri.hpp"
#include "platform/curl_handles.hpp"
#include "platform/exchange_cancel.hpp"

#include <algorithm>
#include <mutex>

namespace vorlane {

namespace {

constexpr const char *kAccept = "Accept: text/html, */*";

void initialiseOnce() {
    // curl_global_init is not thread-safe and exchanges start on several worker threads, so
    // call_once lets only the first do it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
    std::string bytes;
    std::size_t limit = 0;
};

// Past the limit the transfer stops (a short count is a write error), so no
// cut body is ever handed on.
size_t collect(char *data, size_t size, size_t count, void *target) {
    // The handle writes into the Body given as CURLOPT_WRITEDATA; bytes never grows past limit, so
    // with a limit of 10 and 8 bytes held, a chunk of 3 is refused.
    auto *body = static_cast<Body *>(target);
    if (size * count > body->limit - body->bytes.size())
        return 0;
    body->bytes.append(data, size * count);
    return size * count;
}

CurlList headerLines(const HttpRequest &request, bool withCookie) {
    // libcurl copies each appended string, so the temporaries built from the cookie and content
    // type may end with their statement.
    curl_slist *list = curl_slist_append(nullptr, kAccept);
    if (request.cookie && withCookie)
        // "Cookie;" sends the header with nothing after it; "Cookie:" would drop it.
        list = curl_slist_append(
            list, request.cookie->empty() ? "Cookie;" : ("Cookie: " + *request.cookie).c_str());
    if (request.body) {
        // Without a content type, "Content-Type:" with nothing after it removes the header libcurl
        // would otherwise add to a POST.
        list = curl_slist_append(list, request.contentType
                                           ? ("Content-Type: " + *request.contentType).c_str()
                                           : "Content-Type:");
        // An empty "Expect:" stops libcurl from sending "Expect: 100-continue" and waiting for the
        // host's go-ahead before a larger body.
        list = curl_slist_append(list, "Expect:");
    }
    return CurlList(list);
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A redirect of a POST goes on as a GET, except for 307 and 308.
bool keepsMethod(long status) {
    return status == 307 || status == 308;
}

// Runs the handle's transfer on a multi handle of its own, so that a cancel
// from another thread wakes the wait at once.
CURLcode performCancellable(CURL *curl, ExchangeCancel *cancel) {
    CurlMulti multi(curl_multi_init());
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    if (cancel && !cancel->enter(multi.get()))
        return CURLE_ABORTED_BY_CALLBACK;
    curl_multi_add_handle(multi.get(), curl);
    // A break on cancel returns this starting value, which failureText reports as "cancelled"; the
    // poll below waits at most 1000 ms, so a cancel flag is seen within a second even without a
    // wake.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running > 0;) {
        if (cancel && cancel->cancelled())
            break;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        // Only this one handle is on the multi handle, so the first DONE message carries its
        // result.
        if (CURLMsg *message = curl_multi_info_read(multi.get(), &left);
            message && message->msg == CURLMSG_DONE) {
            result = message->data.result;
            break;
        }
        if (running > 0)
            curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi.get(), curl);
    if (cancel)
        cancel->leave(multi.get());
    return result;
}

std::string failureText(CURLcode rc) {
    switch (rc) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return "reply over the size limit";
    case CURLE_ABORTED_BY_CALLBACK:
        return "cancelled";
    default:
        return curl_easy_strerror(rc);
    }
}

struct Hop {
    long status = 0;
    Body body;
    std::string contentType;
    std::string location;
};

using Clock = std::chrono::steady_clock;

std::variant<Hop, HttpFailure> performHop(CURL *curl, const std::string &url, bool post,
                                          const HttpRequest &request, Clock::time_point deadline) {
    Hop hop;
    hop.body.limit = request.limits.maxBody;
    // Each hop gets only what is left of the deadline: with a 60 s total and 45 s spent, the next
    // hop may take 15 s and connect for at most min(15 s, 15 s).
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
        return HttpFailure{"timed out"};
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(left, request.limits.connect).count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.limits.maxBody));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        // CURLOPT_POSTFIELDS does not copy, so the request's body must stay alive until the hop
        // ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    } else {
        // Resets the handle to GET when an earlier hop on it posted.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop.body);
    const CURLcode rc = performCancellable(curl, request.cancel);
    if (rc != CURLE_OK)
        return HttpFailure{failureText(rc)};
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &hop.status);
    const char *type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        hop.contentType = type;
    const char *location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        hop.location = location;
    return hop;
}

} // namespace

HttpOutcome performExchange(const HttpRequest &request) {
    initialiseOnce();
    CurlEasy curl(curl_easy_init());
    if (!curl)
        return HttpFailure{"no HTTP handle"};
    // Each hop takes one of the two lists by whether its address shares the start address's
    // origin; when the start address gives no origin, no hop carries the cookie.
    const CurlList headers = headerLines(request, true);
    const CurlList headersWithoutCookie = headerLines(request, false);
    const std::string origin = originOf(request.url);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, request.userAgent.c_str());
    // Following is left to the loop below, so the cookie choice, the redirect check and the hop
    // count apply to every hop.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which exchanges on worker threads need.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);

    const Clock::time_point deadline = Clock::now() + request.limits.total;
    std::string url = request.url;
    bool post = request.body.has_value();
    for (int redirects = 0;; ++redirects) {
        const bool sameOrigin = !origin.empty() && originOf(url) == origin;
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER,
                         (sameOrigin ? headers : headersWithoutCookie).get());
        auto result = performHop(curl.get(), url, post, request, deadline);
        if (auto *failure = std::get_if<HttpFailure>(&result))
            return *failure;
        Hop &hop = std::get<Hop>(result);
        // A 3xx without a Location falls through and fails below, for example as "answer 302".
        if (isRedirect(hop.status) && !hop.location.empty()) {
            if (!request.followRedirects)
                return HttpFailure{"redirect answer to a post that does not follow"};
            // With maxRedirects 14, the fifteenth redirect answer ends the exchange with its
            // status, an empty body and the address that gave it.
            if (redirects == request.maxRedirects)
                return HttpResponse{hop.status, {}, {}, url, redirects};
            if (request.allowRedirect && !request.allowRedirect(hop.location))
                return HttpFailure{"redirect to a host that is not allowed"};
            // Once a POST has become a GET it stays one: a 303 and then a 307 still sends a GET.
            post = post && keepsMethod(hop.status);
            url = hop.location;
            continue;
        }
        if (hop.status < 200 || hop.status > 299)
            return HttpFailure{"answer " + std::to_string(hop.status)};
        return HttpResponse{hop.status, std::move(hop.body.bytes), std::move(hop.contentType), url,
                            redirects};
    }
}

} // namespace vorlane
