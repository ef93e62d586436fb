/*
 * Checks that tests run in Qt's standard-path test mode, with a German locale and a kvtest- home.
 */
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(TestEnvironment, IsPrivateAndGerman)
{
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_TRUE(qEnvironmentVariable("HOME").contains(QStringLiteral("kvtest-")));
}
