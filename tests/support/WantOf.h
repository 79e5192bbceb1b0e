#pragma once

#include <gtest/gtest.h>

// Skips the test because the machine lacks a facility it needs (a mount
// namespace, a file of the system). Built with VUER_REQUIRE_TEST_TOOLS, as
// CI builds, the test fails instead, so that a run that left something out
// never passes as whole. A skip that depends on the build (a sanitizer) is
// no want of a facility and stays a GTEST_SKIP.
#if defined(VUER_REQUIRE_TEST_TOOLS)
#define VUER_SKIP_FOR_WANT_OF(what) \
    GTEST_FAIL() << "missing here, and every tool is required: " << what
#else
#define VUER_SKIP_FOR_WANT_OF(what) GTEST_SKIP() << what
#endif
