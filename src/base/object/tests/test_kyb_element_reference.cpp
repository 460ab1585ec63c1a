#include "kyb_element_reference.h"

#include <gtest/gtest.h>

using Kyb::NotificationObject;
using Kyb::ProjectElementReference;

namespace
{
// Denotes an element by number.
class NumberedReference : public ProjectElementReference
{
public:
  explicit NumberedReference(int element) : m_element(element) {}
  bool isSameElement(const ProjectElementReference& other) const override
  {
    const auto* numbered = dynamic_cast<const NumberedReference*>(&other);
    return numbered && numbered->m_element == m_element;
  }

private:
  int m_element;
};
} // namespace

TEST(ProjectElementReference, EqualityAsksTheReference)
{
  const NumberedReference one(1);
  const NumberedReference sameOne(1);
  const NumberedReference two(2);
  const NotificationObject& sameOneAsHub = sameOne;
  const NotificationObject& twoAsHub = two;

  EXPECT_TRUE(one == sameOneAsHub);
  EXPECT_TRUE(sameOneAsHub == one);
  EXPECT_FALSE(one != sameOneAsHub);
  EXPECT_FALSE(sameOneAsHub != one);
  EXPECT_FALSE(one == twoAsHub);
  EXPECT_TRUE(twoAsHub != one);
}

TEST(ProjectElementReference, PlainNotificationObjectNeverMatches)
{
  const NumberedReference reference(1);
  const NotificationObject plain;
  EXPECT_FALSE(reference == plain);
  EXPECT_FALSE(plain == reference);
  EXPECT_TRUE(reference != plain);
  EXPECT_TRUE(plain != reference);
}

TEST(StageElementReference, CopiesShareTheElement)
{
  auto element = std::make_shared<NumberedReference>(4);
  const Kyb::StageElementReference reference(element, Kyb::StageIdentifier(9));
  const Kyb::StageElementReference copy = reference;
  EXPECT_EQ(copy.element, element);
  EXPECT_EQ(copy.stage, Kyb::StageIdentifier(9));
  EXPECT_EQ(element.use_count(), 3);
}
