// Exceptions and the text rules of the error box and the title. Portable: builds on any host, so
// the stored-form reader that raises these can be tested anywhere; only on Windows does the title
// rule ask the system (for its lowering), and this header never includes windows.h.
#pragma once

#include <optional>
#include <string>

class Exception {
public:
    explicit Exception(std::string Msg) : Message(std::move(Msg)) {}
    virtual ~Exception() = default;
    // Mutable on purpose: the stored-form reader prefixes the failing property to the text and
    // re-raises the same object, so the class of the failure survives the wrapping.
    std::string Message;
};

// Raised to leave a handler silently: the application's exception handler drops it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public Exception {
public:
    using Exception::Exception;
};

// printf-style formatting into a std::string (the layer's one formatting helper).
#ifdef __MINGW32__
#define ROWVEIL_PRINTF_FORMAT gnu_printf // MinGW's own C99 printf (see cmake/portable.cmake)
#else
#define ROWVEIL_PRINTF_FORMAT printf
#endif
std::string Format(const char* Fmt, ...) __attribute__((format(ROWVEIL_PRINTF_FORMAT, 1, 2)));

// The text an error box shows for a message: a closing "." is added when the last character
// sorts after "." (letters, digits, most non-ASCII), so "Out of memory" gains one and
// "Done.", "Stop!" or "a, " do not.
std::string ErrorBoxText(const std::string& Message);

// The text of the exception being handled, as its error box shows it: an Exception's message,
// "Out of memory" for a std::bad_alloc, an empty text for anything else; none for EAbort, which
// is dropped. Call it only from inside a catch block.
std::optional<std::string> HandledExceptionMessage();

// The application title from the executable's path: the file name without its folder and
// without everything from its first "." on, every character after the first in lower case. On
// Windows the system lowers them as its ANSI code page has it; a host, which cannot ask Windows,
// lowers the ASCII letters alone.
std::string TitleFromExeName(const std::string& ExePath);
