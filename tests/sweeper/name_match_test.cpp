/*
 * Table test of exeNameMatches. A name matches when the family name occurs anywhere in the
 * executable name, ignoring letter case. A shortened name, an inner space or an empty name does
 * not match.
 */
#include "sweeper/name_match.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *exe;
    const char *family;
    bool matches;
};

TEST(ExeNameMatches, IsACaseInsensitiveSubstringTest) {
    const Case cases[] = {
        {"Vorlane", "Vorlane", true},     {"VORLANE", "Vorlane", true},
        {"vorlane", "Vorlane", true},     {"xxtealinkxx", "tealink", true},
        {"bootpad.bin", "bootpad", true}, {"ReedLink", "reedlink", true},
        {"reedlin", "reedlink", false}, // the name cut short is no match
        {"Vorlan", "Vorlane", false},     {"boot pad", "bootpad", false},
        {"", "tealink", false},
    };
    // The streamed pair identifies the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(vorlane::sweeper::exeNameMatches(c.exe, c.family), c.matches)
            << c.exe << " vs " << c.family;
}

} // namespace
