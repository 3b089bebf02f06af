#include "platform/http_exchange.hpp"

#include "platform/curl_handles.hpp"

#include <mutex>

namespace vorlane {

namespace {

constexpr const char *kAccept = "Accept: text/html, */*";

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect(char *data, size_t size, size_t count, void *target) {
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

CurlList headerLines(const HttpRequest &request) {
    curl_slist *list = curl_slist_append(nullptr, kAccept);
    if (request.cookie)
        // "Cookie;" sends the header with nothing after it; "Cookie:" would drop it.
        list = curl_slist_append(
            list, request.cookie->empty() ? "Cookie;" : ("Cookie: " + *request.cookie).c_str());
    if (request.body) {
        list = curl_slist_append(list, request.contentType
                                           ? ("Content-Type: " + *request.contentType).c_str()
                                           : "Content-Type:");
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

struct Hop {
    long status = 0;
    std::string body;
    std::string contentType;
    std::string location;
};

std::variant<Hop, HttpFailure> performHop(CURL *curl, const std::string &url, bool post,
                                          const HttpRequest &request) {
    Hop hop;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop.body);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK)
        return HttpFailure{curl_easy_strerror(rc)};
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
    CurlList headers = headerLines(request);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);

    std::string url = request.url;
    bool post = request.body.has_value();
    for (int redirects = 0;; ++redirects) {
        auto result = performHop(curl.get(), url, post, request);
        if (auto *failure = std::get_if<HttpFailure>(&result))
            return *failure;
        Hop &hop = std::get<Hop>(result);
        if (isRedirect(hop.status) && !hop.location.empty()) {
            if (!request.followRedirects)
                return HttpFailure{"redirect answer to a post that does not follow"};
            if (redirects == kMaxRedirects)
                return HttpResponse{hop.status, {}, {}, url, redirects};
            post = post && keepsMethod(hop.status);
            url = hop.location;
            continue;
        }
        if (hop.status < 200 || hop.status > 299)
            return HttpFailure{"answer " + std::to_string(hop.status)};
        return HttpResponse{hop.status, std::move(hop.body), std::move(hop.contentType), url,
                            redirects};
    }
}

} // namespace vorlane
