/*
 * Builds the source lists for the setup page's output boxes from constant tables, where each row
 * pairs a text with a routing value. The list functions append the tables in a fixed order, mixes,
 * then computer returns, then inputs, taking the fs48 or fs96 variant by rate index and, for line
 * outputs, the S/PDIF or ADAT variant by port mode. The caption and pair functions work from a
 * zero-based pair number, and nothing here keeps state between calls.
 */
#include "OutputRouting.h"

#include "ZQ640Device.h"

namespace NS_SetupView {

// Port modes go unconverted into ZQ640Device::opticalOutPairs, so a difference in numbering has to
// stop the build.
static_assert(kAdat == ZQ640Device::kOpticalAdat && kSpdif == ZQ640Device::kOpticalSpdif, "one meaning of a port mode");

namespace {

struct Entry {
    const char* text;
    int value;
};

// A source is known by its value, not its row: "ADAT A In 1/2" is 12 at both rates, but sits in
// row 12 of the fs48 list and row 8 of the fs96 list.
const Entry OutputRoutingLineOutComboStr_mix[] = {
    {"Mix 1 L/R", 0}, {"Mix 2 L/R", 1}, {"Mix 3 L/R", 2}, {"Mix 4 L/R", 3}};
const Entry OutputRoutingLineOutComboStr_daw_fs48[] = {
    {"DAW Out 1/2", 4},  {"DAW Out 3/4", 5},    {"DAW Out 5/6", 6},    {"DAW Out 7/8", 7},
    {"DAW Out 9/10", 8}, {"DAW Out 11/12", 9}, {"DAW Out 13/14", 10}, {"DAW Out 15/16", 11}};
const Entry OutputRoutingLineOutComboStr_daw_fs96[] = {
    {"DAW Out 1/2", 4}, {"DAW Out 3/4", 5}, {"DAW Out 5/6", 6}, {"DAW Out 7/8", 7}};
const Entry OutputRoutingLineOutComboStr_spdifA[] = {{"S/PDIF A In L/R", 12}};
const Entry OutputRoutingLineOutComboStr_adatA_fs48[] = {
    {"ADAT A In 1/2", 12}, {"ADAT A In 3/4", 13}, {"ADAT A In 5/6", 14}, {"ADAT A In 7/8", 15}};
const Entry OutputRoutingLineOutComboStr_adatA_fs96[] = {{"ADAT A In 1/2", 12}, {"ADAT A In 3/4", 13}};
const Entry OutputRoutingLineOutComboStr_spdifB[] = {{"S/PDIF B In L/R", 16}};
const Entry OutputRoutingLineOutComboStr_adatB_fs48[] = {
    {"ADAT B In 1/2", 16}, {"ADAT B In 3/4", 17}, {"ADAT B In 5/6", 18}, {"ADAT B In 7/8", 19}};
const Entry OutputRoutingLineOutComboStr_adatB_fs96[] = {{"ADAT B In 1/2", 16}, {"ADAT B In 3/4", 17}};
// These reuse 12 to 15, which in the line-out lists mean port A's inputs; a value has a meaning
// only together with the kind of output.
const Entry OutputRoutingDigitalOutComboStr_analog[] = {
    {"Analog In 1/2", 12}, {"Analog In 3/4", 13}, {"Analog In 5/6", 14}, {"Analog In 7/8", 15}};

// N comes from the table itself, so a row can be added without a count to keep in step.
template <size_t N>
void append(RoutingList& list, const Entry (&entries)[N])
{
    for (const Entry& e : entries)
        list.append({QString::fromLatin1(e.text), e.value});
}

}  // namespace

RoutingList lineOutItems(int fsIndex, int modeA, int modeB)
{
    const bool fs96 = isFs96(fsIndex);
    RoutingList list;
    append(list, OutputRoutingLineOutComboStr_mix);
    if (fs96)
        append(list, OutputRoutingLineOutComboStr_daw_fs96);
    else
        append(list, OutputRoutingLineOutComboStr_daw_fs48);
    if (modeA == kSpdif)
        append(list, OutputRoutingLineOutComboStr_spdifA);
    else if (fs96)
        append(list, OutputRoutingLineOutComboStr_adatA_fs96);
    else
        append(list, OutputRoutingLineOutComboStr_adatA_fs48);
    if (modeB == kSpdif)
        append(list, OutputRoutingLineOutComboStr_spdifB);
    else if (fs96)
        append(list, OutputRoutingLineOutComboStr_adatB_fs96);
    else
        append(list, OutputRoutingLineOutComboStr_adatB_fs48);
    return list;
}

RoutingList digitalOutItems(int fsIndex)
{
    RoutingList list;
    append(list, OutputRoutingLineOutComboStr_mix);
    if (isFs96(fsIndex))
        append(list, OutputRoutingLineOutComboStr_daw_fs96);
    else
        append(list, OutputRoutingLineOutComboStr_daw_fs48);
    append(list, OutputRoutingDigitalOutComboStr_analog);
    return list;
}

QString lineOutCaption(int pair) { return QString("LINE OUT %1/%2").arg(pair * 2 + 1).arg(pair * 2 + 2); }

QString digitalOutCaption(Port port, int pair, int mode)
{
    const QChar name = port == kPortA ? QChar('A') : QChar('B');
    if (mode == kSpdif)
        return QString("S/PDIF (%1) OUT").arg(name);
    return QString("ADAT (%1) OUT %2/%3").arg(name).arg(pair * 2 + 1).arg(pair * 2 + 2);
}

bool digitalPairEnabled(int pair, int mode, int fsIndex)
{
    // validDigitalCombo1/2/4: the device's own count of pairs.
    return pair >= 0 && pair < ZQ640Device::opticalOutPairs(ZQ640Device::sampleRateOfCode(fsIndex), mode);
}

// The first match wins; an empty list gives -1 as well.
int indexOfValue(const RoutingList& list, int value)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].value == value)
            return i;
    return -1;
}

}  // namespace NS_SetupView
