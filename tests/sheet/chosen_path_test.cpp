#include "sheet/chosen_path.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace vorlane::sheet {
namespace {

TEST(ChosenPath, DefaultExtensionOnlyForANameWithoutOneThatIsNotThere) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("chosen-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "export").put('x');

    EXPECT_EQ(withDefaultExtension(dir / "export"), dir / "export");
    EXPECT_EQ(withDefaultExtension(dir / "typed"), dir / "typed.xls");
    EXPECT_EQ(withDefaultExtension(dir / "typed.xlsx"), dir / "typed.xlsx");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vorlane::sheet
