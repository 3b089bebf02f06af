// Stands in for a running program: copies of it under various names are the
// processes sweeper should or should not end.
#include <unistd.h>

int main() {
    for (;;)
        pause();
}
