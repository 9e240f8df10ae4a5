// Opening a project with many attribute keys: the time grows with the
// number of keys, not with its square.
#include "Projects.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The keys file is written once before the timed loop, so only loading it and dropping the loaded
// project are measured.
void OpenProjectWithKeys(benchmark::State& state)
{
    char folder[] = "/tmp/stavio-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/keys.stavio";
    {
        // This block ends the stream's life, so its buffered lines are in the file before the
        // first load reads it.
        std::ofstream out(path);
        out << "stavio-project 1\nattributes\n";
        for (long i = 0; i < state.range(0); ++i)
            out << "  i\tK" << i << "\t" << i << "\n";
        out << "end\n";
    }
    for (auto _ : state) {
        std::string error;
        stavio::IPtr<stavio::Project> p = stavio::Project::load(path, error);
        if (!p)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(p.get());
    }
    // Items are keys, loads times keys per load, so the reported rate stays about level while the
    // time grows in step with the keys.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
    ::rmdir(folder);
}

}  // namespace

BENCHMARK(OpenProjectWithKeys)->Arg(1000)->Arg(10000)->Arg(40000)->Arg(100000)->Unit(benchmark::kMillisecond);
