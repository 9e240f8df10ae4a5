// The text tables of every parameter id. Tables that are lists of texts are
// written out; tables that follow a formula are printed once, on first use.
#include "PrmNumber.h"
#include "PrmTable.h"

#include <cmath>
#include <string>
#include <vector>

namespace XJ {

// Pans and balances, values -16..16.
const char* const panTable[kPanTextCount] = {
    "L16", "L15", "L14", "L13", "L12", "L11", "L10", "L9", "L8", "L7", "L6",
    "L5",  "L4",  "L3",  "L2",  "L1",  "C",   "R1",  "R2", "R3", "R4", "R5",
    "R6",  "R7",  "R8",  "R9",  "R10", "R11", "R12", "R13", "R14", "R15", "R16",
};

namespace {

// ---- Listed tables ---------------------------------------------------------

const char* const kOnOffTexts[] = {"Off", "On"};
const char* const kPhaseTexts[] = {"Norma", "Reverse"};
// The parameter value is the index, not the frequency: value 3 shows "100".
const char* const kHpfFreqTexts[] = {"40", "60", "80", "100", "120"};
const char* const kInsertPatchTexts[] = {
    "no fix",    "DODEVAZ 1", "DODEVAZ 2", "DODEVAZ 3", "DODEVAZ 4",
    "DODEVAZ 5", "DODEVAZ 6", "DODEVAZ 7", "DODEVAZ 8",
};

// Line outputs take all 20, digital outputs the first 16, headphones the first 4.
const char* const kOutputPatchTexts[] = {
    "MIX 1 L/R",      "MIX 2 L/R",      "MIX 3 L/R",       "MIX 4 L/R",
    "DAW OUT 1/2",    "DAW OUT 3/4",    "DAW OUT 5/6",     "DAW OUT 7/8",
    "DAW OUT 9/10",   "DAW OUT 11/12",  "DAW OUT 13/14",   "DAW OUT 15/16",
    "DIRECT OUT 1/2", "DIRECT OUT 3/4", "DIRECT OUT 5/6",  "DIRECT OUT 7/8",
    "DIRECT OUT 9/10", "DIRECT OUT 11/12", "DIRECT OUT 13/14", "DIRECT OUT 15/16",
};

const char* const kDawMeterTexts[] = {"DAW 1/2", "DAW 3/4", "DAW 5/6", "DAW 7/8", "DAW 9/10"};
const char* const kMixBusTexts[] = {"MIXBUS 1", "MIXBUS 2", "MIXBUS 3", "MIXBUS 4"};
// The index works as two bits: bit 0 puts B on S/PDIF, bit 1 puts A on S/PDIF. Value 2 therefore
// shows "A:S/PDIF B:ADAT".
const char* const kDigitalModeTexts[] = {"A:ADAT B:ADAT", "A:ADAT B:S/PDIF", "A:S/PDIF B:ADAT",
                                         "A:S/PDIF B:S/PDIF"};
// A bit mask of line-output pairs.
const char* const kOutputLevelKnobTexts[] = {
    "ALL OFF", "1/2",     "3/4",     "1/2+3/4",     "5/6",     "1/2+5/6",     "3/4+5/6",     "1/2+3/4+5/6",
    "7/8",     "1/2+7/8", "3/4+7/8", "1/2+3/4+7/8", "5/6+7/8", "1/2+5/6+7/8", "3/4+5/6+7/8", "1/2+3/4+5/6+7/8",
};
const char* const kFsTexts[] = {"44.1", "48", "88.2", "96"};
const char* const kKneeTexts[] = {"Soft", "Middle", "Hard"};
const char* const kRevTypeTexts[] = {"Hall", "Room", "Plate"};

// values 57..283
const char* const kAttackTexts[] = {
    "0.092", "0.095", "0.097", "0.100", "0.103", "0.107", "0.110", "0.113", "0.117", "0.120",
    "0.124", "0.128", "0.131", "0.135", "0.140", "0.144", "0.148", "0.153", "0.157", "0.162",
    "0.167", "0.172", "0.177", "0.183", "0.188", "0.194", "0.200", "0.206", "0.212", "0.219",
    "0.225", "0.232", "0.239", "0.247", "0.254", "0.262", "0.270", "0.278", "0.287", "0.295",
    "0.304", "0.313", "0.323", "0.333", "0.343", "0.353", "0.364", "0.375", "0.387", "0.398",
    "0.410", "0.423", "0.436", "0.449", "0.463", "0.477", "0.491", "0.506", "0.522", "0.537",
    "0.554", "0.571", "0.588", "0.606", "0.624", "0.643", "0.663", "0.683", "0.704", "0.725",
    "0.747", "0.770", "0.793", "0.818", "0.842", "0.868", "0.894", "0.922", "0.950", "0.979",
    "1.008", "1.039", "1.071", "1.103", "1.137", "1.171", "1.207", "1.244", "1.281", "1.320",
    "1.360", "1.402", "1.444", "1.488", "1.534", "1.580", "1.628", "1.678", "1.729", "1.781",
    "1.836", "1.891", "1.949", "2.008", "2.069", "2.132", "2.197", "2.264", "2.333", "2.404",
    "2.477", "2.552", "2.630", "2.710", "2.792", "2.877", "2.965", "3.055", "3.148", "3.243",
    "3.342", "3.444", "3.548", "3.656", "3.767", "3.882", "4.000", "4.122", "4.247", "4.376",
    "4.509", "4.646", "4.788", "4.933", "5.083", "5.238", "5.397", "5.561", "5.730", "5.905",
    "6.084", "6.269", "6.460", "6.656", "6.859", "7.067", "7.282", "7.504", "7.732", "7.967",
    "8.209", "8.459", "8.716", "8.981", "9.254", "9.536", "9.826", "10.12", "10.43", "10.75",
    "11.08", "11.41", "11.76", "12.12", "12.49", "12.87", "13.26", "13.66", "14.08", "14.50",
    "14.95", "15.40", "15.87", "16.35", "16.85", "17.36", "17.89", "18.43", "18.99", "19.57",
    "20.17", "20.78", "21.41", "22.06", "22.73", "23.42", "24.14", "24.87", "25.63", "26.41",
    "27.21", "28.04", "28.89", "29.77", "30.67", "31.61", "32.57", "33.56", "34.58", "35.63",
    "36.71", "37.83", "38.98", "40.17", "41.39", "42.65", "43.94", "45.28", "46.66", "48.07",
    "49.54", "51.04", "52.60", "54.19", "55.84", "57.54", "59.29", "61.09", "62.95", "64.87",
    "66.84", "68.87", "70.97", "73.12", "75.35", "77.64", "80.00",
};

// values 24..300
const char* const kReleaseTexts[] = {
    "9.3", "9.5", "9.7", "9.8", "10.0", "10.2", "10.3", "10.5", "10.7", "10.9",
    "11.1", "11.2", "11.4", "11.6", "11.8", "12.0", "12.2", "12.5", "12.7", "12.9",
    "13.1", "13.3", "13.6", "13.8", "14.0", "14.3", "14.5", "14.8", "15.0", "15.3",
    "15.5", "15.8", "16.1", "16.3", "16.6", "16.9", "17.2", "17.5", "17.8", "18.1",
    "18.4", "18.7", "19.0", "19.4", "19.7", "20.0", "20.4", "20.7", "21.1", "21.4",
    "21.8", "22.2", "22.6", "22.9", "23.3", "23.7", "24.1", "24.5", "25.0", "25.4",
    "25.8", "26.3", "26.7", "27.2", "27.6", "28.1", "28.6", "29.1", "29.6", "30.1",
    "30.6", "31.1", "31.7", "32.2", "32.7", "33.3", "33.9", "34.4", "35.0", "35.6",
    "36.2", "36.9", "37.5", "38.1", "38.8", "39.4", "40.1", "40.8", "41.5", "42.2",
    "42.9", "43.7", "44.4", "45.2", "45.9", "46.7", "47.5", "48.3", "49.2", "50.0",
    "50.9", "51.7", "52.6", "53.5", "54.4", "55.3", "56.3", "57.3", "58.2", "59.2",
    "60.2", "61.3", "62.3", "63.4", "64.5", "65.6", "66.7", "67.8", "69.0", "70.1",
    "71.3", "72.6", "73.8", "75.1", "76.3", "77.6", "79.0", "80.3", "81.7", "83.1",
    "84.5", "85.9", "87.4", "88.9", "90.4", "92.0", "93.5", "95.1", "96.7", "98.4",
    "100.1", "101.8", "103.5", "105.3", "107.1", "108.9", "110.8", "112.7", "114.6", "116.5",
    "118.5", "120.6", "122.6", "124.7", "126.8", "129.0", "131.2", "133.4", "135.7", "138.0",
    "140.4", "142.8", "145.2", "147.7", "150.2", "152.8", "155.4", "158.0", "160.7", "163.5",
    "166.3", "169.1", "172.0", "174.9", "177.9", "180.9", "184.0", "187.2", "190.4", "193.6",
    "196.9", "200.3", "203.7", "207.2", "210.7", "214.3", "218.0", "221.7", "225.5", "229.3",
    "233.2", "237.2", "241.2", "245.4", "249.5", "253.8", "258.1", "262.5", "267.0", "271.6",
    "276.2", "280.9", "285.7", "290.6", "295.5", "300.6", "305.7", "310.9", "316.2", "321.6",
    "327.1", "332.7", "338.4", "344.1", "350.0", "356.0", "362.1", "368.2", "374.5", "380.9",
    "387.4", "394.0", "400.7", "407.6", "414.5", "421.6", "428.8", "436.1", "443.5", "451.1",
    "458.8", "466.6", "474.6", "482.7", "490.9", "499.3", "507.8", "516.5", "525.3", "534.2",
    "543.4", "552.6", "562.1", "571.6", "581.4", "591.3", "601.4", "611.7", "622.1", "632.7",
    "643.5", "654.5", "665.6", "677.0", "688.5", "700.3", "712.2", "724.4", "736.7", "749.3",
    "762.1", "775.1", "788.3", "801.8", "815.4", "829.3", "843.5", "857.9", "872.5", "887.4",
    "902.5", "917.9", "933.6", "949.5", "965.7", "982.2", "999.0",
};

// values 0..120
const char* const kRatioTexts[] = {
    "1.00", "1.05", "1.10", "1.15", "1.20", "1.25", "1.30", "1.35", "1.40", "1.45",
    "1.50", "1.55", "1.60", "1.65", "1.70", "1.75", "1.80", "1.85", "1.90", "1.95",
    "2.00", "2.05", "2.10", "2.15", "2.20", "2.25", "2.30", "2.35", "2.40", "2.45",
    "2.50", "2.55", "2.60", "2.65", "2.70", "2.75", "2.80", "2.85", "2.90", "2.95",
    "3.00", "3.05", "3.10", "3.15", "3.20", "3.25", "3.30", "3.35", "3.40", "3.45",
    "3.50", "3.55", "3.60", "3.65", "3.70", "3.75", "3.80", "3.85", "3.90", "3.95",
    "4.00", "4.10", "4.20", "4.30", "4.40", "4.50", "4.60", "4.70", "4.80", "4.90",
    "5.00", "5.20", "5.40", "5.60", "5.80", "6.00", "6.20", "6.40", "6.60", "6.80",
    "7.00", "7.50", "8.00", "8.50", "9.00", "9.50", "10.0", "11.0", "12.0", "13.0",
    "14.0", "15.0", "16.0", "17.0", "18.0", "19.0", "20.0", "22.0", "24.0", "26.0",
    "28.0", "30.0", "32.0", "34.0", "36.0", "38.0", "40.0", "45.0", "50.0", "55.0",
    "60.0", "65.0", "70.0", "80.0", "90.0", "100", "150", "200", "300", "500",
    "INF",
};

// values 0..124
const char* const kFilterFreqTexts[] = {
    "16.0", "17.0", "18.0", "19.0", "20.0", "21.2", "22.4", "23.6", "25.0", "26.5",
    "28.0", "30.0", "31.5", "33.5", "35.5", "37.5", "40.0", "42.5", "45.0", "47.5",
    "50.0", "53.0", "56.0", "60.0", "63.0", "67.0", "71.0", "75.0", "80.0", "85.0",
    "90.0", "95.0", "100.0", "106.0", "112.0", "118.0", "125.0", "132.0", "140.0", "150.0",
    "160.0", "170.0", "180.0", "190.0", "200.0", "212.0", "224.0", "236.0", "250.0", "265.0",
    "280.0", "300.0", "315.0", "335.0", "355.0", "375.0", "400.0", "425.0", "450.0", "475.0",
    "500.0", "530.0", "560.0", "600.0", "630.0", "670.0", "710.0", "750.0", "800.0", "850.0",
    "900.0", "950.0", "1.00k", "1.06k", "1.12k", "1.18k", "1.25k", "1.32k", "1.40k", "1.50k",
    "1.60k", "1.70k", "1.80k", "1.90k", "2.00k", "2.12k", "2.24k", "2.36k", "2.50k", "2.65k",
    "2.80k", "3.00k", "3.15k", "3.35k", "3.55k", "3.75k", "4.00k", "4.25k", "4.50k", "4.75k",
    "5.00k", "5.30k", "5.60k", "6.00k", "6.30k", "6.70k", "7.10k", "7.50k", "8.00k", "8.50k",
    "9.00k", "9.50k", "10.0k", "10.6k", "11.2k", "11.8k", "12.5k", "13.2k", "14.0k", "15.0k",
    "16.0k", "17.0k", "18.0k", "19.0k", "20.0k",
};

// values 0..60
const char* const kRevCutTexts[] = {
    "20", "22", "25", "28", "32", "36", "40", "45", "50", "56",
    "63", "70", "80", "90", "100", "110", "125", "140", "160", "180",
    "200", "225", "250", "280", "315", "355", "400", "450", "500", "560",
    "630", "700", "800", "900", "1.0k", "1.1k", "1.2k", "1.4k", "1.6k", "1.8k",
    "2.0k", "2.2k", "2.5k", "2.8k", "3.2k", "3.6k", "4.0k", "4.5k", "5.0k", "5.6k",
    "6.3k", "7.0k", "8.0k", "9.0k", "10k", "11k", "12k", "14k", "16k", "18k",
    "20k",
};

// values 1..127
const char* const kRevBalanceTexts[] = {
    "0.0", "1.0", "1.5", "2.0", "3.0", "4.0", "5.0", "5.5", "6.0", "7.0",
    "8.0", "8.5", "9.0", "10.0", "11.0", "12.0", "12.5", "13.0", "14.0", "15.0",
    "16.0", "16.5", "17.0", "18.0", "19.0", "20.0", "20.5", "21.0", "22.0", "23.0",
    "24.0", "24.5", "25.0", "26.0", "27.0", "28.0", "29.0", "29.5", "30.0", "31.0",
    "31.5", "32.0", "33.0", "34.0", "35.0", "35.5", "36.0", "37.0", "38.0", "39.0",
    "39.5", "40.0", "41.0", "42.0", "43.0", "43.5", "44.0", "45.0", "46.0", "47.0",
    "47.5", "48.0", "49.0", "50.0", "51.0", "51.5", "52.0", "53.0", "54.0", "55.0",
    "55.5", "56.0", "57.0", "58.0", "58.5", "59.0", "60.0", "61.0", "62.0", "62.5",
    "63.0", "64.0", "65.0", "66.0", "66.5", "67.0", "68.0", "69.0", "70.0", "70.5",
    "71.0", "72.0", "73.0", "74.0", "74.5", "75.0", "76.0", "77.0", "78.0", "78.5",
    "79.0", "80.0", "81.0", "81.5", "82.0", "83.0", "84.0", "85.0", "85.5", "86.0",
    "87.0", "88.0", "89.0", "89.5", "90.0", "91.0", "92.0", "93.0", "93.5", "94.0",
    "95.0", "96.0", "97.0", "97.5", "98.0", "99.0", "100.0",
};

// Takes the array by reference so that N, and with it the default count, follows the list when
// entries are added or removed. A smaller count exposes only the first entries; a larger one than
// N is not checked and would let prmString read past the array. The descriptor keeps a bare
// pointer, which suits these tables because they live as long as the program.
template <size_t N>
constexpr T_PRM_TEXT listed(const char* const (&table)[N], int32_t first, int32_t count = N) {
    return T_PRM_TEXT{table, first, count};
}

// ---- Tables printed from a formula ----------------------------------------

class PrintedTable {
public:
    // Calls the formula for 0..count-1 and prints each result with a fixed number of decimals. The
    // object then holds pointers into its own strings, so a copy would still point at the strings
    // of its source. Tables builds each one in place and never copies it.
    template <typename Formula>
    PrintedTable(int32_t count, int decimals, Formula formula) {
        texts_.reserve(count);
        for (int32_t v = 0; v < count; ++v) {
            texts_.push_back(formatFixed(formula(v), decimals));
        }
        // The pointers are taken in a second pass, after the last push_back. Short strings usually
        // keep their characters inside the string object, so a pointer taken earlier could dangle
        // if the vector moved its elements.
        for (const std::string& t : texts_) {
            pointers_.push_back(t.c_str());
        }
    }
    // The fader and monitor levels show their lowest value as "-INF".
    PrintedTable& minusInfAtZero() {
        // Assigning a new text may move the string's characters, so the pointer for entry 0 is
        // taken again. The table must have at least one entry.
        texts_[0] = "-INF";
        pointers_[0] = texts_[0].c_str();
        return *this;
    }
    // Hands out a pointer into pointers_ without giving up ownership, so the descriptor is good
    // only while this object lives and its vector is not resized. The first value is 0 for every
    // printed table.
    T_PRM_TEXT descriptor() const { return T_PRM_TEXT{pointers_.data(), 0, static_cast<int32_t>(pointers_.size())}; }

private:
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
};

// Level in four straight pieces whose steps get finer towards the top: 2 up to value 13, 1 up to
// 43, 0.5 up to 63, then 0.25. The pieces meet at their joints: 13 gives -50, 43 gives -20, 63
// gives -10, and the last value, 127, gives 6. Value 0 computes to -76, but the table replaces
// that text with "-INF".
double faderLevel(int32_t v) {
    if (v <= 13) {
        return -76 + 2 * v;
    }
    if (v <= 43) {
        return -50 + (v - 13);
    }
    if (v <= 63) {
        return -20 + 0.5 * (v - 43);
    }
    return -10 + 0.25 * (v - 63);
}

// Like faderLevel a curve in pieces, but its low end is not continuous. Values 2..12 climb from
// -90 to -65 in steps of 2.5, 13 starts afresh at -64, 47 gives -30, 87 gives -10 and 127 ends at
// 0. Value 0 falls into the 2.5 piece and computes to -95, which never shows because its text is
// replaced by "-INF".
double monitorLevel(int32_t v) {
    // Needs its own case: the 2.5 piece would give -92.5 here instead of -96.
    if (v == 1) {
        return -96;
    }
    if (v <= 12) {
        return -90 + 2.5 * (v - 2);
    }
    if (v <= 47) {
        return -64 + (v - 13);
    }
    if (v <= 87) {
        return -30 + 0.5 * (v - 47);
    }
    return -10 + 0.25 * (v - 87);
}

// Owns the printed tables, the descriptors of all tables and the index from id to descriptor.
// Members are initialised in the order they are declared, and that order matters: the printed
// tables must exist before descriptors are taken from them, and the descriptors before the
// constructor stores their addresses. Because byId points at members of the same object, a copy
// would refer back to the original; tables() therefore keeps a single instance and gives out
// references.
struct Tables {
    PrintedTable fader{128, 2, faderLevel};
    PrintedTable monitor{128, 2, monitorLevel};
    // The count includes both ends of the range: 0..200 in steps of 0.05 runs from "0.00" to
    // "10.00".
    PrintedTable drive{201, 2, [](int32_t v) { return 0.05 * v; }};
    // Centred on value 100, which prints "0.00"; the ends are "-20.00" and "20.00".
    PrintedTable threshold{201, 2, [](int32_t v) { return -20 + 0.2 * v; }};
    // Three decimals are needed because the step is 0.005; with two, neighbouring values would
    // share a text. The range is "0.000" to "1.000".
    PrintedTable makeup{201, 3, [](int32_t v) { return 0.005 * v; }};
    // Value 180 is the middle and prints "0.0"; 0 and 360 print "-18.0" and "18.0".
    PrintedTable gain{361, 1, [](int32_t v) { return -18 + 0.1 * v; }};
    // Grows by a constant factor, doubling every 12 values: 0 prints "0.50", 12 prints "1.00" and
    // 60 prints "16.00". The divisor 12.0 keeps the division in floating point; an integer 12
    // would flatten each group of twelve values to one text.
    PrintedTable quality{61, 2, [](int32_t v) { return 0.5 * std::pow(2.0, v / 12.0); }};
    // Spreads 0.1 to 200.0 evenly over 0..127. The multiplication by 199.9 comes first and makes
    // the whole expression floating point, so dividing by the integer 127 loses nothing.
    PrintedTable initialDelay{128, 1, [](int32_t v) { return 0.1 + v * 199.9 / 127; }};
    PrintedTable revRatio{15, 1, [](int32_t v) { return 0.1 * v; }};

