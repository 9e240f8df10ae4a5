/*
 * Builds the source lists of the line and digital outputs and selects in them the source the
 * device's parameter memory holds. The routing controller passes each call on to one analog and
 * two digital parts, which share its value container and take the sample rate from it. Lists are
 * added empty, then filled for the present rate and port modes, and only then can updateValues
 * select entries, since the entry number of a source depends on both. After a change of rate or
 * port mode the lists have to be rebuilt before the selection is read again.
 */
#include "OutputRouting.h"

#include "ItemTable.h"
#include "PageValues.h"
#include "RoutingTables.h"
#include "ZQ640Device.h"

namespace Ostrel {

// Without a memory the result is 0, which is also a possible source number, so callers that must
// tell the two apart check the memory themselves.
static uint32 readPrm(IZQMemAPI* memory, uint16 id)
{
    uint32 v = 0;
    if (memory)
        memory->GetPrm(id, 0, &v, 0);
    return v;
}

// Entry index of source, else the list's last entry (the " ---" a rebuild
// appended).
static void selectEntry(IValue* list, int32 index)
{
    if (!list)
        return;
    // An empty list gives 0 - 1 = -1, which the next line turns into 0.
    if (index < 0)
        index = countListItems(list) - 1;
    setNotify(list, index < 0 ? 0 : index);
}

// These two lists hold the fixed mix names and depend on neither rate nor port mode, so they are
// complete once added.
void CHWSetupHeadphoneController::addHeadphoneBusNameMenu()
{
    if (!values)
        return;
    Text16List mixes(k_mixOutNames);
    values->addStringListValue(kTagPhones0, "phonesSource0", mixes.data(), nullptr);
    values->addStringListValue(kTagPhones1, "phonesSource1", mixes.data(), nullptr);
}

// ---- line outputs ----------------------------------------------------------

static const char8* const kLineOutNames[4] = {"lineOut1_2", "lineOut3_4", "lineOut5_6", "lineOut7_8"};

void CHWSetupOutputRoutingAnalogOut::addLists()
{
    if (!values)
        return;
    // Only the end mark: the lists exist from here on but stay empty until updateLists fills them.
    const char16* none[] = {nullptr};
    for (int32 n = 0; n < 4; ++n)
        values->addStringListValue(kTagLineOut0 + n, kLineOutNames[n], none, nullptr);
}

void CHWSetupOutputRoutingAnalogOut::updateLists(int32 rate, IZQMemAPI* memory)
{
    if (!values)
        return;
    for (int32 n = 0; n < 4; ++n) {
        IValue* list = values->getValueByTag(kTagLineOut0 + n);
        std::vector<const char8*> items = lineOutEntries(rate, modeA, modeB);
        // A source that cannot be chosen at this rate and these modes gets an extra last entry.
        // updateValues relies on it: selectEntry turns the same negative index into the last
        // entry, so the list shows the mark instead of a wrong source.
        if (memory && convertSourceIDToMenuID(rate, readPrm(memory, uint16(PatchLineOut1Output + n))) < 0)
            items.push_back(k_inValidSrc);
        setListItems(list, items);
    }
}

// Must see the same rate, port modes and memory contents as the last updateLists, or the indexes
// point into a differently built list.
void CHWSetupOutputRoutingAnalogOut::updateValues(int32 rate, IZQMemAPI* memory)
{
    if (!values || !memory)
        return;
    for (int32 n = 0; n < 4; ++n)
        selectEntry(values->getValueByTag(kTagLineOut0 + n),
                    convertSourceIDToMenuID(rate, readPrm(memory, uint16(PatchLineOut1Output + n))));
}

int32 CHWSetupOutputRoutingAnalogOut::convertSourceIDToMenuID(int32 rate, uint32 source)
{
    return lineOutSourceToMenu(rate, modeA, modeB, source);
}

// Both ports' modes are kept because the line output entries depend on them. The lists themselves
// are not rebuilt here.
void CHWSetupOutputRoutingAnalogOut::setDigitalMode(int32 mode, bool portA)
{
    (portA ? modeA : modeB) = mode;
}

// ---- digital outputs -------------------------------------------------------

static const char8* const kDigitalNamesA[7] = {"adat_A_Out1_2", "adat_A_Out3_4", "adat_A_Out5_6", "adat_A_Out7_8",
                                               "spdif_A_Out",   "digital_A",     "digital_A_Fs"};
// Same order as the table for port A: entry n names the value with tag firstTag + n, so the order
// must follow the tags.
static const char8* const kDigitalNamesB[7] = {"adat_B_Out1_2", "adat_B_Out3_4", "adat_B_Out5_6", "adat_B_Out7_8",
                                               "spdif_B_Out",   "digital_B",     "digital_B_Fs"};

CHWSetupOutputRoutingDigitalAOut::CHWSetupOutputRoutingDigitalAOut(PValueContainer* values)
    : CHWSetupOutputRoutingDigitalOutBase(values, kTagAdatAOut0, PatchDigital1Output)
{
}

CHWSetupOutputRoutingDigitalBOut::CHWSetupOutputRoutingDigitalBOut(PValueContainer* values)
    : CHWSetupOutputRoutingDigitalOutBase(values, kTagAdatBOut0, PatchDigital5Output)
{
}

// For port A, firstTag + 2 gives PatchDigital1Output + 2, while firstTag + 4 falls back to
// PatchDigital1Output.
uint16 CHWSetupOutputRoutingDigitalOutBase::parameterOf(int32 tag) const
{
    // The S/PDIF list shares the parameter of the port's first ADAT list.
    const int32 n = tag - firstTag;
    return uint16(firstParameter + (n >= 0 && n < 4 ? n : 0));
}

void CHWSetupOutputRoutingDigitalOutBase::addLists()
{
    if (!values)
        return;
    // The first tag is what tells the two ports apart here.
    const char8* const* names = firstTag == kTagAdatAOut0 ? kDigitalNamesA : kDigitalNamesB;
    const char16* none[] = {nullptr};
    // Offsets 0 to 3 are the ADAT pairs and 4 is S/PDIF; offset 5 holds the port mode and 6 the
    // rate flag.
    for (int32 n = 0; n < 5; ++n)
        values->addStringListValue(firstTag + n, names[n], none, nullptr);
    values->addIntValue(firstTag + 5, names[5], 0, 1, 0);
    values->addIntValue(firstTag + 6, names[6], 0, 1, 0);
}

void CHWSetupOutputRoutingDigitalOutBase::updateLists(int32 rate, IZQMemAPI* memory)
{
    for (int32 n = 0; n < 5; ++n)
        updateList(firstTag + n, rate, memory);
}

void CHWSetupOutputRoutingDigitalOutBase::updateList(int32 tag, int32 rate, IZQMemAPI* memory)
{
    if (!values)
        return;
    std::vector<const char8*> items = digitalOutEntries(rate);
    if (memory) {
        const uint32 source = readPrm(memory, parameterOf(tag));
        // Sources 8 to 11 get the extra last entry above 48000: source 9 is marked at 96000 but
        // not at 48000.
        if (source >= 8 && source <= 11 && rate > 48000)
            items.push_back(k_inValidSrc);
    }
    setListItems(values->getValueByTag(tag), items);
}

void CHWSetupOutputRoutingDigitalOutBase::updateValues(int32 rate, IZQMemAPI* memory)
{
    if (!values || !memory)
        return;
    // In S/PDIF mode only the fifth list is selected. The ADAT lists keep their old selection,
    // which does no harm to the display since isUsable turns them off in this mode.
    if (mode == kPortSPDIF) {
        setMenuIDToCombBox(firstTag + 4, rate, readPrm(memory, firstParameter));
        return;
    }
    for (int32 n = 0; n < 4; ++n)
        setMenuIDToCombBox(firstTag + n, rate, readPrm(memory, uint16(firstParameter + n)));
}

void CHWSetupOutputRoutingDigitalOutBase::setMenuIDToCombBox(int32 tag, int32 rate, uint32 source)
{
    if (values)
        selectEntry(values->getValueByTag(tag), convertSourceIDToMenuID(rate, int32(source)));
}

int32 CHWSetupOutputRoutingDigitalOutBase::convertSourceIDToMenuID(int32 rate, int32 source)
{
    return digitalOutSourceToMenu(rate, source);
}

// At most one kind of list is usable at a time: S/PDIF in its own mode, or as many ADAT pairs as
// the rate allows. If opticalOutPairs gives 2, offsets 0 and 1 are usable and 2 and 3 are not.
// Tags outside the five lists give false.
bool CHWSetupOutputRoutingDigitalOutBase::isUsable(int32 tag, int32 rate) const
{
    const int32 n = tag - firstTag;
    if (n == 4)
        return mode == kPortSPDIF;
    return n >= 0 && n < 4 && mode == kPortADAT && n < ZQ640Device::opticalOutPairs(uint32(rate), mode);
}

void CHWSetupOutputRoutingDigitalOutBase::showUsableLists(int32 rate)
{
    if (!values)
        return;
    for (int32 n = 0; n < 5; ++n)
        values->setValueActive(firstTag + n, isUsable(firstTag + n, rate));
}

// The flag is 1 at 88200 and 96000 and 0 at any other rate, higher ones included.
void CHWSetupOutputRoutingDigitalOutBase::changeListConfigByFs(int32 rate)
{
    if (values)
        setNotify(values->getValueByTag(firstTag + 6), rate == 88200 || rate == 96000 ? 1 : 0);
}

void CHWSetupOutputRoutingDigitalOutBase::changeListConfigByDigitalOutMode()
{
    if (values)
        setNotify(values->getValueByTag(firstTag + 5), mode);
}

// ---- the routing controller ------------------------------------------------

CHWSetupOutputRoutingControllerForZQ640::~CHWSetupOutputRoutingControllerForZQ640()
{
    delete analog;
    delete digitalA;
    delete digitalB;
}

// Can be called again for a new container. The parts are made anew, so port modes set earlier are
// lost and must be passed to setDigitalMode again.
void CHWSetupOutputRoutingControllerForZQ640::init(PValueContainer* v)
{
    values = v;
    delete analog;
    delete digitalA;
    delete digitalB;
    analog = new CHWSetupOutputRoutingAnalogOut(v);
    digitalA = new CHWSetupOutputRoutingDigitalAOut(v);
    digitalB = new CHWSetupOutputRoutingDigitalBOut(v);
}

// The mode is kept twice, in the analog part for its entries and in the port's own part, so both
// must be set together. updateAllLists has to follow for the lists to show it.
void CHWSetupOutputRoutingControllerForZQ640::setDigitalMode(int32 mode, bool portA)
{
    if (analog)
        analog->setDigitalMode(mode, portA);
    if (CHWSetupOutputRoutingDigitalOutBase* d = portA ? digitalA : digitalB)
        d->setDigitalMode(mode);
}

int32 CHWSetupOutputRoutingControllerForZQ640::getDigitalMode(bool portA) const
{
    const CHWSetupOutputRoutingDigitalOutBase* d = portA ? digitalA : digitalB;
    return d ? d->getDigitalMode() : 0;
}

// The lists must be added before they can be found by tag and filled. No entry is selected here;
// that takes a later updateValues.
void CHWSetupOutputRoutingControllerForZQ640::setupOutputRouting(IZQMemAPI* memory)
{
    addAllLists();
    updateAllLists(memory);
    changeListConfigByFs();
}

void CHWSetupOutputRoutingControllerForZQ640::addAllLists()
{
    // init makes the three parts together, so testing one of them covers the others.
    if (!values || !analog)
        return;
    analog->addLists();
    digitalA->addLists();
    digitalB->addLists();
}

void CHWSetupOutputRoutingControllerForZQ640::updateAllLists(IZQMemAPI* memory)
{
    if (!values || !analog)
        return;
    analog->updateLists(rate, memory);
    digitalA->updateLists(rate, memory);
    digitalB->updateLists(rate, memory);
    // Runs with the same rate as the rebuild, so which lists are active matches what they offer.
    digitalA->showUsableLists(rate);
    digitalB->showUsableLists(rate);
}

bool CHWSetupOutputRoutingControllerForZQ640::isUsable(int32 tag) const
{
    if (tag >= kTagLineOut0 && tag < kTagLineOut0 + 4)
        return true;
    if (!digitalA)
        return false;
    // Each port answers false for tags that are not its own, so both can be asked without first
    // finding out whose tag it is.
    return digitalA->isUsable(tag, rate) || digitalB->isUsable(tag, rate);
}

void CHWSetupOutputRoutingControllerForZQ640::updateValues(IZQMemAPI* memory)
{
    if (!values || !analog)
        return;
    analog->updateValues(rate, memory);
    digitalA->updateValues(rate, memory);
    digitalB->updateValues(rate, memory);
}

void CHWSetupOutputRoutingControllerForZQ640::changeListConfigByFs()
{
    if (!digitalA)
        return;
    digitalA->changeListConfigByFs(rate);
    digitalB->changeListConfigByFs(rate);
}

void CHWSetupOutputRoutingControllerForZQ640::changeListConfigByDigitalOutMode(bool portA)
{
    if (CHWSetupOutputRoutingDigitalOutBase* d = portA ? digitalA : digitalB)
        d->changeListConfigByDigitalOutMode();
}

} // namespace Ostrel
