// Reads and renders every record of a workbook, as hReadAll does, and
// compares the time and peak memory with the readers a user would
// otherwise pick, each run as its own process on the same files.
//
//   sheet_bench render FILE          one read + render (used by compare)
//   sheet_bench tokenise FILE.xlsx   inflate every XML part and tokenise it
//   sheet_bench compare XLS XLSX [RUNS]
#include "sheet_import.hpp"
#include "zip_archive.hpp"

#include <expat.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace vorlane::sheet;

int render(const char *path) {
    SheetImport import;
    const int32_t rows = import.open(std::filesystem::path(path));
    if (rows < 0) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const std::string all = import.readAll();
    std::printf("%d rows, %zu bytes\n", rows, all.size());
    return 0;
}

// The floor any .xlsx reader stands on: inflate every XML part and run it
// through expat with no handlers.
int tokenise(const char *path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto zip = ZipArchive::open(bytes);
    if (!zip)
        return 1;
    InflateBudget budget{SIZE_MAX};
    size_t total = 0;
    for (zip_uint64_t i = 0; i < zip->entryCount(); ++i) {
        const std::string name = zip->entryName(i);
        if (!name.ends_with(".xml") && !name.ends_with(".rels"))
            continue;
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate(nullptr), XML_ParserFree);
        auto status = zip->read(i, budget, [&](std::string_view chunk) -> Status {
            total += chunk.size();
            XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE);
            return ok();
        });
        XML_Parse(parser.get(), nullptr, 0, XML_TRUE);
        if (!status)
            return 1;
    }
    std::printf("%zu bytes of XML\n", total);
    return 0;
}

struct Sample {
    double seconds;
    long peakKb;
};

// Runs argv as a child with its output discarded; wall time and peak RSS.
Sample runOnce(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(1);
    }
    return {seconds, usage.ru_maxrss};
}

struct Figure {
    double median;
    long peakKb;
};

Figure measure(const std::vector<std::string> &argv, int runs) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Sample s = runOnce(argv);
        times.push_back(s.seconds);
        peak = std::max(peak, s.peakKb);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

int compare(const std::string &self, const std::string &xls, const std::string &xlsx, int runs) {
    const std::string python = "/usr/bin/python3";
    const std::string xlrdRead = "import sys, xlrd\n"
                                 "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "rows = [s.row_values(r) for r in range(s.nrows)]\n";
    const std::string openpyxlRead =
        "import sys, openpyxl\n"
        "b = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "rows = [[c.value for c in r] for r in b.worksheets[0].iter_rows()]\n";
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"vorlane .xls", {self, "render", xls}},
        {"xlrd .xls", {python, "-c", xlrdRead, xls}},
        {"vorlane .xlsx", {self, "render", xlsx}},
        {"inflate+tokenise .xlsx", {self, "tokenise", xlsx}},
        {"openpyxl read-only .xlsx", {python, "-c", openpyxlRead, xlsx}},
        {"xlsx2csv .xlsx", {"/usr/bin/xlsx2csv", xlsx}},
    };
    std::map<std::string, Figure> figures;
    std::printf("%-26s %10s %12s   (%d runs each)\n", "reader", "median s", "peak MB", runs);
    for (const auto &[name, argv] : commands) {
        const Figure f = measure(argv, runs);
        figures[name] = f;
        std::printf("%-26s %10.3f %12.1f\n", name.c_str(), f.median, f.peakKb / 1024.0);
        std::fflush(stdout);
    }
    const auto ratio = [&](const char *a, const char *b) {
        return figures[a].median / figures[b].median;
    };
    std::printf("\n.xls:  xlrd / vorlane                    = %6.1fx faster (goal >= 5)\n",
                ratio("xlrd .xls", "vorlane .xls"));
    std::printf(".xlsx: vorlane / inflate+tokenise floor  = %6.2f (goal <= 1.5)\n",
                ratio("vorlane .xlsx", "inflate+tokenise .xlsx"));
    std::printf(".xlsx: openpyxl / vorlane                = %6.1fx faster\n",
                ratio("openpyxl read-only .xlsx", "vorlane .xlsx"));
    std::printf(".xlsx: xlsx2csv / vorlane                = %6.1fx faster\n",
                ratio("xlsx2csv .xlsx", "vorlane .xlsx"));
    std::printf(".xlsx: vorlane peak memory               = %6.1f MB (goal < 64)\n",
                figures["vorlane .xlsx"].peakKb / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "render" && argc == 3)
        return render(argv[2]);
    if (mode == "tokenise" && argc == 3)
        return tokenise(argv[2]);
    if (mode == "compare" && (argc == 4 || argc == 5)) {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 1;
        self[n] = '\0';
        return compare(self, argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 5);
    }
    std::fprintf(stderr, "usage: sheet_bench render FILE | tokenise FILE.xlsx | "
                         "compare XLS XLSX [RUNS]\n");
    return 2;
}
