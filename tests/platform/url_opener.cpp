// Stands in for the user's default handler of one URI scheme: appends the
// URI it was given, as one argument, to the file named by VORLANE_TEST_OPENED.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    const char *path = std::getenv("VORLANE_TEST_OPENED");
    if (!path || argc != 2)
        return 1;
    FILE *out = std::fopen(path, "a");
    if (!out)
        return 1;
    std::fprintf(out, "%s\n", argv[1]);
    std::fclose(out);
    return 0;
}
