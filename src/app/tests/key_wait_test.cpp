// Waiting for a key: the wait lasts until a key is typed, however long that
// takes, and hands out the keys in the order they were typed without emptying
// the buffer (name entry reads a quick typist's keys one wait after another).
#include <gtest/gtest.h>

#include "app/key_wait.h"
#include "tests/support/test_support.h"

namespace
{

TEST(KeyWait, LastsUntilAKeyIsTyped)
{
    clear_key_script();
    for (int looks : {0, 1, 40}) {
        press_key_after_polls(KEY_G, 'g', looks);
        EXPECT_EQ(wait_for_key(), KEY_G << 8 | 'g') << "typed after " << looks << " looks";
        EXPECT_EQ(keys_left(), 0) << "typed after " << looks << " looks";
    }
}

TEST(KeyWait, HandsOutTypedKeysInOrderAndKeepsTheRest)
{
    clear_key_script();
    type_key_now(KEY_A, 'A');
    type_key_now(KEY_MINUS, '-');
    type_key_now(KEY_ENTER, 13);
    EXPECT_EQ(wait_for_key(), KEY_A << 8 | 'A');
    EXPECT_EQ(wait_for_key(), KEY_MINUS << 8 | '-');
    EXPECT_EQ(keys_waiting(), 1);
    EXPECT_EQ(wait_for_key(), KEY_ENTER << 8 | 13);
}

} // namespace
