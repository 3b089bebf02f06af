/*
 * Checks that withDefaultExtension adds .xls only to a name that has no extension and names no
 * existing file; an existing extensionless file keeps its name.
 */
#include "sheet/chosen_path.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace vorlane::sheet {
namespace {

TEST(ChosenPath, DefaultExtensionOnlyForANameWithoutOneThatIsNotThere) {
    const vorlane::test::TempDir temp;
    const auto &dir = temp.path();
    std::ofstream(dir / "export").put('x');

    EXPECT_EQ(withDefaultExtension(dir / "export"), dir / "export");
    EXPECT_EQ(withDefaultExtension(dir / "typed"), dir / "typed.xls");
    EXPECT_EQ(withDefaultExtension(dir / "typed.xlsx"), dir / "typed.xlsx");
}

} // namespace
} // namespace vorlane::sheet
