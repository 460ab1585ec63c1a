#pragma once

// The two-way link between a calibration and one of its owned pointer members
// (observed orientations, scale bars): the member's back pointer names the
// calibration exactly while the calibration's set holds the member.

#include "KybCALCalibration.h"

#include "kyb_error.h"

namespace Kyb::Cal::CalNS
{
// setCalibration of a member: `inSet` tells whether calibration already holds
// it; `add` is the calibration's add operation, which inserts and calls back.
template <class Member, class AddFunction>
void linkToCalibration(Member* member, Calibration*& link, Calibration* calibration, bool inSet, AddFunction add)
{
  if (!calibration)
    KYB_PROG_ERROR("Zeropointer for cal. Use removeCalibration instead");
  if (inSet)
  {
    if (!link)
      link = calibration;
    else if (link != calibration)
      KYB_PROG_ERROR("cal is already set");
    return;
  }
  if (link)
    KYB_PROG_ERROR("cal is already set");
  (calibration->*add)(member);
}

// removeCalibration of a member: clears the link, then lets the calibration
// drop the member when it still holds it.
template <class Member, class ExistsFunction, class ReleaseFunction>
Calibration* unlinkFromCalibration(Member* member, Calibration*& link, ExistsFunction exists, ReleaseFunction release)
{
  Calibration* calibration = link;
  if (!calibration)
    return nullptr;
  link = nullptr;
  if ((calibration->*exists)(member))
    (calibration->*release)(member);
  return calibration;
}

// The calibration's add operation: insert, link, and undo the insertion when
// linking fails.
template <class Member, class Set>
void insertAndLink(Calibration* calibration, Set& set, Member* member)
{
  const bool inserted = set.insert(member).second;
  try
  {
    member->setCalibration(calibration);
  }
  catch (...)
  {
    if (inserted)
      set.erase(member);
    throw;
  }
}

// The calibration's release operation.
template <class Member, class Set>
Member* eraseAndUnlink(Set& set, Member* member)
{
  set.erase(member);
  member->removeCalibration();
  return member;
}
} // namespace Kyb::Cal::CalNS
