// Listing the monitors when memory runs out partway: the system calls the listing's callback
// through frames of its own, which no exception may cross (marked noexcept, one that did would end
// the process). The failure must come out of the listing as an exception, once the system has
// returned, and reach whoever asked, as any other failure does. This process's operator new
// fails on demand, so the failure is real and needs no seam in the layer.
#include "Monitors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> Refusing{false};
} // namespace

void* operator new(std::size_t Size) {
    if (Refusing)
        throw std::bad_alloc();
    if (void* Block = std::malloc(Size ? Size : 1))
        return Block;
    throw std::bad_alloc();
}
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }

namespace {

// Refuses every allocation while it lives.
struct TRefusing {
    TRefusing() { Refusing = true; }
    ~TRefusing() { Refusing = false; }
};

TEST(MonitorListing, FailsWithTheExceptionWhenMemoryRunsOut) {
    std::vector<RECT> Layout;
    ASSERT_FALSE(ListMonitors(Layout).empty()) << "no monitor to list";
    bool LayoutFailed = false, ListingFailed = false;
    {
        const TRefusing Refuse;
        try {
            MonitorLayout();
        } catch (const std::bad_alloc&) {
            LayoutFailed = true;
        }
        try {
            ListMonitors(Layout);
        } catch (const std::bad_alloc&) {
            ListingFailed = true;
        }
    }
    EXPECT_TRUE(LayoutFailed) << "MonitorLayout came back without the failure";
    EXPECT_TRUE(ListingFailed) << "ListMonitors came back without the failure";
    // And the listing works again afterwards.
    EXPECT_EQ(MonitorLayout().size(), ListMonitors(Layout).size());
}

} // namespace
