// Any text as a text form: the parser either raises EReadError or gives a tree that survives the
// binary stream unchanged. Only EReadError and the writer's own refusals are expected failures.
#include "FormText.h"
#include "StoredFormReader.h"
#include "StoredFormWriter.h"
#include "SysUtils.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TStoredObject Root;
    try {
        Root = ParseFormText(std::string(reinterpret_cast<const char*>(Data), Size));
    } catch (const EReadError&) {
        return 0;
    }
    std::string Written;
    try {
        Written = WriteStoredForm(Root);
    } catch (const Exception&) {
        return 0; // a tree the stream cannot hold (a name too long, nesting too deep): refused, fine
    }
    if (!(ReadStoredForm(Written.data(), Written.size()) == Root))
        __builtin_trap();
    return 0;
}
