#include "token_init.h"

#include <gtest/gtest.h>

namespace
{
// The token categories' type names are filled by the token library's start-up.
class FigureTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { Kyb::Token::InitLibrary(); }
};

[[maybe_unused]] const ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new FigureTestEnvironment);
} // namespace
