// Finds the late-loop calibration of every Reverb Time row by bisection on
// measured impulse responses and writes Source/DMO/UpRevCalib.cpp.
//   aurel_calibrate OUTPUT.cpp
//   aurel_calibrate --help
#include "AurelMeasure.h"

#include "Source/DMO/UpRevTbl.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const uint32_t kRate = 44100;

double measure(int type, int row, float c)
{
    float calib[kRevTimeRows];
    for (float& x : calib)
        x = c;
    static thread_local UpRevTypeTables tables;
    CUpRevTbl::Build(type, calib, tables);
    const double target = ReverbTimeTable[row];
    const auto ir = AurelImpulseResponse(AurelNeutralSetting(type, row), kRate, AurelResponseSeconds(target), &tables);
    return AurelSchroederRT60(ir, kRate);
}

float calibrate(int type, int row)
{
    const double target = ReverbTimeTable[row];
    double lo = 0.05, hi = 3.0;
    if (measure(type, row, float(hi)) < target)
        return float(hi);
    for (int i = 0; i < 14; ++i) {
        const double mid = std::sqrt(lo * hi);
        if (measure(type, row, float(mid)) < target)
            lo = mid;
        else
            hi = mid;
    }
    return float(std::sqrt(lo * hi));
}

} // namespace

const char* const kUsage =
    "usage: aurel_calibrate OUTPUT.cpp\n"
    "       aurel_calibrate --help\n"
    "Measures the reverb time of every type and Reverb Time row at 44100 Hz and writes the\n"
    "late-loop calibration table (Source/DMO/UpRevCalib.cpp) to OUTPUT.cpp. Takes minutes.\n";

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == 0) {
        std::fprintf(stderr, "aurel_calibrate: %s\n%s",
                     argc != 2 ? "one output file is needed" : "unknown option", kUsage);
        return 2;
    }
    // Refused before minutes of measuring, not after.
    if (FILE* probe = std::fopen(argv[1], "a")) {
        std::fclose(probe);
    } else {
        std::fprintf(stderr, "aurel_calibrate: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    float result[kRevTypeCount][kRevTimeRows];
    std::vector<std::thread> workers;
    const int threads = 6;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([w, &result] {
            for (int job = w; job < kRevTypeCount * kRevTimeRows; job += threads)
                result[job / kRevTimeRows][job % kRevTimeRows] = calibrate(job / kRevTimeRows, job % kRevTimeRows);
        });
    for (auto& t : workers)
        t.join();

    FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "// Late-loop calibration of the Reverb Time rows; written by\n"
                    "// tools/AurelCalibrate.cpp (see UpRevTbl.cpp for the design).\n"
                    "#include \"UpRevTbl.h\"\n\n"
                    "const float up_tRevCalib[kRevTypeCount][kRevTimeRows] = {\n");
    for (int t = 0; t < kRevTypeCount; ++t) {
        std::fprintf(f, "    {");
        for (int r = 0; r < kRevTimeRows; ++r)
            std::fprintf(f, "%s%.4ff", r ? (r % 10 ? ", " : ",\n     ") : "", double(result[t][r]));
        std::fprintf(f, "},\n");
    }
    std::fprintf(f, "};\n");
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
