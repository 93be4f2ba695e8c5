#include "SysUtils.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#ifdef _WIN32
#include <windows.h>
#endif

std::string Format(const char* Fmt, ...) {
    va_list Args;
    va_start(Args, Fmt);
    va_list Copy;
    va_copy(Copy, Args);
    const int Length = std::vsnprintf(nullptr, 0, Fmt, Copy);
    va_end(Copy);
    std::string Result(Length > 0 ? static_cast<size_t>(Length) : 0, '\0');
    if (Length > 0)
        std::vsnprintf(&Result[0], Result.size() + 1, Fmt, Args);
    va_end(Args);
    return Result;
}

std::string ErrorBoxText(const std::string& Message) {
    // Compare as unsigned: an ANSI letter such as 0xE9 must sort after '.', not before it.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
        return Message + '.';
    return Message;
}

std::optional<std::string> HandledExceptionMessage() {
    try {
        throw;
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const Exception& E) {
        return E.Message;
    } catch (const std::bad_alloc&) {
        return EOutOfMemory().Message;
    } catch (...) {
        return std::string();
    }
}

std::string TitleFromExeName(const std::string& ExePath) {
    const size_t Slash = ExePath.find_last_of("\\/:");
    std::string Title = ExePath.substr(Slash == std::string::npos ? 0 : Slash + 1);
    Title = Title.substr(0, Title.find('.'));
    if (Title.empty())
        return Title;
#ifdef _WIN32
    // The system's own lowering for the ANSI code page, in which the path came: "R\xC9SEAU" gives
    // "R\xE9seau" in code page 1252. The first character may take two bytes in a double-byte one.
    char* Rest = CharNextA(&Title[0]);
    CharLowerBuffA(Rest, static_cast<DWORD>(Title.size() - static_cast<size_t>(Rest - &Title[0])));
#else
    for (size_t I = 1; I < Title.size(); ++I)
        if (Title[I] >= 'A' && Title[I] <= 'Z')
            Title[I] = static_cast<char>(Title[I] - 'A' + 'a');
#endif
    return Title;
}
