// The host's GUI descriptions and translation tables over any text: parsed
// or refused, nesting included.
#include "Gui.h"
#include "Translator.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace stavio;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<GuiNode> entries;
    std::string error;
    if (!GuiDescription::parse(text, entries, error) && error.empty())
        __builtin_trap();  // a refusal always says why
    auto* t = new Translator;
    if (t->loadTableText(text, "main"))
        t->translate8("OK");
    t->release();
    return 0;
}
