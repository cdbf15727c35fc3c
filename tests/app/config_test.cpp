#include "app/config.h"

#include <gtest/gtest.h>

using quartalo::app::content_security_policy;

TEST(Config, SecurityPolicyListsTheInlineScriptDigests) {
    EXPECT_EQ(content_security_policy("'sha256-abc='"),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
              "script-src 'self' 'sha256-abc='");
    // A page without inline scripts still may run its own files and nothing else.
    EXPECT_EQ(
        content_security_policy(""),
        "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; script-src 'self'");
}