    T_PRM_TEXT onOff = listed(kOnOffTexts, 0);
    T_PRM_TEXT phase = listed(kPhaseTexts, 0);
    T_PRM_TEXT hpfFreq = listed(kHpfFreqTexts, 0);
    T_PRM_TEXT insertPatch = listed(kInsertPatchTexts, 0);
    // The index is the value plus 16: -16 shows "L16", 0 shows "C" and 5, at index 21, shows "R5".
    T_PRM_TEXT pan = listed(panTable, -16);
    T_PRM_TEXT lineOutPatch = listed(kOutputPatchTexts, 0);
    // The shorter count ends the shared list at "DIRECT OUT 7/8", value 15. Value 16 gets no text
    // here although the array goes on, so new entries may be added only at the end, or all three
    // patch descriptors shift.
    T_PRM_TEXT digitalOutPatch = listed(kOutputPatchTexts, 0, 16);
    T_PRM_TEXT headphonePatch = listed(kOutputPatchTexts, 0, 4);
    T_PRM_TEXT dawMeter = listed(kDawMeterTexts, 0);
    T_PRM_TEXT mixBus = listed(kMixBusTexts, 0);
    T_PRM_TEXT digitalMode = listed(kDigitalModeTexts, 0);
    // Bit 0 stands for 1/2, bit 1 for 3/4, bit 2 for 5/6 and bit 3 for 7/8. Value 10 is 2 + 8 and
    // shows "3/4+7/8", so the entries must stay in numeric order.
    T_PRM_TEXT outputLevelKnob = listed(kOutputLevelKnobTexts, 0);
    T_PRM_TEXT fs = listed(kFsTexts, 0);
    T_PRM_TEXT knee = listed(kKneeTexts, 0);
    T_PRM_TEXT revType = listed(kRevTypeTexts, 0);
    // The list starts at value 57, so value 67 takes index 10, "0.124". A value below 57 has no
    // table text, and valueText then writes it in decimal if the item's range admits it.
    T_PRM_TEXT attack = listed(kAttackTexts, 57);
    // Same offset scheme with 24: value 124 takes index 100, "50.9".
    T_PRM_TEXT release = listed(kReleaseTexts, 24);
    // The last entry, value 120, is "INF", which createOLEString turns into the infinity sign.
    T_PRM_TEXT ratio = listed(kRatioTexts, 0);
    // From value 72, "1.00k", the texts end in "k", the suffix readNumber multiplies by 1000.
    T_PRM_TEXT filterFreq = listed(kFilterFreqTexts, 0);
    T_PRM_TEXT revCut = listed(kRevCutTexts, 0);
    // Value 1 is the first entry, "0.0", and 127 the last, "100.0"; value 0 has no text.
    T_PRM_TEXT revBalance = listed(kRevBalanceTexts, 1);

