#include "ekfieldattr.h"

namespace EKC {

EKFieldAttr::EKFieldAttr(const EKString& name, FieldType type, int width, int precision)
    : m_strName(name), m_strSecondName(name), m_nType(type), m_nWidth(width), m_nPrecision(precision)
{
}

} // namespace EKC
