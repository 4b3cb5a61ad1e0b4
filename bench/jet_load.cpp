// Loading every row and value of Article from a store of the shipped shape: our reader in
// process and as a whole process, against mdb-export and mdb-reader (node) as whole processes.
// `jet_load_bench --load-once FILE` is the whole-process form of ours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "bench/ratio_reporter.h"
#include "store/jet/reader.h"

namespace {

std::string gSelf;
const std::string kStore = VELTRANO_BINARY_DIR "/fixtures/shipped-shape.mdb";
const std::string kDumpScript = VELTRANO_SOURCE_DIR "/tests/oracles/mdb-reader-dump.mjs";

std::size_t loadArticle(const std::string& path) {
    const jet::Table t = jet::Database::open(path).readTable("Article");
    std::size_t units = 0;
    for (const auto& row : t.rows) {
        for (const auto& v : row) {
            if (const auto* s = std::get_if<std::u16string>(&v)) units += s->size();
        }
    }
    return units;
}

bool haveStore(benchmark::State& state) {
    if (std::filesystem::exists(kStore)) return true;
    state.SkipWithError("the shipped-shape store is not built (target veltrano_synth_shipped)");
    return false;
}

void runProcess(benchmark::State& state, const std::string& command) {
    if (!haveStore(state)) return;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    }
}

void BM_ArticleInProcess(benchmark::State& state) {
    if (!haveStore(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(loadArticle(kStore));
}

void BM_ArticleOurProcess(benchmark::State& state) {
    runProcess(state, "'" + gSelf + "' --load-once '" + kStore + "'");
}

void BM_ArticleMdbExportProcess(benchmark::State& state) {
    runProcess(state, "mdb-export '" + kStore + "' Article > /dev/null");
}

void BM_ArticleMdbReaderProcess(benchmark::State& state) {
    if (!std::filesystem::exists(VELTRANO_SOURCE_DIR "/tests/oracles/node_modules/mdb-reader")) {
        state.SkipWithError("mdb-reader is not installed (npm ci in tests/oracles)");
        return;
    }
    runProcess(state, "node '" + kDumpScript + "' '" + kStore + "' Article > /dev/null");
}

BENCHMARK(BM_ArticleInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArticleOurProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArticleMdbExportProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArticleMdbReaderProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load-once") {
        try {
            return loadArticle(argv[2]) > 0 ? 0 : 1;
        } catch (const jet::Error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    gSelf = std::filesystem::absolute(argv[0]).string();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_ArticleInProcess/real_time", "BM_ArticleMdbExportProcess/real_time");
    reporter.printRatio("BM_ArticleOurProcess/real_time", "BM_ArticleMdbExportProcess/real_time");
    reporter.printRatio("BM_ArticleOurProcess/real_time", "BM_ArticleMdbReaderProcess/real_time");
    std::printf(
        "goal: loading Article in process at most 0.3 x mdb-export's time as a whole process "
        "(the first ratio); the whole-process ratios are figures for comparison\n");
    benchmark::Shutdown();
    return 0;
}
