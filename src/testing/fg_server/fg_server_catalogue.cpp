#include "fg_server_catalogue.h"

#include <algorithm>
#include <iterator>

namespace FGStandIn
{
namespace
{
struct ResultSize
{
  int function;
  unsigned int size;
};

// The result records of the remote-call catalogue, by function number.
constexpr ResultSize resultSizes[] = {
    {11, 1196}, {13, 34928},    {16, 4},      {18, 772},      {19, 4},      {21, 4},      {25, 24},  {26, 24},
    {27, 24},   {28, 24},       {29, 24},     {30, 24},       {32, 8},      {33, 24},     {45, 4},   {51, 40},
    {53, 1096}, {57, 4},        {60, 4},      {77, 520},      {94, 8},      {95, 4},      {96, 136}, {102, 136},
    {118, 24},  {119, 56},      {123, 4},     {126, 776},     {128, 4},     {129, 4},     {131, 4},  {142, 1},
    {151, 32},  {161, 772},     {170, 12},    {171, 4},       {172, 16},    {174, 4},     {183, 32}, {194, 4},
    {198, 88},  {0x10003, 120}, {0x10010, 4}, {0x10011, 168}, {0x20000, 4}, {0x20002, 12}};

static_assert(std::is_sorted(std::begin(resultSizes), std::end(resultSizes),
                             [](const ResultSize& a, const ResultSize& b) { return a.function < b.function; }));
} // namespace

unsigned int resultRecordSize(int function)
{
  const auto found = std::lower_bound(std::begin(resultSizes), std::end(resultSizes), function,
                                      [](const ResultSize& entry, int value) { return entry.function < value; });
  return found != std::end(resultSizes) && found->function == function ? found->size : 0;
}

} // namespace FGStandIn
