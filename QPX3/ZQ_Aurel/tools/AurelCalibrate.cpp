// Finds the late-loop calibration of every Reverb Time row by bisection on
// measured impulse responses and writes Source/DMO/UpRevCalib.cpp.
//   aurel_calibrate <output file>
#include "AurelMeasure.h"

#include "Source/DMO/UpRevTbl.h"

#include <cmath>
#include <cstdio>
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

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: aurel_calibrate <output file>\n");
        return 2;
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
    std::fclose(f);
    return 0;
}
