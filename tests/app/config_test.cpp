#include "app/config.h"

#include <gtest/gtest.h>

using quartalo::app::content_security_policy;
using quartalo::app::make_config;

TEST(Config, SecurityPolicyListsTheInlineScriptDigests)
{
    EXPECT_EQ(content_security_policy("'sha256-abc='"),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
              "script-src 'self' 'sha256-abc='");
    // A page without inline scripts still may run its own files and nothing else.
    EXPECT_EQ(content_security_policy(""),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; script-src 'self'");
}

TEST(Config, MainWindowAsItOpens)
{
    auto const config = make_config("", false);
    EXPECT_EQ(config.window.label, "main");
    EXPECT_EQ(config.window.title, "Quartalo \xE2\x80\x94 Nembra");
    EXPECT_EQ(config.window.width, 1080);
    EXPECT_EQ(config.window.height, 760);
    EXPECT_EQ(config.window.min_width, 860);
    EXPECT_EQ(config.window.min_height, 600);
    EXPECT_TRUE(config.window.resizable);
    EXPECT_EQ(config.window.background, "#f8fafc");
    EXPECT_EQ(config.window.page, "index.html");
    EXPECT_EQ(config.identity.identifier, "com.nembra.quartalo");
    EXPECT_EQ(config.identity.version, "0.1.0");
    EXPECT_FALSE(config.automation);
    EXPECT_TRUE(make_config("", true).automation);
}