    // The lowest text is replaced before the descriptor is taken. The replacement changes entries
    // in place, without resizing, so the descriptor's pointer stays valid.
    T_PRM_TEXT faderText = fader.minusInfAtZero().descriptor();
    T_PRM_TEXT monitorText = monitor.minusInfAtZero().descriptor();
    T_PRM_TEXT driveText = drive.descriptor();
    T_PRM_TEXT thresholdText = threshold.descriptor();
    T_PRM_TEXT makeupText = makeup.descriptor();
    T_PRM_TEXT gainText = gain.descriptor();
    T_PRM_TEXT qualityText = quality.descriptor();
    T_PRM_TEXT initialDelayText = initialDelay.descriptor();
    T_PRM_TEXT revRatioText = revRatio.descriptor();

    // One slot per id 0..143. The empty initialiser makes every slot null, and a slot that no call
    // below fills stays null, which is how prm() reports an id without texts.
    const T_PRM_TEXT* byId[144] = {};

    // Stores the address of `d`, not a copy, so `d` must be a member of this object and never a
    // temporary. The ids are not checked and must lie in 0..143.
    void set(std::initializer_list<int> ids, const T_PRM_TEXT& d) {
        for (int id : ids) {
            byId[id] = &d;
        }
    }
    // Both ends are included: 7, 15 fills nine slots. The address rule of set() holds here too.
    void setRange(int first, int last, const T_PRM_TEXT& d) {
        for (int id = first; id <= last; ++id) {
            byId[id] = &d;
        }
    }

