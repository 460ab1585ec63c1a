#pragma once
// Zero-filled work matrix in one block with the row pointers that the
// kernels take.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace D3D
{

struct RowMatrix
{
  std::vector<double> data;
  std::vector<double*> rows;
  RowMatrix(uint32_t m, uint32_t n) : data(size_t(m) * n, 0.0), rows(m)
  {
    for (uint32_t i = 0; i < m; ++i)
      rows[i] = &data[size_t(i) * n];
  }
  explicit RowMatrix(uint32_t n) : RowMatrix(n, n) {}
  double* const* r() { return rows.data(); }
};

} // namespace D3D
