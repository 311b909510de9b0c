/*
 * Limits the kind to two codes: 999, for example, becomes STYLE_PIPE_LINE.
 */
#include "ekpipelinestyle3d.h"

namespace EKC {

EKPipeLineStyle3D::EKPipeLineStyle3D(int kind)
    : m_nKind(kind == STYLE_PIPE_LINE_EX ? STYLE_PIPE_LINE_EX : STYLE_PIPE_LINE)
{
}

EKPipeLineStyle3D::~EKPipeLineStyle3D() = default;

} // namespace EKC
