// Reads and renders every record of a workbook, as hReadAll does, and
// compares the time and peak memory with the readers a user would
// otherwise pick, each run as its own process on the same files.
//
//   sheet_bench render FILE          one read + render (used by compare)
//   sheet_bench tokenise FILE.xlsx   inflate every XML part and tokenise it
//   sheet_bench compare XLS XLSX [RUNS]
#include "sheet/sheet_import.hpp"
#include "sheet/zip_archive.hpp"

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

// The process's environment, handed to every spawned reader so it runs with the same variables.
extern char **environ;

namespace {

using namespace vorlane::sheet;

// One full read. open gives the row count, negative when the file cannot be read, and readAll
// gives the rendered records, of which only the byte count is printed.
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
    // The whole file is read into memory first, and the archive is opened over those bytes.
    auto zip = ZipArchive::open(bytes);
    if (!zip)
        return 1;
    // A budget of SIZE_MAX, the largest value, shared by every entry of the archive.
    InflateBudget budget{SIZE_MAX};
    size_t total = 0;
    for (zip_uint64_t i = 0; i < zip->entryCount(); ++i) {
        const std::string name = zip->entryName(i);
        // Only .xml and .rels entries are parsed; other parts are skipped.
        if (!name.ends_with(".xml") && !name.ends_with(".rels"))
            continue;
        // A fresh parser for each part, freed at the end of each iteration.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate(nullptr), XML_ParserFree);
        auto entry = zip->openEntry(i, budget);
        if (!entry)
            return 1;
        for (;;) {
            constexpr int kChunk = 1 << 16;
            // expat hands out its own buffer, so the inflated bytes go straight into it with no
            // extra copy.
            void *buffer = XML_GetBuffer(parser.get(), kChunk);
            const auto n = entry->read(static_cast<char *>(buffer), kChunk);
            // An empty optional from read is a failure; a read of 0 bytes marks the end of the
            // entry.
            if (!n)
                return 1;
            total += *n;
            // The last call passes 0 bytes with isFinal set, which closes the document for expat.
            // Parse results are not looked at; only the byte total is printed.
            XML_ParseBuffer(parser.get(), static_cast<int>(*n), *n == 0);
            if (*n == 0)
                break;
        }
    }
    std::printf("%zu bytes of XML\n", total);
    return 0;
}

// Figures of one run of one reader.
struct Sample {
    double seconds; // wall clock
    double cpu;     // user + system
    long peakKb;
};

double seconds(const timeval &t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

// Runs argv as a child with its output discarded; wall time and peak RSS.
Sample runOnce(const std::vector<std::string> &argv) {
    // Builds the null-terminated argv array that posix_spawn takes; its pointers stay valid while
    // argv lives.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null so printing does not weigh on the timing;
    // standard error is kept for failure messages.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    // posix_spawn does not search PATH, so args[0] must be a path, as every command in compare
    // gives.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    // wait4 returns the usage of that child alone; ru_maxrss is its peak RSS, in kB on Linux.
    wait4(pid, &status, 0, &usage);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A reader that fails or is killed ends the whole bench with status 1, so no figures come from
    // a broken run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(1);
    }
    return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// For an even count this is the upper middle: of 4 values, the one at index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figure {
    double wall;
    double cpu;
    long peakKb;
};

int compare(const std::string &self, const std::string &xls, const std::string &xlsx, int runs) {
    const std::string python = "/usr/bin/python3";
    const std::string xlrdRead = "import sys, xlrd\n"
                                 "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                 "rows = [s.row_values(r) for r in range(s.nrows)]\n";
    const std::string openpyxlRead =
        "import sys, openpyxl\n"
        "b = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "rows = [[c.value for c in r] for r in b.worksheets[0].iter_rows()]\n";
    // Each reader is a name and the command line that runs it; self runs this same program in
    // render or tokenise mode.
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"vorlane .xls", {self, "render", xls}},
        {"xlrd .xls", {python, "-c", xlrdRead, xls}},
        {"vorlane .xlsx", {self, "render", xlsx}},
        {"inflate+tokenise .xlsx", {self, "tokenise", xlsx}},
        {"openpyxl read-only .xlsx", {python, "-c", openpyxlRead, xlsx}},
        {"xlsx2csv .xlsx", {"/usr/bin/xlsx2csv", xlsx}},
    };
    // Round-robin, so that whatever else the machine does weighs on every
    // reader alike.
    std::map<std::string, std::vector<Sample>> samples;
    for (int i = 0; i < runs; ++i)
        for (const auto &[name, argv] : commands)
            samples[name].push_back(runOnce(argv));
    std::map<std::string, Figure> figures;
    std::printf("%-26s %10s %10s %10s   (median of %d runs)\n", "reader", "wall s", "cpu s",
                "peak MB", runs);
    for (const auto &[name, argv] : commands) {
        std::vector<double> wall, cpu;
        long peak = 0;
        for (const Sample &s : samples[name]) {
            wall.push_back(s.seconds);
            cpu.push_back(s.cpu);
            // Time is the median over runs, but peak memory is the largest of any run.
            peak = std::max(peak, s.peakKb);
        }
        const Figure f{median(wall), median(cpu), peak};
        figures[name] = f;
        std::printf("%-26s %10.3f %10.3f %10.1f\n", name.c_str(), f.wall, f.cpu, peak / 1024.0);
    }
    // Ratios of median wall or CPU times: xlrd at 2.0 s over vorlane at 0.4 s prints 5.00.
    const auto ratio = [&](const char *a, const char *b) {
        return figures[a].wall / figures[b].wall;
    };
    const auto cpuRatio = [&](const char *a, const char *b) {
        return figures[a].cpu / figures[b].cpu;
    };
    // The goals are printed beside the ratios but not checked, and compare always returns 0.
    std::printf("\nratios of medians                          wall    cpu\n");
    std::printf(".xls:  xlrd / vorlane (goal >= 5)        %6.2f %6.2f\n",
                ratio("xlrd .xls", "vorlane .xls"), cpuRatio("xlrd .xls", "vorlane .xls"));
    std::printf(".xlsx: vorlane / floor (goal <= 1.5)     %6.2f %6.2f\n",
                ratio("vorlane .xlsx", "inflate+tokenise .xlsx"),
                cpuRatio("vorlane .xlsx", "inflate+tokenise .xlsx"));
    std::printf(".xlsx: openpyxl / vorlane                %6.2f %6.2f\n",
                ratio("openpyxl read-only .xlsx", "vorlane .xlsx"),
                cpuRatio("openpyxl read-only .xlsx", "vorlane .xlsx"));
    std::printf(".xlsx: xlsx2csv / vorlane                %6.2f %6.2f\n",
                ratio("xlsx2csv .xlsx", "vorlane .xlsx"),
                cpuRatio("xlsx2csv .xlsx", "vorlane .xlsx"));
    std::printf(".xlsx: vorlane peak memory %.1f MB (goal < 64)\n",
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
        // readlink adds no terminating zero, so one byte is kept for it. The result is the running
        // program's own path, used for the render and tokenise runs.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 1;
        self[n] = '\0';
        // RUNS defaults to 5 when not given.
        return compare(self, argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 5);
    }
    // Any other mode or argument count prints the usage and returns 2.
    std::fprintf(stderr, "usage: sheet_bench render FILE | tokenise FILE.xlsx | "
                         "compare XLS XLSX [RUNS]\n");
    return 2;
}