    // Runs after all member initialisers, so every descriptor is ready. No id is assigned twice,
    // which makes the order of the calls free; a new call that repeats an id would silently win
    // over the earlier one. Two groups of ids share their tables at a fixed distance: 85..93 match
    // 127..135, 42 apart, and 96..103 match 136..143, 40 apart. A change to one group usually has
    // a counterpart in the other.
    Tables() {
        set({0, 1, 3, 41, 80, 81, 82, 83, 95, 104}, onOff);
        setRange(7, 15, onOff);
        setRange(25, 32, onOff);
        setRange(44, 47, onOff);
        setRange(117, 120, onOff);
        set({2}, phase);
        set({4}, hpfFreq);
        set({5, 6}, insertPatch);
        set({42}, faderText);
        setRange(16, 20, faderText);
        setRange(33, 36, faderText);
        setRange(48, 51, faderText);
        setRange(121, 124, faderText);
        set({43}, pan);
        setRange(21, 24, pan);
        setRange(37, 40, pan);
        setRange(52, 55, pan);
        setRange(56, 59, lineOutPatch);
        setRange(60, 67, digitalOutPatch);
        set({68, 69}, headphonePatch);
        set({70}, dawMeter);
        set({71, 72}, mixBus);
        setRange(73, 76, monitorText);
        set({77}, digitalMode);
        set({78}, outputLevelKnob);
        set({79}, fs);
        set({84}, driveText);
        set({85, 127}, attack);
        set({86, 128}, release);
        set({87, 129}, ratio);
        set({88, 130}, knee);
        set({89, 131}, thresholdText);
        set({90, 132}, makeupText);
        set({91, 96, 98, 101, 133, 136, 138, 141}, filterFreq);
        set({92, 97, 99, 102, 103, 134, 137, 139, 142, 143}, gainText);
        set({93, 100, 135, 140}, qualityText);
        set({105}, revType);
        set({108}, initialDelayText);
        set({109, 110, 116}, revCut);
        set({112, 113}, revRatioText);
        set({115}, revBalance);
        // 106 (reverb time) is computed; 94, 107, 111, 114, 125, 126 have no texts.
    }
};

// The first call builds everything, including the printing of the formula tables; later calls only
// return the reference. C++ makes the construction of a local static happen once even when threads
// arrive together, and the object is const afterwards, so readers need no lock. The texts stay
// valid until static objects are destroyed at program exit.
const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

// The bound must match the size of byId. It is tested first, so an id above 143 neither indexes
// the array nor causes the tables to be built.
const T_PRM_TEXT* prm(uint16_t id) {
    return id < 144 ? tables().byId[id] : nullptr;
}

}  // namespace XJ
