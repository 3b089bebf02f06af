#pragma once
#include <string>

namespace vorlane {

// The publisher home page from its host setting: the setting's scheme, host
// and port with the path "/". The cookies of this address are the login.
std::string homePageAddress(const std::string &homeUrl);

// The account login page on the login host, sending the user to the home
// page afterwards:
//   <login origin>/member/login.jhtml?style=mini&newMini2=true&from=alimama
//   &redirectURL=<home page, percent-encoded>&full_redirect=true&disableQuickLogin=true
std::string loginAddress(const std::string &loginUrl, const std::string &homeUrl);

// A finished main-frame load that ends a sign-in: an address whose host is
// not the login host (letter case ignored) and that is no "about:" page.
// What the query or path name does not count; an address that cannot be
// parsed ends nothing.
bool loadEndsSignIn(const std::string &mainFrameUri, const std::string &loginHost);

} // namespace vorlane
