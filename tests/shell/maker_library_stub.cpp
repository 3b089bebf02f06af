// Stands in for the maker's library in tests: records each call of cin.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int cin(int value) {
    if (const char *path = std::getenv("VORLANE_TEST_CIN_FILE"))
        if (FILE *out = std::fopen(path, "a")) {
            std::fprintf(out, "cin(%d)\n", value);
            std::fclose(out);
        }
    return 0;
}
