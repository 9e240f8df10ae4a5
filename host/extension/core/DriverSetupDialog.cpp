/*
 * Shows the driver question and the error message through the host's alert service. Each call
 * builds a Services object that fetches translator and alert and loads the text table the call
 * needs, then translates the base text, puts the driver name into it and opens the alert. A
 * missing argument, host object, table or translation makes the call return false with no alert
 * shown.
 */
#include "DriverSetupDialog.h"

#include "Text16.h"

namespace Ostrel {

const char8* const k_baseText_Setup = "Do you want to select %s as TAVR driver?";
const char8* const k_baseText_Error = "%s driver could not be selected.";
const char8* const k_resourceID_Setup = "Korvane Ostrel TAVR Driver Setup";
const char8* const k_resourceID_Error = "Korvane Ostrel TAVR Driver Error";

namespace {

// Gives null without host classes or when the host can't create the object; otherwise the caller
// must release the result.
template <class I>
I* hostObject(IHostClasses* classes)
{
    void* obj = nullptr;
    if (!classes || classes->createHostObject(I::iid, &obj) != resultOk)
        return nullptr;
    return static_cast<I*>(obj);
}

// The first "%s" becomes the argument; nothing else is interpreted.
std::u16string format(const std::u16string& text, const std::u16string& arg)
{
    // With the name "X", the setup text has "%s" at 22, so the result is the first 22 units, "X",
    // then the text from 24 on.
    const size_t at = text.find(u"%s");
    if (at == std::u16string::npos)
        return text;
    return text.substr(0, at) + arg + text.substr(at + 2);
}

// The host's translator and alert for one call, with the table loaded.
struct Services {
    Services(IHostClasses* classes, CFBundleRef module, const std::u16string& file, const char8* table)
        : translator(hostObject<ITranslator2>(classes)), alert(hostObject<IAlert>(classes))
    {
        // Stays false if either object is missing; the destructor still releases the one that was
        // obtained.
        ready = translator && alert && translator->loadTable(module, c16(file), table) == resultOk;
    }
    ~Services()
    {
        if (translator)
            translator->release();
        if (alert)
            alert->release();
    }
    // Call only once ready is true, as translator is used without a null test.
    const char16* translate(const char8* text) { return translator->translate(c16(u16(text))); }

    ITranslator2* translator;
    IAlert* alert;
    bool ready = false;
};

} // namespace

// A null file is noted in its own flag, since the stored string alone could not tell it from an
// empty name.
CDriverSetupDialog::CDriverSetupDialog(CFBundleRef module, IHostClasses* hostClasses, const char16* file)
    : module(module), hostClasses(hostClasses), resourceFile(fromC16(file)), hasResourceFile(file != nullptr)
{
}

bool CDriverSetupDialog::Show(const char16* driverName, bool* select, bool* dontAskAgain)
{
    if (!module || !hasResourceFile || !driverName || !select || !dontAskAgain)
        return false;
    Services s(hostClasses, module, resourceFile, k_resourceID_Setup);
    if (!s.ready)
        return false;
    const char16* question = s.translate(k_baseText_Setup);
    const char16* yes = s.translate("Yes");
    const char16* no = s.translate("No");
    if (!question || !yes || !no)
        return false;
    const std::u16string text = format(fromC16(question), fromC16(driverName));
    // Named strings keep the button texts alive while the alert uses their pointers.
    const std::u16string yesText = fromC16(yes), noText = fromC16(no);
    // The host gets dontAskAgain itself to fill in; select is set only from the answer, 1 being
    // the first button.
    const int32 answer = s.alert->askQuestion(c16(text), c16(yesText), c16(noText), nullptr, dontAskAgain);
    *select = answer == 1;
    return true;
}

bool CDriverSetupDialog::ShowError(const char16* driverName)
{
    if (!module || !hasResourceFile || !driverName)
        return false;
    Services s(hostClasses, module, resourceFile, k_resourceID_Error);
    if (!s.ready)
        return false;
    const char16* message = s.translate(k_baseText_Error);
    if (!message)
        return false;
    const std::u16string text = format(fromC16(message), fromC16(driverName));
    s.alert->showMessage(c16(text), nullptr, 0, 0);
    return true;
}

} // namespace Ostrel
