/*
 * Checks that a recipe text may be empty or hold digits, minus signs, a small c and the
 * separators, while a space, '|', 'a' or capital C makes it fail.
 */
#include "detect/ReferenceRecipe.h"

#include <gtest/gtest.h>

namespace
{

TEST(ReferenceRecipeText, OnlyTheRecipesOwnCharactersPass)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"120;", true},
        {"120;400,35,60,95,120;c!182!176!160!10!20!50!60;", true},
        {"-5;", true},
        // A '|' would shift every later field of the parameters' text.
        {"120;|5", false},
        {"120;a", false},
        {"120; 5", false},
        {"120;C!1!2!3!4!5!6!7;", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(ok, IsReferenceRecipeText(text)) << text;
}

} // namespace
