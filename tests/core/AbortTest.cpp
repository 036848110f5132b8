#include "core/Abort.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Abort, IsThrownAsItsOwnTypeOutsideRuntimeErrors)
{
    // Handlers that report runtime errors must not catch the silent abort.
    try {
        core::abort();
    } catch (const std::runtime_error&) {
        FAIL() << "the abort was caught as a runtime error";
    } catch (const core::Abort& e) {
        EXPECT_STREQ(e.what(), "Operation aborted");
    }
}
