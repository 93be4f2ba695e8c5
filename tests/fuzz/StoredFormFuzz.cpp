// Any bytes as a stored form: the reader either raises EReadError or gives a tree that the writer
// writes, and that reads back the same and writes back byte for byte. Crashes, sanitizer reports
// and any other exception are findings.
#include "StoredFormReader.h"
#include "StoredFormWriter.h"
#include "SysUtils.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TStoredObject Root;
    try {
        Root = ReadStoredForm(Data, Size);
    } catch (const EReadError&) {
        return 0;
    }
    const std::string Written = WriteStoredForm(Root);
    const TStoredObject Again = ReadStoredForm(Written.data(), Written.size());
    if (!(Again == Root) || WriteStoredForm(Again) != Written)
        __builtin_trap();
    return 0;
}
