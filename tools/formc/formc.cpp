// formc INPUT.dfm OUTPUT.bin: compiles a text form into the binary stream the program embeds.
#include "FormText.h"
#include "StoredFormWriter.h"
#include "SysUtils.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

std::string ReadWholeFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw Exception("cannot open the file");
    std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (In.bad())
        throw Exception("cannot read the file");
    return Text;
}

// Through a temporary and a rename, so a failed run never leaves a half-written output that a
// later incremental build would take as up to date.
void WriteWholeFile(const std::string& Path, const std::string& Data) {
    const std::string Temp = Path + ".tmp";
    {
        std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
        if (!Out)
            throw Exception("cannot create " + Temp);
        Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
        Out.close();
        if (!Out) {
            std::remove(Temp.c_str());
            throw Exception("cannot write " + Temp);
        }
    }
    if (std::rename(Temp.c_str(), Path.c_str()) != 0) {
        // Windows' rename does not replace an existing file.
        std::remove(Path.c_str());
        if (std::rename(Temp.c_str(), Path.c_str()) != 0) {
            std::remove(Temp.c_str());
            throw Exception("cannot replace " + Path);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: formc INPUT.dfm OUTPUT.bin\n");
        return 1;
    }
    const std::string Input = argv[1];
    try {
        const std::string Stream = WriteStoredForm(ParseFormText(ReadWholeFile(Input)));
        WriteWholeFile(argv[2], Stream);
    } catch (const Exception& E) {
        std::fprintf(stderr, "formc: %s: %s\n", Input.c_str(), E.Message.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "formc: %s: out of memory\n", Input.c_str());
        return 1;
    }
    return 0;
}
