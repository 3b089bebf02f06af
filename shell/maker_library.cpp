#include "shell/maker_library.hpp"

#include "base/app_folders.hpp"

#include <dlfcn.h>
#include <string>

namespace vorlane {

namespace {

void *openMakerLibrary() {
    const std::string beside = executableFolder() + "/libmetra.so";
    if (void *handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL))
        return handle;
    return dlopen("libmetra.so", RTLD_NOW | RTLD_LOCAL);
}

} // namespace

void callMakerCin(int value) {
    // Looked up once and kept for the life of the process.
    static void *const library = openMakerLibrary();
    if (!library)
        return;
    using Cin = int (*)(int);
    if (auto cin = reinterpret_cast<Cin>(dlsym(library, "cin")))
        cin(value);
}

} // namespace vorlane
