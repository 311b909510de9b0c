// EKMatrix: a dense rows × columns matrix of doubles for least-squares fits.
#pragma once

#include <cstddef>
#include <vector>

namespace EKC {

// A dense matrix, row-major; a column vector is an n × 1 matrix.
class EKMatrix
{
public:
    EKMatrix() = default;
    EKMatrix(int rows, int cols) { ReInit(rows, cols); }

    // Resizes to rows × cols, every element 0; false (and 0 × 0) for a negative size.
    bool ReInit(int rows, int cols);

    int GetRowCount() const { return m_nRows; }
    int GetColCount() const { return m_nCols; }
    // False, and nothing written, outside the matrix.
    bool PutElement(int row, int col, double value);
    // 0 outside the matrix.
    double GetElement(int row, int col) const;
    // Unchecked access.
    double& operator()(int row, int col) { return m_data[size_t(row) * size_t(m_nCols) + size_t(col)]; }
    double operator()(int row, int col) const { return m_data[size_t(row) * size_t(m_nCols) + size_t(col)]; }

    // The transpose.
    EKMatrix TranMatrix() const;
    // this × other; a 0 × 0 matrix when the inner sizes differ.
    EKMatrix MulMatrix(const EKMatrix& other) const;
    // this − other; a 0 × 0 matrix when the sizes differ.
    EKMatrix SubMatrix(const EKMatrix& other) const;

    bool operator==(const EKMatrix& o) const { return m_nRows == o.m_nRows && m_nCols == o.m_nCols && m_data == o.m_data; }
    bool operator!=(const EKMatrix& o) const { return !(*this == o); }

private:
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<double> m_data;
};

} // namespace EKC
