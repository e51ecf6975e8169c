// Qt Test's checks, made to fail the GoogleTest test they run in. Outside QTest::qExec a failed QVERIFY or
// QTRY_VERIFY is recorded nowhere (it only returns), so the test would pass; every Qt test program has
// this header included first, so the macros below replace Qt's wherever a test uses them.
#pragma once

#include <QTest>

#include <gtest/gtest.h>

#undef QVERIFY
#undef QCOMPARE
#undef QTRY_VERIFY
#undef QTRY_COMPARE
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_COMPARE_WITH_TIMEOUT

#define QVERIFY(expr) ASSERT_TRUE(expr) << #expr
#define QCOMPARE(actual, expected) ASSERT_EQ(actual, expected)
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                              \
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(expr); }, timeout)) << "never true: " #expr
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                 \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, timeout);                              \
        EXPECT_EQ(actual, expected);                                                                         \
    } while (false)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
