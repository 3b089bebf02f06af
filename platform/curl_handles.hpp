/*
 * Gives libcurl's easy, multi, URL and string-list handles unique_ptr types whose deleters call
 * the matching libcurl cleanup, so each handle is released once when its owner goes.
 */
#pragma once
#include <curl/curl.h>
#include <memory>

namespace vorlane {

struct CurlEasyDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

struct CurlMultiDeleter {
    void operator()(CURLM *handle) const { curl_multi_cleanup(handle); }
};
struct CurlUrlDeleter {
    void operator()(CURLU *handle) const { curl_url_cleanup(handle); }
};

using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

} // namespace vorlane
