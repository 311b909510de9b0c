/*
 * Holds the checked element access and the arithmetic of a dense matrix; each operation builds a
 * new matrix and leaves its operands unchanged.
 */
#include "ekmatrix.h"

namespace EKC {

bool EKMatrix::ReInit(int rows, int cols)
{
    if (rows < 0 || cols < 0) {
        m_nRows = 0;
        m_nCols = 0;
        m_data.clear();
        return false;
    }
    m_nRows = rows;
    m_nCols = cols;
    // Both sizes are widened before multiplying so that the product cannot overflow int. Old
    // elements are discarded even if the size stays the same.
    m_data.assign(size_t(rows) * size_t(cols), 0.0);
    return true;
}

bool EKMatrix::PutElement(int row, int col, double value)
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) {
        return false;
    }
    (*this)(row, col) = value;
    return true;
}

double EKMatrix::GetElement(int row, int col) const
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) {
        return 0.0;
    }
    return (*this)(row, col);
}

EKMatrix EKMatrix::TranMatrix() const
{
    EKMatrix r(m_nCols, m_nRows);
    for (int i = 0; i < m_nRows; ++i) {
        for (int j = 0; j < m_nCols; ++j) {
            r(j, i) = (*this)(i, j);
        }
    }
    return r;
}

EKMatrix EKMatrix::MulMatrix(const EKMatrix& other) const
{
    if (m_nCols != other.m_nRows) {
        return EKMatrix();
    }
    EKMatrix r(m_nRows, other.m_nCols);
    // The order i, k, j runs along rows of both other and r, which matches the row-major storage.
    // Skipping a zero factor saves a whole row pass, and a NaN or infinity in that row of other
    // then leaves no trace in the result.
    for (int i = 0; i < m_nRows; ++i) {
        for (int k = 0; k < m_nCols; ++k) {
            const double a = (*this)(i, k);
            if (a == 0.0) {
                continue;
            }
            for (int j = 0; j < other.m_nCols; ++j) {
                r(i, j) += a * other(k, j);
            }
        }
    }
    return r;
}

EKMatrix EKMatrix::SubMatrix(const EKMatrix& other) const
{
    if (m_nRows != other.m_nRows || m_nCols != other.m_nCols) {
        return EKMatrix();
    }
    EKMatrix r(*this);
    for (size_t i = 0; i < m_data.size(); ++i) {
        r.m_data[i] -= other.m_data[i];
    }
    return r;
}

} // namespace EKC
