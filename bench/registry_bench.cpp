// The registry over hives of many keys, many values and many bytes, beside
// reading the hive file once, measured in the same run:
//   - open a key and query one value, as the first calls of a new process
//     (the tree kept in memory is dropped before each);
//   - the clock's start-up calls (OpenAppKey, three GetSettingInt), the same way;
//   - the clock's three writes at exit (x, y, bDispOnTop), each a change;
// and the references: reading the file's bytes, reading and parsing them
// once, and writing the bytes once as a write must (temporary file, fsync,
// rename). The closing table gives each figure over
// the references, from the medians of the repetitions
// (--benchmark_repetitions=N, best with --benchmark_enable_random_interleaving=true).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "common/globals.h"
#include "registry/hive_file.h"
#include "settings/settings.h"

namespace {

namespace reg = port::reg;

struct Shape {
    const char* what;
    int keys;         // sibling keys below Software\Bench, each with a value "v"
    int values;       // values in Software\Bench itself
    int blobBytes;    // with keys: each key's value is binary data of this size instead
    const char* key;  // the key and value that a query reads
    const char* value;
};

const Shape kShapes[] = {
    {"1,000 keys", 1000, 0, 0, "Software\\Bench\\k999", "v"},
    {"10,000 keys", 10000, 0, 0, "Software\\Bench\\k9999", "v"},
    {"100,000 keys", 100000, 0, 0, "Software\\Bench\\k99999", "v"},
    {"one key, 100,000 values", 0, 100000, 0, "Software\\Bench", "v99999"},
    {"16 MiB (1,000 keys of 5,300 bytes)", 1000, 0, 5300, "Software\\Bench\\k999", "v"},
};
constexpr int kShapeCount = sizeof kShapes / sizeof kShapes[0];

reg::Value Dword(std::string name, uint32_t n) {
    return {std::move(name),
            REG_DWORD,
            {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
             static_cast<uint8_t>(n >> 24)}};
}

// The hive of one shape, with the clock's settings in it as well.
std::string HiveText(const Shape& shape) {
    reg::Key root;
    bool created = false;
    reg::Key& bench = reg::MakePath(root, {"Software", "Bench"}, created);
    for (int i = 0; i < shape.values; ++i) reg::SetValue(bench, Dword("v" + std::to_string(i), i));
    for (int i = 0; i < shape.keys; ++i) {
        reg::Key& key = reg::MakePath(bench, {"k" + std::to_string(i)}, created);
        reg::SetValue(key, Dword("v", i));
        if (shape.blobBytes > 0)
            reg::SetValue(key, {"blob", REG_BINARY, std::vector<uint8_t>(shape.blobBytes, 0x5A)});
    }
    reg::Key& settings =
        reg::MakePath(root, {"Software", "Tessamor", "Quorvane", "Settings"}, created);
    for (const char* name : {"x", "y", "bDispOnTop"}) reg::SetValue(settings, Dword(name, 1));
    return reg::SerialiseHive(root);
}

std::string& BaseFolder() {
    static std::string base;
    return base;
}

// Each shape's hive in a folder of its own, written once for the whole run.
const std::string& Folder(int shape) {
    std::string& base = BaseFolder();
    static std::map<int, std::string> folders;
    auto it = folders.find(shape);
    if (it != folders.end()) return it->second;
    if (base.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-registry-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        base = pattern;
    }
    std::string folder = base + "/" + std::to_string(shape);
    std::filesystem::create_directories(folder);
    std::string text = HiveText(kShapes[shape]);
    FILE* f = std::fopen((folder + "/" + reg::kHiveName).c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
    // A hive written a moment ago is read twice by the layer's rule for
    // rewrites within one clock tick; the clock meets one written long ago.
    usleep(100000);
    return folders[shape] = folder;
}

std::string HivePath(int shape) {
    return Folder(shape) + "/" + reg::kHiveName;
}

std::string ReadBytes(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    std::string text(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    if (pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
    close(fd);
    return text;
}

void UseShape(benchmark::State& state) {
    int shape = static_cast<int>(state.range(0));
    reg::SetHiveFolder(Folder(shape));
    state.SetLabel(kShapes[shape].what);
}

// Reads and parses during the timed loop, per iteration.
void CountActivity(benchmark::State& state, const reg::HiveActivity& before) {
    reg::HiveActivity after = reg::HiveActivitySoFar();
    auto n = static_cast<double>(state.iterations());
    state.counters["reads"] = static_cast<double>(after.reads - before.reads) / n;
    state.counters["parses"] = static_cast<double>(after.parses - before.parses) / n;
}

void BM_ReadBytes(benchmark::State& state) {
    UseShape(state);
    std::string path = HivePath(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ReadBytes(path));
}

void BM_ReadAndParse(benchmark::State& state) {
    UseShape(state);
    std::string path = HivePath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto hive = reg::ParseHive(ReadBytes(path));
        if (!hive) state.SkipWithError("the hive does not parse");
        benchmark::DoNotOptimize(hive);
    }
}

// What a write cannot do without: the whole text to a new file, made
// durable, and renamed into place (beside the hive, not over it). The
// folder is not flushed, as the layer's own writes leave it: a rename lost
// to a power cut leaves the old file whole.
void BM_WriteBytesOnce(benchmark::State& state) {
    UseShape(state);
    const std::string& folder = Folder(static_cast<int>(state.range(0)));
    std::string text = ReadBytes(HivePath(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        int fd =
            open((folder + "/copy.tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            fsync(fd) != 0 || close(fd) != 0 ||
            rename((folder + "/copy.tmp").c_str(), (folder + "/copy").c_str()) != 0)
            state.SkipWithError("the copy could not be written");
    }
}

void BM_OpenAndQuery(benchmark::State& state) {
    UseShape(state);
    const Shape& shape = kShapes[state.range(0)];
    reg::HiveActivity before = reg::HiveActivitySoFar();
    for (auto _ : state) {
        reg::ForgetHive();  // as the first calls of a new process
        HKEY key = nullptr;
        BYTE data[4];
        DWORD size = sizeof data;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, shape.key, 0, KEY_READ, &key) != ERROR_SUCCESS ||
            RegQueryValueExA(key, shape.value, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
            state.SkipWithError("the value was not found");
        RegCloseKey(key);
    }
    CountActivity(state, before);
}

void BM_ClockStartupCalls(benchmark::State& state) {
    UseShape(state);
    reg::HiveActivity before = reg::HiveActivitySoFar();
    for (auto _ : state) {
        reg::ForgetHive();
        OpenAppKey("Tessamor\\Quorvane");
        constexpr int kMissing = 0x7FFF1234;  // no value holds it
        bool read = g_hkeyApp != NULL;
        for (const char* name : {"x", "y", "bDispOnTop"})
            read = read && GetSettingInt("Settings", name, kMissing) != kMissing;
        if (!read) state.SkipWithError("the settings were not read");
        RegCloseKey(g_hkeyApp);
        g_hkeyApp = NULL;
    }
    CountActivity(state, before);
}

// The tree is in memory already, as at the clock's exit: its start-up read it.
void BM_ClockExitWrites(benchmark::State& state) {
    UseShape(state);
    OpenAppKey("Tessamor\\Quorvane");
    usleep(50000);  // past the window after the last write, as a clock that ran a while
    GetSettingInt("Settings", "x", 0);
    reg::HiveActivity before = reg::HiveActivitySoFar();
    int round = 0;
    for (auto _ : state) {
        ++round;  // each write a change
        if (!SetSettingInt("Settings", "x", round) || !SetSettingInt("Settings", "y", -round) ||
            !SetSettingInt("Settings", "bDispOnTop", round & 1))
            state.SkipWithError("a write failed");
    }
    CountActivity(state, before);
    RegCloseKey(g_hkeyApp);
    g_hkeyApp = NULL;
}

void Shapes(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < kShapeCount; ++i) b->Arg(i);
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReadBytes)->Apply(Shapes);
BENCHMARK(BM_ReadAndParse)->Apply(Shapes);
BENCHMARK(BM_WriteBytesOnce)->Apply(Shapes);
BENCHMARK(BM_OpenAndQuery)->Apply(Shapes);
BENCHMARK(BM_ClockStartupCalls)->Apply(Shapes);
BENCHMARK(BM_ClockExitWrites)->Apply(Shapes);

// The console's report, with each benchmark's time kept by shape: the median
// of its repetitions when there are several, else its one run's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.run_name.function_name + "/" + run.run_name.args;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median) medians_[name] = true;
            if (median || (run.run_type == Run::RT_Iteration && !medians_[name]))
                times_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const char* function, int shape) {
        return times_[std::string(function) + "/" + std::to_string(shape)];
    }

  private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

void PrintTable(RatioReporter& reporter) {
    std::printf(
        "\nms, medians of the repetitions when there are several; ratios over reading the file\n"
        "once (its bytes and one parse, or its bytes alone) and over writing its bytes once\n"
        "| hive | MiB | read bytes | read + parse | write bytes | open + query | / read+parse | "
        "/ bytes | start-up calls | / read+parse | three exit writes | / read+parse | "
        "/ (3 x write bytes) |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int shape = 0; shape < kShapeCount; ++shape) {
        double bytes = reporter.Time("BM_ReadBytes", shape);
        double parse = reporter.Time("BM_ReadAndParse", shape);
        double write = reporter.Time("BM_WriteBytesOnce", shape);
        double query = reporter.Time("BM_OpenAndQuery", shape);
        double start = reporter.Time("BM_ClockStartupCalls", shape);
        double exits = reporter.Time("BM_ClockExitWrites", shape);
        if (bytes <= 0 || parse <= 0) continue;
        auto over = [](double a, double b) { return b > 0 ? a / b : 0; };
        double mib = static_cast<double>(std::filesystem::file_size(HivePath(shape))) / (1 << 20);
        std::printf(
            "| %s | %.2f | %.3f | %.3f | %.3f | %.3f | %.2f | %.0f | %.3f | %.2f | %.3f | %.2f | "
            "%.2f |\n",
            kShapes[shape].what, mib, bytes, parse, write, query, over(query, parse),
            over(query, bytes), start, over(start, parse), exits, over(exits, parse),
            over(exits, 3 * write));
    }
}

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    if (!BaseFolder().empty()) std::filesystem::remove_all(BaseFolder());
    benchmark::Shutdown();
    return 0;
}
