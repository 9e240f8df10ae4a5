// Finds the late-loop calibration of every Reverb Time row at every rate
// band by bisection on measured impulse responses and writes
// Source/DMO/UpRevCalib.cpp.
//   aurel_calibrate OUTPUT.cpp
//   aurel_calibrate --help
#include "AurelMeasure.h"

#include "Source/DMO/UpRevTbl.h"

#include "SafeFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The mean of T20 and T30, so that a slightly bent decay errs evenly, on
// the response the tests measure (a shorter one misses the hall's late loop
// in its shortest rows).
double measure(int type, uint32_t fs, int row, double c)
{
    float calib[kRevTimeRows];
    for (float& x : calib)
        x = float(c);
    static thread_local UpRevTypeTables tables;
    CUpRevTbl::Build(type, calib, tables);
    const double target = ReverbTimeTable[row];
    const auto ir = AurelImpulseResponse(AurelNeutralSetting(type, row), fs, AurelResponseSeconds(target), &tables);
    return 0.5 * (AurelSchroederRT(ir, fs, -25.0) + AurelSchroederRT(ir, fs, -35.0));
}

// Bisection on log c, first over the late loop's range, then, where its
// gain limit caps the row, over the comb's stretch (UpRevTbl.cpp). Too small
// a c leaves the late loop a plain delay and the decay no longer rises
// steadily with c, so nothing quicker that assumes a smooth curve finds
// the right crossing.
float calibrate(int type, uint32_t fs, int row)
{
    const double target = ReverbTimeTable[row];
    double lo = 0.02, hi = 3.0;
    if (measure(type, fs, row, hi) < target) {
        lo = hi, hi = 30.0;
        if (measure(type, fs, row, hi) < target)
            return float(hi); // both gain limits cap this row
    }
    for (int i = 0; i < 12; ++i) {
        const double mid = std::sqrt(lo * hi);
        if (measure(type, fs, row, mid) < target)
            lo = mid;
        else
            hi = mid;
    }
    return float(std::sqrt(lo * hi));
}

} // namespace

const char* const kSynopsis =
    "usage: aurel_calibrate OUTPUT.cpp\n"
    "       aurel_calibrate --help\n";

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s"
                        "Measures the reverb time of every type and Reverb Time row at 44.1, 48, 96 and 192 kHz\n"
                        "and writes the late-loop calibration table (Source/DMO/UpRevCalib.cpp). Takes minutes.\n"
                        "  OUTPUT.cpp   the file the table is written to\n"
                        "  -h, --help   print this help and exit\n",
                        kSynopsis);
            return 0;
        }
    }
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == 0) {
        const std::string complaint = argc != 2         ? "one output file is needed"
                                      : argv[1][0] == 0 ? "the output file's name is empty"
                                                        : std::string("unknown option ") + argv[1];
        std::fprintf(stderr, "aurel_calibrate: %s\n%sTry 'aurel_calibrate --help' for more.\n", complaint.c_str(),
                     kSynopsis);
        return 2;
    }
    // Refused before minutes of measuring, not after: the file is made (and
    // what is at the name checked) now, and replaced whole at the end.
    safefile::removeTemporariesOnSignals();
    safefile::AtomicFile out;
    std::string error;
    if (!out.open(argv[1], error)) {
        std::fprintf(stderr, "aurel_calibrate: %s\n", error.c_str());
        return 1;
    }
    static float result[kRevTypeCount][kRevRateBands][kRevTimeRows];
    std::vector<std::thread> workers;
    const int threads = 6;
    const int jobs = kRevTypeCount * kRevRateBands * kRevTimeRows;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([w] {
            // Highest rates first: they take longest.
            for (int job = jobs - 1 - w; job >= 0; job -= threads) {
                const int type = job % kRevTypeCount, row = job / kRevTypeCount % kRevTimeRows;
                const int band = job / (kRevTypeCount * kRevTimeRows);
                result[type][band][row] = calibrate(type, kRevRateBandRate[band], row);
            }
        });
    for (auto& t : workers)
        t.join();

    std::string text = "// Late-loop calibration of the Reverb Time rows; written by\n"
                       "// tools/AurelCalibrate.cpp (see UpRevTbl.cpp for the design).\n"
                       "#include \"UpRevTbl.h\"\n\n"
                       "const float up_tRevCalib[kRevTypeCount][kRevRateBands][kRevTimeRows] = {\n";
    char value[64];
    for (int t = 0; t < kRevTypeCount; ++t) {
        text += "    {\n";
        for (int b = 0; b < kRevRateBands; ++b) {
            std::snprintf(value, sizeof value, "        // %u Hz\n        {", kRevRateBandRate[b]);
            text += value;
            for (int r = 0; r < kRevTimeRows; ++r) {
                std::snprintf(value, sizeof value, "%s%.4ff", r ? (r % 10 ? ", " : ",\n         ") : "",
                              double(result[t][b][r]));
                text += value;
            }
            text += "},\n";
        }
        text += "    },\n";
    }
    text += "};\n";
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(out.fd(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "aurel_calibrate: cannot write %s: %s\n", argv[1], std::strerror(errno));
            return 1;
        }
        done += size_t(n);
    }
    if (!out.commit(error)) {
        std::fprintf(stderr, "aurel_calibrate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
