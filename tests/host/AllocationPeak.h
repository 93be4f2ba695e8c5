// The most heap the test binary held at once while a piece of code ran, counted in the bytes
// asked of operator new, which this binary replaces.
#pragma once

#include <cstddef>

class TAllocationPeak {
public:
    // Measures from now, against the bytes held now.
    TAllocationPeak();
    // The most held above that start since then.
    size_t Bytes() const;

private:
    size_t FStart;
};
