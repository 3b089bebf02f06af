// Workbooks that would render or load far more than they hold, and files
// that are not workbooks at all: refused with a log line, the loaded
// workbook kept, the window never held up.
#include "sheet/product_record.hpp"
#include "sheet/sheet_import.hpp"
#include "tests/sheet/fixtures.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>

namespace vorlane::sheet {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Amplification : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vorlane-sheet-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("VORLANE_LOG", (dir_ / "log").c_str(), 1);
        ASSERT_EQ(import_.open(test::fixture("standard.xlsx")), 3);
        loaded_ = import_.readAll();
    }
    void TearDown() override {
        unsetenv("VORLANE_LOG");
        fs::remove_all(dir_);
    }
    std::string log() const {
        std::ifstream in(dir_ / "log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void expectRefusedAndKept(int32_t answer, const std::string &name) {
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(import_.lastRow(), 3);
        EXPECT_EQ(import_.readAll(), loaded_);
        EXPECT_NE(log().find("hOpenExcel: "), std::string::npos) << "no log line";
        EXPECT_NE(log().find(name), std::string::npos);
    }

    fs::path dir_;
    SheetImport import_;
    std::string loaded_;
};

// Made by fixtures/make_amplified.py: a 1 MB string in 1,800 cells (1.8 GB
// of records), one cell on row 1,048,576 (a million empty records), fifty
// million empty shared strings (hundreds of megabytes of string index).
TEST_P(Amplification, IsRefusedBeforeItIsBuilt) {
    expectRefusedAndKept(import_.open(test::fixture(GetParam())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Workbooks, Amplification,
                         ::testing::Values("one_string_1800_cells.xlsx", "far_row.xlsx",
                                           "empty_strings.xlsx"));

TEST_F(Amplification, AFifoIsRefusedWithoutWaitingForAWriter) {
    const fs::path fifo = dir_ / "items.xlsx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto answer = std::async(std::launch::async, [&] { return import_.open(fifo); });
    const bool answered = answer.wait_for(5s) == std::future_status::ready;
    if (!answered) // let the blocked open() go, so the test ends
        close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ASSERT_TRUE(answered) << "open() waited on the FIFO";
    expectRefusedAndKept(answer.get(), fifo.string());
}

TEST(ProductListSize, CountsExactlyWhatTheListWillHold) {
    for (const char *name : {"standard.xlsx", "high.xls", "cases.xlsx", "large_20000.xlsx"}) {
        SheetImport import;
        ASSERT_GE(import.open(test::fixture(name)), 0) << name;
        Workbook book;
        book.setFileName(test::fixture(name));
        ASSERT_TRUE(book.read());
        EXPECT_EQ(productListSize(book.firstSheet(), SIZE_MAX), import.readAll().size()) << name;
        EXPECT_GT(productListSize(book.firstSheet(), 100), 100u) << name;
    }
}

TEST(RenderedAllowance, ScalesWithTheFileBetweenTheFloorAndTheCap) {
    const ReadLimits limits;
    EXPECT_EQ(limits.renderedAllowance(0), limits.minRenderedAllowance);
    EXPECT_EQ(limits.renderedAllowance(100 << 10), size_t{100} << 20);
    EXPECT_EQ(limits.renderedAllowance(size_t{1} << 30), limits.maxRenderedBytes);
    EXPECT_EQ(limits.renderedAllowance(SIZE_MAX), limits.maxRenderedBytes);
}

} // namespace
} // namespace vorlane::sheet
